#include "store/ImportWriting.h"

#include "store/DataFileReading.h"
#include "store/DataFileStream.h"
#include "store/DataFileWriting.h"
#include "store/ReadingFailure.h"

namespace natport {
namespace {

constexpr qsizetype BlockBytes = 400 * RecordLength; // 64 KiB

QString Unchanged(const QString& dataFile)
{
    return QStringLiteral("nothing imported; %1 is unchanged").arg(dataFile);
}

} // namespace

bool DataFileCanBeReplaced(FileCalls& calls, const QString& dataFile, const WritingMessages& tell,
                           bool& exists)
{
    exists = false;
    if (const FileErrorCode e = calls.isOrdinaryFile(dataFile, exists)) {
        tell(QStringLiteral("cannot look for the data file %1: %2").arg(dataFile, FailureText(e)));
        return false;
    }
    // A pipe, a device or a folder at the name (or at the end of its links)
    // is no data file: the replace would put a new file in its place.
    if (!exists) {
        FileCalls::Entry entry;
        const QString target = ResolvedDataFileName(calls, dataFile);
        if (const FileErrorCode e = calls.inspect(target, entry)) {
            tell(QStringLiteral("cannot look for the data file %1: %2")
                     .arg(dataFile, FailureText(e)));
            return false;
        }
        if (entry.kind != FileCalls::Entry::Kind::Missing) {
            tell(QStringLiteral("cannot write the data file %1: it is no ordinary file")
                     .arg(dataFile));
            tell(Unchanged(dataFile));
            return false;
        }
        return true;
    }
    // The rename would replace a file that we may read but not write; the
    // user who made it so meant it to stay as it is.
    FileCalls::Handle handle = -1;
    const FileErrorCode e = calls.open(dataFile, FileCalls::Access::ReadWrite, handle);
    if (e == FileError::None)
        calls.close(handle);
    if (e == FileError::PermissionDenied) {
        tell(QStringLiteral("cannot write the data file %1: %2").arg(dataFile, FailureText(e)));
        tell(Unchanged(dataFile));
        return false;
    }
    return true;
}

ImportWriting::ImportWriting(FileCalls& calls, const QString& dataFile, WritingMessages tell)
    : m_calls(calls), m_dataFile(dataFile), m_tell(std::move(tell)),
      m_target(ResolvedDataFileName(calls, dataFile)), m_replacement(calls, m_target)
{
}

bool ImportWriting::begin(bool exists, const Learn& learn)
{
    if (!m_replacement.begin())
        return failed();
    RemoveStaleReplacements(m_calls, m_target);
    // The rename goes only over the file read here (or none, where there was
    // none), never over one another program put there meanwhile.
    if (!exists) {
        m_replacement.expect(FileCalls::FileId());
        return true;
    }
    if (!copyOld(learn)) {
        m_replacement.abandon();
        return false;
    }
    return true;
}

bool ImportWriting::copyOld(const Learn& learn)
{
    DataFileStream stream(m_calls);
    if (const QString why = ReadingFailureText(m_dataFile, stream.open(m_dataFile));
        !why.isEmpty()) {
        m_tell(why);
        return false;
    }
    m_replacement.expect(stream.fileId());
    // Bytes that make no whole entry may be a record cut short: they are not
    // the import's to drop.
    if (stream.count() == 0 && stream.length() > 0) {
        m_tell(QStringLiteral("cannot import into the data file %1: it holds no whole entry (it "
                              "is %2 bytes long, and an entry takes 164)")
                   .arg(m_dataFile)
                   .arg(stream.length()));
        m_tell(Unchanged(m_dataFile));
        return false;
    }
    m_oldCount = stream.count();
    m_strayBytes = stream.strayBytes();
    qint32 number = 0;
    RawRecord record;
    while (stream.next(number, record)) {
        if (learn && !learn(record.bytes()))
            return false;
        if (!put(record.bytes()))
            return false;
    }
    if (const QString why = FinishedReadingText(m_dataFile, stream); !why.isEmpty()) {
        m_tell(why);
        return false;
    }
    return true;
}

bool ImportWriting::commit()
{
    if (!m_block.isEmpty() && !m_replacement.write(m_block))
        return failed();
    if (!m_replacement.commit())
        return failed();
    return true;
}

bool ImportWriting::put(QByteArrayView record)
{
    m_block += record;
    if (m_block.size() < BlockBytes)
        return true;
    const bool written = m_replacement.write(m_block);
    m_block.clear();
    return written || failed();
}

bool ImportWriting::failed()
{
    m_tell(ReplacementFailureText(m_dataFile, m_replacement.failure()));
    m_tell(Unchanged(m_dataFile));
    m_replacement.abandon();
    return false;
}

} // namespace natport
