#include "commands/Commands.h"

#include "DataFileHold.h"
#include "FileReplacement.h"
#include "commands/CommandSupport.h"
#include "console/ExitStatus.h"
#include "formats/ImportDuplicates.h"
#include "formats/ImportFormats.h"
#include "formats/ImportedEntry.h"
#include "store/DataFileWriting.h"

#include <QFile>

#include <memory>

namespace natport {
namespace {

constexpr qsizetype BlockBytes = 400 * RecordLength; // 64 KiB

// The input opened for reading, or nullptr after telling the user why not.
QIODevice* OpenInput(const Invocation& invocation, Console& console, QFile& file)
{
    if (invocation.input == u"-") {
        if (!console.in())
            console.message(QStringLiteral("there is no standard input to read"));
        return console.in();
    }
    file.setFileName(invocation.input);
    if (!file.open(QIODevice::ReadOnly)) {
        console.message(
            QStringLiteral("cannot read %1: %2").arg(invocation.input, file.errorString()));
        return nullptr;
    }
    return &file;
}

// Whether the data file can take the import's new content; false after
// telling the user why not. `exists`: whether it is there already.
bool DataFileCanBeReplaced(const Invocation& invocation, Console& console, bool& exists)
{
    exists = false;
    if (const FileErrorCode e = console.calls().isOrdinaryFile(invocation.dataFile, exists)) {
        console.message(QStringLiteral("cannot look for the data file %1: %2")
                            .arg(invocation.dataFile, FailureText(e)));
        return false;
    }
    const QString unchanged =
        QStringLiteral("nothing imported; %1 is unchanged").arg(invocation.dataFile);
    // A pipe, a device or a folder at the name (or at the end of its links)
    // is no data file: the replace would put a new file in its place.
    if (!exists) {
        FileCalls::Entry entry;
        const QString target = ResolvedDataFileName(console.calls(), invocation.dataFile);
        if (const FileErrorCode e = console.calls().inspect(target, entry)) {
            console.message(QStringLiteral("cannot look for the data file %1: %2")
                                .arg(invocation.dataFile, FailureText(e)));
            return false;
        }
        if (entry.kind != FileCalls::Entry::Kind::Missing) {
            console.message(QStringLiteral("cannot write the data file %1: it is no ordinary file")
                                .arg(invocation.dataFile));
            console.message(unchanged);
            return false;
        }
        return true;
    }
    // The rename would replace a file that we may read but not write; the
    // user who made it so meant it to stay as it is.
    FileCalls::Handle handle = -1;
    const FileErrorCode e =
        console.calls().open(invocation.dataFile, FileCalls::Access::ReadWrite, handle);
    if (e == FileError::None)
        console.calls().close(handle);
    if (e == FileError::PermissionDenied) {
        console.message(QStringLiteral("cannot write the data file %1: %2")
                            .arg(invocation.dataFile, FailureText(e)));
        console.message(unchanged);
        return false;
    }
    return true;
}

// The new content of the data file on its way: its old records, then the
// imported ones, written in blocks beside it; it takes the data file's place
// only in commit().
class ImportWriting
{
public:
    ImportWriting(const Invocation& invocation, Console& console)
        : m_invocation(invocation), m_console(console),
          m_target(ResolvedDataFileName(console.calls(), invocation.dataFile)),
          m_replacement(console.calls(), m_target)
    {
    }

    // Starts the new file with the data file's records, which the guard
    // learns. False after telling the user why.
    bool begin(bool exists, DuplicateGuard& guard)
    {
        if (!m_replacement.begin())
            return failed();
        RemoveStaleReplacements(m_console.calls(), m_target);
        if (!exists)
            return true;
        DataFileStream stream(m_console.calls());
        if (!OpenDataFile(m_invocation, m_console, stream)) {
            m_replacement.abandon();
            return false;
        }
        m_oldCount = stream.count();
        m_strayBytes = stream.strayBytes();
        qint32 number = 0;
        RawRecord record;
        while (stream.next(number, record)) {
            guard.addExisting(record.bytes());
            if (!put(record.bytes()))
                return false;
        }
        if (!FinishDataFile(m_invocation, m_console, stream)) {
            m_replacement.abandon();
            return false;
        }
        return true;
    }

    bool add(const QByteArray& record)
    {
        ++m_added;
        return put(record);
    }

    bool commit()
    {
        if (!m_block.isEmpty() && !m_replacement.write(m_block))
            return failed();
        if (!m_replacement.commit())
            return failed();
        return true;
    }

    void abandon() { m_replacement.abandon(); }
    qint32 oldCount() const { return m_oldCount; }
    qint64 added() const { return m_added; }
    qint64 strayBytes() const { return m_strayBytes; }

private:
    bool put(QByteArrayView record)
    {
        m_block += record;
        if (m_block.size() < BlockBytes)
            return true;
        const bool written = m_replacement.write(m_block);
        m_block.clear();
        return written || failed();
    }

    bool failed()
    {
        m_console.message(ReplacementFailureText(m_invocation.dataFile, m_replacement.failure()));
        m_console.message(
            QStringLiteral("nothing imported; %1 is unchanged").arg(m_invocation.dataFile));
        m_replacement.abandon();
        return false;
    }

    const Invocation& m_invocation;
    Console& m_console;
    QString m_target;
    FileReplacement m_replacement;
    QByteArray m_block;
    qint32 m_oldCount = 0;
    qint64 m_added = 0;
    qint64 m_strayBytes = 0;
};

QString Counted(qint64 n, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromLatin1(n == 1 ? one : many));
}

} // namespace

int RunImport(const Invocation& invocation, Console& console)
{
    // The same hold the editor takes for its whole run: while someone else has
    // it the import changes nothing, and while the import has it no editor
    // starts on the file until the new content is in place.
    DataFileHold hold(console.calls());
    if (hold.take(invocation.dataFile) == FileError::AlreadyOpen) {
        console.message(QStringLiteral("%1 is in use by the editor (Natdesk) or another import; "
                                       "nothing imported. Close the editor and import again.")
                            .arg(invocation.dataFile));
        return FileHeld;
    }
    const QString inputName =
        invocation.input == u"-" ? QStringLiteral("standard input") : invocation.input;
    const QString unchanged =
        QStringLiteral("nothing imported; %1 is unchanged").arg(invocation.dataFile);

    QFile file;
    QIODevice* device = OpenInput(invocation, console, file);
    if (!device)
        return FileFailure;
    ImportOptions options;
    options.encoding = invocation.encoding;
    if (!invocation.columns.isEmpty()) {
        QString wrong;
        ParseCsvColumnMap(invocation.columns, options.columns, wrong);
    }
    ImportInput input(*device);
    ImportReport report([&console](const QString& line) { console.message(line); });
    const std::unique_ptr<EntryReader> reader =
        MakeImportReader(invocation.format, input, options, report);
    if (!reader) {
        console.message(
            QStringLiteral("%1: natport does not import \"%2\"").arg(inputName, invocation.format));
        console.message(unchanged);
        return FileFailure;
    }

    bool exists = false;
    if (!DataFileCanBeReplaced(invocation, console, exists))
        return FileFailure;
    DuplicateGuard guard;
    ImportWriting writing(invocation, console);
    if (!writing.begin(exists, guard))
        return FileFailure;

    // The input as a stream: each entry is fitted, compared and written
    // beside the data file before the next is read.
    qint64 read = 0;
    ImportedEntry entry;
    EntryReader::Step step;
    while ((step = reader->next(entry)) == EntryReader::Step::Entry) {
        ++read;
        const QByteArray record = FitImported(entry, report).encode();
        if (!invocation.keepDuplicates && !guard.admit(record))
            continue;
        if (!writing.add(record))
            return FileFailure;
    }
    if (step == EntryReader::Step::Failed) {
        writing.abandon();
        console.message(QStringLiteral("%1: %2").arg(inputName, reader->error()));
        console.message(unchanged);
        return FileFailure;
    }
    if (report.windows1252Count() > 0)
        console.message(Windows1252Note(inputName, report));
    const int quiet = report.damagedCount() > 0 ? SomeDamaged : Success;
    if (read == 0 && report.skipped() == 0 && report.damagedCount() > 0) {
        writing.abandon();
        console.message(QStringLiteral("%1: nothing in it could be read").arg(inputName));
        console.message(unchanged);
        return FileFailure;
    }
    if (read == 0) {
        writing.abandon();
        console.message(QStringLiteral("%1 holds no entry to import; %2 is unchanged")
                            .arg(inputName, invocation.dataFile));
        return quiet;
    }
    if (guard.count().total() > 0)
        console.message(DuplicatesNote(guard.count(), invocation.dataFile, inputName));
    if (writing.added() == 0) {
        writing.abandon();
        console.message(QStringLiteral("%1 holds no new entry; %2 is unchanged")
                            .arg(inputName, invocation.dataFile));
        return quiet;
    }
    if (writing.strayBytes() > 0)
        console.message(QStringLiteral("the %1 stray bytes after the last whole record of %2 are "
                                       "dropped")
                            .arg(writing.strayBytes())
                            .arg(invocation.dataFile));
    if (!writing.commit())
        return FileFailure;

    QString more;
    const int skipped = report.skipped() + report.damagedCount();
    if (skipped > 0)
        more += QStringLiteral("; %1 skipped").arg(skipped);
    if (report.leftOutCount() > 0)
        more += QStringLiteral("; %1 left out")
                    .arg(Counted(report.leftOutCount(), "telephone number", "telephone numbers"));
    console.message(QStringLiteral("%1 entr%2 added to %3, which now holds %4%5")
                        .arg(writing.added())
                        .arg(writing.added() == 1 ? QStringLiteral("y") : QStringLiteral("ies"))
                        .arg(invocation.dataFile)
                        .arg(writing.oldCount() + writing.added())
                        .arg(more));
    return quiet;
}

} // namespace natport
