#include "Compaction.h"

#include "FileReplacement.h"

namespace {
constexpr qint32 BlockRecords = 3200; // 512 KiB
}

bool RewriteDataFile(EditorState& state, FileRoutines& routines, qint32 skipped,
                     ReplacementFailure& failure)
{
    failure = ReplacementFailure();
    if (state.DataFileNumber == 0)
        return true;

    RecordStore& store = routines.store();
    FileCalls& calls = store.calls();
    // Through a link the new content goes beside the file it leads to, and
    // the link stays.
    FileReplacement replacement(calls, ResolvedDataFileName(calls, state.DataFileName));
    if (!replacement.begin()) {
        failure = replacement.failure();
        return false;
    }
    // The rename goes only over the file the editor has open, never over one
    // another program put at its name meanwhile.
    FileCalls::FileId opened;
    if (calls.identifyOpen(store.handle(state.DataFileNumber), opened) == FileError::None)
        replacement.expect(opened);

    // The records are copied a block at a time, each read and written once.
    // A record's bytes are the encoding of the record they decode to, so the
    // copy holds exactly what going through EditRecord one by one would
    // write; EditRecord takes the last record copied, as the buffer would.
    QByteArray block;
    BirthdayRecord last = state.EditRecord;
    for (qint32 first = 1; first <= state.RecordCount; first += BlockRecords) {
        const qint32 count = qMin<qint32>(BlockRecords, state.RecordCount - first + 1);
        if (const FileErrorCode e = store.ReadRecords(state.DataFileNumber, first, count, block)) {
            replacement.fail(ReplacementFailure::Step::Read, e);
            failure = replacement.failure();
            return false;
        }
        if (skipped >= first && skipped < first + count)
            block.remove(qsizetype(skipped - first) * RecordLength, RecordLength);
        if (block.isEmpty())
            continue;
        if (!replacement.write(block)) {
            failure = replacement.failure();
            return false;
        }
        last = BirthdayRecord::decode(QByteArrayView(block).last(RecordLength));
    }
    if (!replacement.finish()) {
        failure = replacement.failure();
        return false;
    }

    // Closed for the rename, which some systems refuse on an open file, and
    // opened again by its name afterwards: the new file, or the old one
    // after a failed rename.
    store.CloseAllFiles();
    state.DataFileNumber = 0;
    const bool replaced = replacement.putInPlace();
    state.DataFileNumber =
        routines.GuardedOpen(state.DataFileName, FileRoutines::RecordAccessMode, RecordLength);
    if (!replaced) {
        failure = replacement.failure();
        return false;
    }
    // Made, but perhaps not yet on the disk: the caller says so.
    if (replacement.unsynced())
        failure = replacement.failure();
    state.EditRecord = last;
    return true;
}
