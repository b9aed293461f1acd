#include "Compaction.h"

#include <QDir>

#include <cstring>

QString CompactionTemporaryFileName(const QString& dataFileName)
{
    const qsizetype cut =
        qMax(dataFileName.lastIndexOf(u'/'), dataFileName.lastIndexOf(QDir::separator()));
    return dataFileName.left(cut + 1) + QStringLiteral("~~Tmp~~.Tmp");
}

namespace {
constexpr qint32 BlockRecords = 400; // 64 KiB
}

FileErrorCode CompactDataFile(EditorState& state, FileRoutines& routines)
{
    if (state.DataFileNumber == 0)
        return FileError::None;

    RecordStore& store = routines.store();
    FileCalls& calls = store.calls();
    const QString temporaryName = CompactionTemporaryFileName(state.DataFileName);

    const qint16 temporary =
        routines.GuardedOpen(temporaryName, FileRoutines::RecordAccessMode, RecordLength);
    if (temporary == 0)
        return FileError::None;

    // Until the replace, the data file is only read: a failure leaves it whole.
    const auto giveUp = [&](FileErrorCode code) {
        if (store.isOpen(temporary))
            store.CloseFile(temporary);
        calls.remove(temporaryName);
        return code;
    };

    // A file of that name left behind by an earlier run keeps nothing.
    if (const FileErrorCode e = calls.resize(store.handle(temporary), 0))
        return giveUp(e);
    // The records are copied a block at a time, each read and written once.
    // A record's bytes are the encoding of the record they decode to, so the
    // copy holds exactly what going through EditRecord one by one would
    // write; EditRecord takes the last record copied, as the buffer would.
    const FileCalls::Handle data = store.handle(state.DataFileNumber);
    const FileCalls::Handle copy = store.handle(temporary);
    QByteArray block(qsizetype(BlockRecords) * RecordLength, Qt::Uninitialized);
    for (qint32 first = 1; first <= state.RecordCount; first += BlockRecords) {
        const qint32 count = qMin<qint32>(BlockRecords, state.RecordCount - first + 1);
        const qint64 offset = qint64(first - 1) * RecordLength;
        const qint64 length = qint64(count) * RecordLength;
        qint64 got = 0;
        if (const FileErrorCode e = calls.readAt(data, offset, block.data(), length, got))
            return giveUp(e);
        // Past the end of the file a record reads as blanks and zeros.
        for (qint64 at = got / RecordLength * RecordLength; at < length; at += RecordLength) {
            const qint64 have = qMax(qint64(0), got - at);
            const QByteArray record =
                BirthdayRecord::decode(QByteArrayView(block.constData() + at, have)).encode();
            std::memcpy(block.data() + at, record.constData(), size_t(RecordLength));
        }
        if (const FileErrorCode e = calls.writeAt(copy, offset, block.constData(), length))
            return giveUp(e);
        if (first + count > state.RecordCount)
            state.EditRecord = BirthdayRecord::decode(
                QByteArrayView(block.constData() + length - RecordLength, RecordLength));
    }
    if (const FileErrorCode e = calls.sync(store.handle(temporary)))
        return giveUp(e);
    if (const FileErrorCode e = store.CloseFile(temporary))
        return giveUp(e);

    store.CloseAllFiles();
    state.DataFileNumber = 0;

    // The temporary file becomes the data file; its name is gone with it.
    if (const FileErrorCode e = calls.replace(temporaryName, state.DataFileName))
        return giveUp(e);

    state.DataFileNumber =
        routines.GuardedOpen(state.DataFileName, FileRoutines::RecordAccessMode, RecordLength);
    return FileError::None;
}
