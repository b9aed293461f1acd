/*
 * Writes the whole data file anew through a FileReplacement and puts failures into words.
 * ReplaceDataFile() resolves the path, starts the replacement, clears old leftovers beside the
 * target, writes the records block by block and commits; a false result from one step skips the
 * ones after it. The ReplacementFailure it hands back is what ReplacementFailureText() turns into
 * a message.
 */
#include "store/DataFileWriting.h"

#include <QFileInfo>

namespace natport {
namespace {
constexpr qsizetype BlockRecords = 400; // 64 KiB
} // namespace

void RemoveStaleReplacements(FileCalls& calls, const QString& target, FolderCalls& folders)
{
    const QFileInfo data(target); // names only: nothing is read here
    const QString prefix = QStringLiteral(".%1.natport-").arg(data.fileName());
    const QString folder = data.path();
    QStringList names;
    if (folders.list(folder, prefix, names) != FileError::None)
        return;
    // The prefix alone is not enough: what follows must read as an unsigned number, and the entry
    // must be a file or a link. For a target b.dat, ".b.dat.natport-812" goes, while
    // ".b.dat.natport-old" or a folder stays. A failed removal is passed over.
    for (const QString& name : names) {
        bool number = false;
        name.mid(prefix.size()).toUInt(&number);
        FileCalls::Entry entry;
        const QString path = folder + u'/' + name;
        if (number && calls.inspect(path, entry) == FileError::None &&
            (entry.kind == FileCalls::Entry::Kind::File ||
             entry.kind == FileCalls::Entry::Kind::Link))
            calls.remove(path);
    }
}

bool ReplaceDataFile(FileCalls& calls, const QString& path, const QList<BirthdayRecord>& records,
                     const FileCalls::FileId& readFrom, ReplacementFailure& failure)
{
    const QString target = ResolvedDataFileName(calls, path);
    FileReplacement replacement(calls, target);
    replacement.expect(readFrom);
    bool done = replacement.begin();
    if (done)
        RemoveStaleReplacements(calls, target);
    QByteArray block;
    // 900 records go out as 0 to 399, 400 to 799 and 800 to 899. An empty list writes no block but
    // is still committed.
    for (qsizetype first = 0; done && first < records.size(); first += BlockRecords) {
        block.clear();
        const qsizetype end = qMin(records.size(), first + BlockRecords);
        for (qsizetype i = first; i < end; ++i)
            block += records[i].encode();
        done = replacement.write(block);
    }
    if (done)
        done = replacement.commit();
    failure = replacement.failure();
    return done;
}

QString ReplacementFailureText(const QString& path, const ReplacementFailure& failure)
{
    using S = ReplacementFailure::Step;
    const QString temporary = failure.temporaryName;
    QString step;
    switch (failure.step) {
    case S::HardLinks:
    case S::TakenByFolder: step = QStringLiteral("replace %1").arg(path); break;
    case S::Leftover: step = QStringLiteral("remove the old %1").arg(temporary); break;
    case S::Create: step = QStringLiteral("create %1").arg(temporary); break;
    case S::Write: step = QStringLiteral("write %1").arg(temporary); break;
    case S::Sync: step = QStringLiteral("sync %1").arg(temporary); break;
    case S::Close: step = QStringLiteral("close %1").arg(temporary); break;
    case S::Rename: step = QStringLiteral("rename %1 to %2").arg(temporary, path); break;
    case S::FolderSync: step = QStringLiteral("sync the folder of %1").arg(path); break;
    case S::Remove: step = QStringLiteral("remove %1").arg(path); break;
    case S::Read:
    case S::Replaced:
    case S::None: step = QStringLiteral("replace %1").arg(path); break;
    }
    // Both values go in with one call, so a "%2" inside a file name is not taken for a place to
    // fill.
    return QStringLiteral("cannot %1: %2").arg(step, failure.reason());
}

} // namespace natport
