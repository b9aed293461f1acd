/*
 * Holds what the commands that work with a server's collection share: their options, the checks on
 * them and one synchronisation from start to end. The checks fill the Invocation, from which the
 * runs are made; SyncWithCollection then reaches a run's collection, reads the state left by an
 * earlier run and either repeats that run's outcome or synchronises in full. Saving the new state
 * is a separate, later call to KeepCollectionState, so the caller can first write what came in.
 * The two are tied by `statePath`, where an empty path means that nothing may be saved.
 */
#include "commands/CollectionCommand.h"

#include "commands/CommandSupport.h"

#include "dav/DataSize.h"
#include "dav/DavSession.h"
#include "dav/PublishStateFile.h"
#include "dav/SettledRun.h"

namespace natport {

// The help texts are joined and printed as they stand, so their column spacing and closing
// newlines are part of the layout.
QList<OptionSpec> ServerLoginOptions()
{
    return {{QStringLiteral("--save-password"),
             {},
             false,
             QStringLiteral("  --save-password  keep the password of this run in the desktop's\n"
                            "                   keyring, for runs without a terminal\n")},
            {QStringLiteral("--ca-file"),
             {},
             true,
             QStringLiteral("  --ca-file PATH   trust the certificates of this PEM file for the\n"
                            "                   server, beside the system's (a server's own)\n")}};
}

QList<OptionSpec> CollectionChoiceOptions()
{
    return {
        {QStringLiteral("--calendar"),
         {},
         true,
         QStringLiteral("  --calendar NAME     the calendar of that name; made when missing\n")},
        {QStringLiteral("--addressbook"),
         {},
         true,
         QStringLiteral("  --addressbook NAME  the address book of that name; made when "
                        "missing\n")},
        {QStringLiteral("--forget"),
         {},
         false,
         QStringLiteral("  --forget      remove the collections kept for the data file\n")},
        {QStringLiteral("--alarm"),
         {},
         true,
         QString::fromUtf16(
             uR"(  --alarm N     (calendar) a reminder alarm N days before each birthday,
                0 to 366; 0 is at the start of the day; kept with the
                calendar; "--alarm none" removes it
)")}};
}

bool CheckServerLogin(const GivenOptions& given, Invocation& inv, QString& error)
{
    inv.savePassword = given.has(QStringLiteral("--save-password"));
    inv.caFile = given.value(QStringLiteral("--ca-file"));
    // Leaving the option out is fine, but "--ca-file=" gives it with an empty value, which is put
    // to NotEmpty to be refused.
    return !given.has(QStringLiteral("--ca-file")) ||
           NotEmpty(given, QStringLiteral("--ca-file"), QStringLiteral("a file name"), error);
}

bool CheckCollectionWords(const QString& command, const GivenOptions& given, QStringList& words,
                          Invocation& inv, QString& error)
{
    inv.user = given.value(QStringLiteral("--user"));
    inv.prune = given.has(QStringLiteral("--prune"));
    if (!CheckServerLogin(given, inv, error))
        return false;
    inv.calendarName = given.value(QStringLiteral("--calendar")).trimmed();
    inv.addressBookName = given.value(QStringLiteral("--addressbook")).trimmed();
    inv.forget = given.has(QStringLiteral("--forget"));
    inv.alarmGiven = given.has(QStringLiteral("--alarm"));
    // "none" skips the number reader, so alarmGiven is true while alarmDays gets no value;
    // RunForEachCollection takes that pair as the wish to remove a kept alarm.
    if (inv.alarmGiven && given.value(QStringLiteral("--alarm")) != u"none" &&
        !ReadAheadDays(QStringLiteral("--alarm"), given.value(QStringLiteral("--alarm")),
                       inv.alarmDays, error))
        return false;
    if (!NotEmpty(given, QStringLiteral("--user"), QStringLiteral("a user name"), error))
        return false;
    // The names were trimmed above, so --calendar " " would look later as if the option had not
    // been given, and the run would go to another collection than the one meant.
    for (const QString& option : {QStringLiteral("--calendar"), QStringLiteral("--addressbook")}) {
        if (given.has(option) && given.value(option).trimmed().isEmpty()) {
            error = QStringLiteral("option %1 needs a name").arg(option);
            return false;
        }
    }
    // The URL may be left out, since a kept one can take its place. Only the first word is taken;
    // further ones are left for NoWordsLeft to report.
    if (!words.isEmpty()) {
        inv.url = words.takeFirst();
        if (inv.url.trimmed().isEmpty()) {
            error = QStringLiteral("%1 needs the URL of a calendar or address book").arg(command);
            return false;
        }
    }
    // RunForEachCollection acts on --forget before it looks at a URL or a name and would silently
    // pass over them, so the combination is refused here.
    if (inv.forget && (!inv.url.isEmpty() || given.has(QStringLiteral("--calendar")) ||
                       given.has(QStringLiteral("--addressbook")))) {
        error =
            QStringLiteral("%1 --forget takes no URL, --calendar or --addressbook").arg(command);
        return false;
    }
    return NoWordsLeft(words, error);
}

void SyncWithCollection(const Invocation& invocation, const CollectionRun& run, Console& console,
                        SyncRequest& request, QString& statePath, SyncResult& result,
                        ReachedCollection& reached)
{
    DavSession session;
    // Both settings have to be in place before ReachCollection opens the session.
    session.caFile = run.caFile;
    session.savingPassword = invocation.savePassword;
    CollectionKind kind = CollectionKind::Calendar;
    if (const int status = ReachCollection(run, session, console, kind)) {
        result.status = status;
        return;
    }
    // Filled in as soon as the collection is reached and before anything is synchronised, so a
    // later failure does not keep it from being remembered. The URL is the session's, which
    // differs from the run's when the collection was found by name.
    reached = {true, kind, session.target.url.toString(), session.credentials.user,
               session.client->askedForBasic()};
    // The server took the password: this is the run to keep it from.
    if (invocation.savePassword)
        session.keepPassword(console);
    request.dataFileName = invocation.dataFile;
    request.dataFilePath = DataFileKey(invocation.dataFile);
    request.prune = invocation.prune;
    // Only here is the kind certain, because a bare URL may lead to either. An alarm meant for a
    // calendar is told and dropped for an address book.
    if (kind == CollectionKind::Calendar) {
        request.alarmDays = run.alarmDays;
    } else if (run.alarmDays) {
        console.message(QStringLiteral("%1 is an address book: its cards get no alarm")
                            .arg(session.target.shown()));
    }
    // The path depends on the collection, the user and the data file together, so two data files
    // published to one calendar do not share a state.
    statePath = PublishStatePath(session.target.url.toString(), session.credentials.user,
                                 request.dataFilePath);
    // Nothing changed on either side since a run that had nothing to do:
    // its outcome again, from the first lines of the state alone.
    const StateFileReading reading = ReadStateFile(statePath);
    if (!reading.refused.isEmpty()) {
        // Not natport's to read or replace: the run goes on as without a
        // state, and so deletes nothing on the server.
        console.message(QStringLiteral("%1; natport leaves it as it is and goes on without what "
                                       "it knew of the collection (nothing is deleted on the "
                                       "server)")
                            .arg(reading.refused));
        // The empty path makes KeepCollectionState skip its save, which is what leaves the refused
        // file as it is.
        statePath.clear();
    } else if (reading.tooLarge) {
        // Unlike above, the path stays set, so the state of this run can take the place of the
        // oversized file.
        console.message(QStringLiteral("%1 is larger than %2; natport goes on without what it "
                                       "knew of the collection")
                            .arg(statePath, DataSizeText(kStateBound)));
    }
    const QByteArray& stateText = reading.text;
    // Made once, before the synchronisation: the same digest is compared with the last run's here
    // and handed to SettleRun at the end for the next comparison.
    const QByteArray digest =
        SettledDigest(request, kind, session.target.shown(), console.clock().today());
    if (RepeatSettledRun(ReadPublishStateHead(stateText), session.collectionToken, digest,
                         request.dataFilePath, console, result))
        return;
    // The full state is read only now, when the head has shown that the run cannot simply be
    // repeated.
    const PublishState last = ReadPublishState(stateText);
    QStringList said;
    // Collects the messages of the synchronisation for SettleRun. The console holds a pointer to
    // this local list, so it has to be reset before the function returns.
    console.setTranscript(&said);
    SyncCollection(session, kind, request, last, console, result);
    console.setTranscript(nullptr);
    SettleRun(last, digest, said, result);
}

// Writes nothing when the state is unchanged or the path is empty. A failed save is told but
// leaves the result's status alone, as the synchronisation itself is already done.
void KeepCollectionState(Console& console, const QString& statePath, const SyncResult& result,
                         const QString& verb, const QString& command)
{
    QString error;
    if (result.stateChanged && !statePath.isEmpty() &&
        !SavePublishState(statePath, result.state, error))
        console.message(QStringLiteral("cannot keep what was %1 in %2 (%3); the next %4 "
                                       "compares every resource again")
                            .arg(verb, statePath, error, command));
}

} // namespace natport
