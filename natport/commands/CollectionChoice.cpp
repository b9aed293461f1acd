/*
 * Works out which calendars or address books an invocation means, leads a session to one of them
 * and remembers those that were reached. RunForEachCollection turns the command line and the kept
 * settings into a list of runs, hands them in turn to a callback and saves what the callback
 * reports. ReachCollection is the part such a callback uses: it opens the session, probes the URL
 * and, when a name is given, goes on to look that collection up or make it. The result travels in
 * the session's target URL and in `kind`. Statuses are tested as plain ints, so Success has to be
 * zero.
 */
#include "commands/CollectionChoice.h"

#include "console/ExitStatus.h"
#include "dav/DavDiscovery.h"
#include "dav/KeptCollections.h"
#include "dav/PublishStateFile.h"
#include "text/MessageText.h"

namespace natport {
namespace {

// User name and password are cut from the URL before it goes into a message, so a login typed into
// the address does not show up on the console.
QString Shown(const QUrl& url)
{
    return ServerText(url.toString(QUrl::RemoveUserInfo));
}

// A collection without a display name can still be chosen by the last part of its URL, so it gets
// a placeholder in the list and is not left out.
QString NameShown(const FoundCollection& c)
{
    return c.displayName.isEmpty() ? QStringLiteral("(no name)")
                                   : u'"' + ServerText(c.displayName, 80) + u'"';
}

// What a kept URL that no longer leads to its collection tells beside the
// server's answer.
QString KeptHint(const CollectionRun& run)
{
    return QStringLiteral("the %1 kept for this data file is not there any more; give the "
                          "server's address with %2 NAME to choose or make one, or --forget")
        .arg(KindName(run.kind), run.kind == CollectionKind::Calendar
                                     ? QStringLiteral("--calendar")
                                     : QStringLiteral("--addressbook"));
}

// The list of what was found, and which option chooses.
int ListFound(const Discovery& found, DavSession& session, Console& console)
{
    // Stays empty also when the calendars found take no events and there is nothing else; the
    // message below then offers to make a collection.
    QByteArray lines;
    for (const FoundCollection& c : found.collections) {
        if (c.kind == CollectionKind::Calendar && !c.takesEvents)
            continue;
        // The three texts go in with one arg() call, which does not search inserted text for
        // placeholders: a "%20" in a URL or a "%1" in a display name stays as it is.
        lines += QStringLiteral("%1  %2  %3\n")
                     .arg(KindName(c.kind).leftJustified(12), NameShown(c), Shown(c.url))
                     .toUtf8();
    }
    console.write(lines);
    const QString user = session.credentials.user.isEmpty()
                             ? QString()
                             : QStringLiteral(" for %1").arg(session.credentials.user);
    console.message(
        lines.isEmpty()
            ? QStringLiteral("the server at %1 has no calendar or address book%2; give "
                             "--calendar NAME or --addressbook NAME to make one; nothing was sent")
                  .arg(session.target.host(), user)
            : QStringLiteral("choose with --calendar NAME or --addressbook NAME (a display name "
                             "or the last part of the URL; a name that is not there is made); "
                             "nothing was sent"));
    // Listing reaches no collection, so the run must not end as a success.
    return UsageError;
}

// Looks only among collections of the run's kind. Several matches are refused, one match becomes
// the session's target, and without a match a new collection is made in the user's home set and
// becomes the target.
int ChooseByName(const CollectionRun& run, const Discovery& found, DavSession& session,
                 Console& console)
{
    const QList<FoundCollection> named = CollectionsNamed(found.collections, run.kind, run.name);
    // Picking one of several would risk writing to the wrong collection, so the user gets all
    // their URLs and has to give one.
    if (named.size() > 1) {
        QStringList urls;
        for (const FoundCollection& c : named)
            urls.append(Shown(c.url));
        console.message(
            QStringLiteral("%1 %2s are named \"%3\": %4; give the URL of the one to "
                           "use instead")
                .arg(named.size())
                .arg(KindName(run.kind), QuotedValue(run.name), urls.join(QStringLiteral(", "))));
        return UsageError;
    }
    if (named.size() == 1) {
        if (!named.first().takesEvents) {
            console.message(QStringLiteral("the calendar \"%1\" at %2 takes no events; choose "
                                           "another name")
                                .arg(QuotedValue(run.name), Shown(named.first().url)));
            return UsageError;
        }
        session.target.url = named.first().url;
        return Success;
    }
    const QList<QUrl>& homes =
        run.kind == CollectionKind::Calendar ? found.calendarHomes : found.addressBookHomes;
    // This check has to stay ahead of homes.first() below, which must not be called on an empty
    // list.
    if (homes.isEmpty()) {
        console.message(QStringLiteral("the server names no %1 home set for %2, so natport "
                                       "cannot make the %3 \"%4\"")
                            .arg(run.kind == CollectionKind::Calendar
                                     ? QStringLiteral("calendar")
                                     : QStringLiteral("address book"),
                                 session.credentials.user.isEmpty() ? QStringLiteral("the user")
                                                                    : session.credentials.user,
                                 KindName(run.kind), QuotedValue(run.name)));
        return ServerFailure;
    }
    QUrl made;
    // Only the first home set is used, even when the server names more. The target moves to the
    // new URL only after MakeCollection has returned zero.
    if (const int status = MakeCollection(session, console, run.kind, homes.first(),
                                          run.name.trimmed(), found.collections, made))
        return status;
    console.message(QStringLiteral("made the %1 \"%2\" at %3")
                        .arg(KindName(run.kind), QuotedValue(run.name.trimmed()), Shown(made)));
    session.target.url = made;
    return Success;
}

} // namespace

// `kind` is written just before the two returns of Success; with any other status the caller's
// value stands.
int ReachCollection(const CollectionRun& run, DavSession& session, Console& console,
                    CollectionKind& kind)
{
    if (const int status = session.open(run.url, run.user, console))
        return status;
    // Set before the probe, so that the probe's requests can already carry the credentials.
    if (run.basicFirst)
        session.client->sendBasicFirst();
    Discovery found;
    if (const int status = ProbeTarget(session, console, found))
        return status;
    const bool atRoot = found.start.path() == u"/" || found.start.path().isEmpty();
    if (run.name.isEmpty()) {
        // The probe has already brought the kind and the token, so a URL that is itself a
        // collection needs no discovery.
        if (found.startIsCollection) {
            kind = found.startKind;
            session.collectionToken = found.startToken;
            return Success;
        }
        if (found.startRefused.status != 0 && !atRoot) {
            console.message(session.problem(found.startRefused, found.start));
            if (run.kept)
                console.message(KeptHint(run));
            return ServerFailure;
        }
        // Below the root, an answer with neither a principal nor a home set gives discovery
        // nothing to follow, so the URL is taken to be a wrong one.
        if (found.principal.isEmpty() && found.calendarHomes.isEmpty() &&
            found.addressBookHomes.isEmpty() && !atRoot) {
            console.message(QStringLiteral("%1 is neither a calendar nor an address book")
                                .arg(Shown(found.start)));
            if (run.kept)
                console.message(KeptHint(run));
            return ServerFailure;
        }
        // A kept run stops here even if discovery could go on: without a name it would only end in
        // the list of choices, which does not tell that the kept collection is gone.
        if (run.kept) {
            console.message(QStringLiteral("%1 is no longer a calendar or address book")
                                .arg(Shown(found.start)));
            console.message(KeptHint(run));
            return ServerFailure;
        }
    }
    // A run with a name comes here straight from the probe, whatever its URL turned out to be; one
    // without a name comes here only to list what there is.
    if (const int status = DiscoverCollections(session, console, found))
        return status;
    if (run.name.isEmpty())
        return ListFound(found, session, console);
    if (const int status = ChooseByName(run, found, session, console))
        return status;
    // learnKind works on a copy, so a failure leaves the caller's `kind` as it was.
    CollectionKind learned = run.kind;
    if (const int status = session.learnKind(console, learned, true))
        return status;
    kind = learned;
    return Success;
}

int RunForEachCollection(
    const Invocation& invocation, Console& console,
    const std::function<int(const CollectionRun& run, ReachedCollection& reached)>& once)
{
    const QString dataFile = DataFileKey(invocation.dataFile);
    const QString keptPath = KeptSettingsPath(dataFile);
    // Handled before the settings are loaded, so settings that cannot be read can still be
    // removed.
    if (invocation.forget) {
        bool removed = false;
        QString error;
        if (!ForgetKeptSettings(keptPath, removed, error, console.calls())) {
            console.message(error);
            return FileFailure;
        }
        console.message(removed ? QStringLiteral("forgot the collections kept for %1").arg(dataFile)
                                : QStringLiteral("nothing is kept for %1").arg(dataFile));
        return Success;
    }
    KeptSettings kept;
    QString error;
    const KeptLoad load = LoadKeptSettings(keptPath, dataFile, kept, error, console.calls());
    // Unusable settings matter only when the URL has to come from them; with a URL on the line the
    // run goes on regardless.
    if (invocation.url.isEmpty() && load != KeptLoad::Loaded) {
        console.message(
            load == KeptLoad::Nothing
                ? QStringLiteral("%1 needs the URL of a calendar, an address book or the server: "
                                 "nothing is kept for %2")
                      .arg(invocation.command, dataFile)
                : QStringLiteral("%1 needs the URL of a calendar, an address book or the server: "
                                 "what is kept for %2 in %3 cannot be used (%4)")
                      .arg(invocation.command, dataFile, keptPath, error));
        return UsageError;
    }
    QList<CollectionRun> runs;
    const bool named = !invocation.calendarName.isEmpty() || !invocation.addressBookName.isEmpty();
    // The kept user belongs to the kept server. A URL on the line may lead to another one, so the
    // kept user is then left out, even if no --user is given.
    const QString user =
        invocation.user.isEmpty() && invocation.url.isEmpty() ? kept.user : invocation.user;
    if (named) {
        // Any URL on the server leads to the user's home sets.
        const QString start =
            invocation.url.isEmpty() ? kept.collections.first().url : invocation.url;
        // With both options there are two runs from the same start, the calendar's first. They are
        // not marked as kept, so one that fails to reach its collection is not written back to the
        // settings.
        if (!invocation.calendarName.isEmpty())
            runs.append({start, user, invocation.calendarName, CollectionKind::Calendar, false});
        if (!invocation.addressBookName.isEmpty())
            runs.append(
                {start, user, invocation.addressBookName, CollectionKind::AddressBook, false});
    } else if (!invocation.url.isEmpty()) {
        // The kind is only a placeholder: without a name, ReachCollection reports the kind it
        // finds at the URL.
        runs.append({invocation.url, user, {}, CollectionKind::Calendar, false});
    } else {
        QStringList used;
        for (const KeptCollection& c : std::as_const(kept.collections)) {
            runs.append({c.url, user, {}, c.kind, true, kept.asksBasic, c.alarmDays, c.caFile});
            used.append(QStringLiteral("the %1 %2").arg(KindName(c.kind), c.url));
        }
        console.message(QStringLiteral("using what is kept for %1: %2")
                            .arg(dataFile, used.join(QStringLiteral(" and "))));
    }
    // Without a URL, a run named by --calendar or --addressbook goes on with
    // the alarm and the certificate file kept for the server; given on the
    // line, they replace them.
    std::optional<int> keptAlarm;
    QString keptCaFile;
    if (invocation.url.isEmpty()) {
        for (const KeptCollection& c : std::as_const(kept.collections)) {
            // Tests whether a value is there, not whether it is zero. Kept calendars with no
            // alarm, 0 and 7 give 0, the first value present.
            if (c.kind == CollectionKind::Calendar && !keptAlarm)
                keptAlarm = c.alarmDays;
            if (keptCaFile.isEmpty())
                keptCaFile = c.caFile;
        }
    }
    for (CollectionRun& run : runs) {
        if (!run.kept) {
            // A named address book starts without an alarm, while a run without a name may still
            // turn out to be a calendar.
            run.alarmDays = run.kind == CollectionKind::Calendar || run.name.isEmpty()
                                ? keptAlarm
                                : std::nullopt;
            run.caFile = keptCaFile;
        }
        // alarmGiven is separate from the value so that "--alarm none" can clear a kept alarm:
        // with 7 kept, "none" leaves the run without one, "--alarm 0" makes it 0, and no option
        // keeps 7.
        if (invocation.alarmGiven)
            run.alarmDays = invocation.alarmDays;
        if (!invocation.caFile.isEmpty())
            run.caFile = invocation.caFile;
    }

    int status = Success;
    // Built from this invocation's runs alone, so saving it replaces the kept list: naming one
    // calendar drops other collections kept before.
    KeptSettings next;
    next.dataFile = dataFile;
    next.user = user;
    bool anyReached = false;
    for (const CollectionRun& run : std::as_const(runs)) {
        ReachedCollection reached;
        const int result = once(run, reached);
        // A failure does not stop the later runs, and the first one decides the status: 5 then 0
        // gives 5, 0 then 7 gives 7.
        if (status == Success)
            status = result;
        // Asks whether the collection was reached, not whether the run succeeded: one that was
        // found but could not be fully synchronised is still kept.
        if (reached.reached) {
            anyReached = true;
            if (!reached.user.isEmpty())
                next.user = reached.user;
            // One run that was asked for Basic credentials is enough, as the settings hold a
            // single flag for all their collections.
            next.asksBasic |= reached.asksBasic;
            next.collections.append(
                {reached.kind, reached.url,
                 reached.kind == CollectionKind::Calendar ? run.alarmDays : std::nullopt,
                 run.caFile});
        } else if (run.kept) {
            // Kept as it was: the next run tells again what became of it.
            next.collections.append({run.kind, run.url, run.alarmDays, run.caFile});
        }
    }
    // When no run reached anything, the settings on disk stay untouched, and an unchanged result
    // is not written again. A failed save is only told; the status still speaks for the runs.
    if (anyReached && !(load == KeptLoad::Loaded && next == kept) &&
        !SaveKeptSettings(keptPath, next, error, console.calls()))
        console.message(QStringLiteral("cannot keep the collections of %1 in %2 (%3); the next "
                                       "%4 needs the URL again")
                            .arg(dataFile, keptPath, error, invocation.command));
    return status;
}

} // namespace natport
