#include "Compaction.h"

#include <QDir>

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
    QByteArray block;
    for (qint32 first = 1; first <= state.RecordCount; first += BlockRecords) {
        const qint32 count = qMin<qint32>(BlockRecords, state.RecordCount - first + 1);
        if (const FileErrorCode e = store.ReadRecords(state.DataFileNumber, first, count, block))
            return giveUp(e);
        if (const FileErrorCode e = store.WriteRecords(temporary, first, block))
            return giveUp(e);
        if (first + count > state.RecordCount)
            state.EditRecord = BirthdayRecord::decode(QByteArrayView(block).last(RecordLength));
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
