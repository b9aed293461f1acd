#include "console/ExitStatus.h"
#include "dav/SyncRun.h"

namespace natport {

// The entries as they are once what came in is taken in.
QList<BirthdayRecord> SyncRun::entriesAfterIntake() const
{
    QList<BirthdayRecord> after;
    for (const std::optional<BirthdayRecord>& r : records) {
        if (r)
            after.append(*r);
    }
    return after + added;
}

// What came in goes into the data file before anything is sent: a change
// sent while the file cannot hold what came with it would be told the
// server as the data file's, and lost here.
bool SyncRun::writeEntries()
{
    const bool cameIn = takenUpdated > 0 || takenDeleted > 0 || !added.isEmpty();
    if (!request.takeIn || !cameIn || !request.writeEntries)
        return true;
    const EntriesWritten outcome = request.writeEntries(entriesAfterIntake());
    if (outcome == EntriesWritten::Written)
        return true;
    if (outcome == EntriesWritten::NotWritten) {
        takenUpdated = 0;
        takenDeleted = 0;
        added.clear();
    }
    planned.clear();
    return false;
}

// After a write of the data file that failed: the summary counts nothing
// sent, and the state stays as it was, so the next sync finds the same.
void SyncRun::leaveUnsent()
{
    result.status = FileFailure;
    result.entriesUnwritten = true;
    result.stateChanged = false;
    result.recordsChanged = false;
}

// The entries as they are now, each kept item numbered anew, and the state.
void SyncRun::writeState()
{
    QList<qsizetype> newNumber(records.size(), -1);
    qsizetype kept = 0;
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (records[i])
            newNumber[i] = ++kept;
    }
    const qsizetype firstAdded = kept;
    const QList<BirthdayRecord> finalRecords = entriesAfterIntake();
    for (qsizetype k = 0; k < keptItems.size(); ++k) {
        StateItem item = keptItems[k];
        const qsizetype at = keptAt[k];
        if (at >= 0) {
            if (newNumber[at] < 0)
                continue;
            item.position = qint32(newNumber[at]);
        } else if (at <= -2) {
            item.position = qint32(firstAdded + (-2 - at) + 1);
        }
        next.items.append(item);
    }
    for (const StateItem& item : next.items) {
        if (item.kind == StateItem::Kind::Gone)
            ++goneKept;
    }
    next.members = members;
    next.alarmDays = calendar ? request.alarmDays : std::nullopt;
    result.state = next;
    // What a settled run left is the caller's to keep or drop.
    PublishState before = lastState;
    before.settled.clear();
    before.said.clear();
    result.stateChanged = next != before;
    result.recordsChanged = takenUpdated > 0 || takenDeleted > 0 || !added.isEmpty();
    result.records = finalRecords;
}

// What the summary adds after the counts.
QString SyncRun::extraText() const
{
    QString extra;
    if (changedThere.count() > 0)
        extra += QStringLiteral("; %1 changed on the server left as it is")
                     .arg(Count(changedThere.count()));
    // The larger of the two counts, not their sum: 2 and 3 give 3, so a deletion found in both is
    // told once.
    if (deletedThere.count() > 0 || (goneKept > 0 && !request.takeIn))
        extra += QStringLiteral("; %1 deleted on the server not made again")
                     .arg(Count(std::max(deletedThere.count(), goneKept)));
    if (conflicts.count() > 0)
        extra += QStringLiteral("; %1").arg(
            Plural(conflicts.count(), QStringLiteral("conflict"), QStringLiteral("conflicts")));
    if (twins > 0)
        extra += QStringLiteral("; %1 already in the address book").arg(Count(twins));
    if (lookalikeCount > 0)
        extra +=
            QStringLiteral("; %1 named like natport's but not written from %2 left as %3")
                .arg(
                    Plural(lookalikeCount, QStringLiteral("resource"), QStringLiteral("resources")),
                    request.dataFileName,
                    lookalikeCount == 1 ? QStringLiteral("it is") : QStringLiteral("they are"));
    if (othersUntouched > 0)
        extra += QStringLiteral("; %1 made by other programs not touched")
                     .arg(Plural(othersUntouched, QStringLiteral("resource"),
                                 QStringLiteral("resources")));
    if (deletesHeld)
        extra += QStringLiteral("; deletions held back");
    return extra;
}

// The last line, and the exit status.
void SyncRun::summarise()
{
    // All three are finished before extraText() and the status below read their counts.
    changedThere.finish();
    deletedThere.finish();
    conflicts.finish();

    const QString extra = extraText();
    if (request.takeIn) {
        result.summary =
            QStringLiteral("%1: sent %2 created, %3 updated, %4 deleted, %5 left alone, %6 failed; "
                           "taken in %7 updated, %8 deleted, %9 brought back; %10 unchanged%11")
                .arg(shown, Count(created), Count(updated), Count(deletedCount), Count(leftAlone),
                     Count(failed), Count(takenUpdated), Count(takenDeleted), Count(added.size()))
                .arg(Count(unchanged), extra);
    } else {
        result.summary = QStringLiteral("%1: %2 created, %3 updated, %4 deleted, %5 left alone, "
                                        "%6 failed; %7 unchanged%8")
                             .arg(shown, Count(created), Count(updated), Count(deletedCount),
                                  Count(leftAlone), Count(failed), Count(unchanged), extra);
    }
    // The order ranks the outcomes: one failed entry beside three conflicts is still
    // ServerFailure. goneKept alone is told in the summary but leaves the status at Success.
    if (failed > 0 || leftAlone > 0)
        result.status = ServerFailure;
    else if (changedThere.count() > 0 || deletedThere.count() > 0 || conflicts.count() > 0 ||
             deletesHeld)
        result.status = ChangesLeft;
    else
        result.status = Success;
}

} // namespace natport
