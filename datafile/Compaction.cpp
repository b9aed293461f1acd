#include "Compaction.h"

#include <QDir>

QString CompactionTemporaryFileName(const QString& dataFileName)
{
    const qsizetype cut =
        qMax(dataFileName.lastIndexOf(u'/'), dataFileName.lastIndexOf(QDir::separator()));
    return dataFileName.left(cut + 1) + QStringLiteral("~~Tmp~~.Tmp");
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
    for (qint32 n = 1; n <= state.RecordCount; ++n) {
        if (const FileErrorCode e = store.ReadRecord(state.DataFileNumber, n, state.EditRecord))
            return giveUp(e);
        if (const FileErrorCode e = store.WriteRecord(temporary, n, state.EditRecord))
            return giveUp(e);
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
