/*
 * Makes a calendar or address book on a server show the entries of the data file, which is only
 * read. The command's spec ties the help text to a check of the command line and to the run
 * itself. The run loads the file, lets the shared sync code compare and send with taking in
 * switched off, and then keeps the resulting state, from which the next run tells its own
 * resources from those of others. With both a calendar and an address book chosen, this happens
 * once for each, starting from a fresh read of the file.
 */
#include "commands/Commands.h"

#include "commands/CollectionCommand.h"
#include "commands/CommandSupport.h"
#include "console/ExitStatus.h"

namespace natport {
namespace {

// The value returned is an ExitStatus for this one collection. The console, the run and `reached`
// are handed on to the sync code, which also fills in `statePath` and `result`.
int PublishTo(const Invocation& invocation, const CollectionRun& run, Console& console,
              ReachedCollection& reached)
{
    DataFileContent content;
    // Loading comes before any contact with the server, so an unreadable file ends in FileFailure
    // (3) with the collection untouched.
    if (!LoadDataFile(invocation, console, content))
        return FileFailure;
    // `takeIn` stays false, `prefer` stays Neither and `writeEntries` stays empty. SyncCollection
    // then adds a hint at "natport sync" to its messages instead of bringing a server's change
    // into the records.
    SyncRequest request;
    request.records = content.records;
    QString statePath;
    SyncResult result;
    SyncWithCollection(invocation, run, console, request, statePath, result, reached);
    // SyncCollection returns before its summary when listing the members or fetching the bodies
    // fails. It has not reached writeState then either, so `result.state` must not replace the
    // state kept from the last run.
    if (result.summary.isEmpty())
        return result.status;
    // This does not depend on `result.status`: after a run in which some resources failed, the
    // state must still be kept, because only resources named in it may be deleted later.
    KeepCollectionState(console, statePath, result, QStringLiteral("published"),
                        QStringLiteral("publish"));
    // The summary comes after the state is kept, so that it stays the last line even if keeping
    // the state prints a message.
    console.message(result.summary);
    return result.status;
}

int RunPublish(const Invocation& invocation, Console& console)
{
    return RunForEachCollection(invocation, console,
                                [&](const CollectionRun& run, ReachedCollection& reached) {
                                    // Both captures are references to RunPublish's own parameters,
                                    // so this function must not be stored and called after
                                    // RunPublish has returned.
                                    return PublishTo(invocation, run, console, reached);
                                });
}

// False means the command line is refused, with the reason in `error`. Publish has no option that
// needs a check of its own, unlike sync with --prefer.
bool CheckPublish(const GivenOptions& given, QStringList& words, Invocation& inv, QString& error)
{
    return CheckCollectionWords(QStringLiteral("publish"), given, words, inv, error);
}

} // namespace

const CommandSpec& PublishCommand(); // named in the registry
const CommandSpec& PublishCommand()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The usage text is written by hand: an option added to the list must be added there
    // too. The long texts are raw strings, which end at the first closing parenthesis directly
    // followed by a double quote, so that pair must not occur inside them.
    static const CommandSpec command{
        QStringLiteral("publish"),
        QStringLiteral("show the entries in a CalDAV calendar or CardDAV address book"),
        QStringLiteral("Usage: natport publish [URL] [--user NAME] [--calendar NAME]\n"
                       "                       [--addressbook NAME] [--prune] [--save-password]\n"
                       "                       [--alarm N|none] [--ca-file PATH] [--file PATH]\n"
                       "       natport publish --forget [--file PATH]\n"),
        QString::fromUtf16(
            uR"(Makes the calendar (CalDAV) or address book (CardDAV) at URL show the data
file, and says which of the two it found there. In a calendar each entry is
one yearly all-day event, in an address book one vCard with its birthday,
as "natport export" writes them.

New entries are created, changed ones updated, entries gone from the data
file deleted; a second publish with nothing changed sends no change at all.
The server holds the user's data too:
- natport changes or deletes only resources it knows it wrote from this data
  file; everything else in the collection is left as it is.
- A resource another client changed or deleted is left as the server has it
  and named: "natport sync" takes the change into the data file.
- Updating its own resource, natport replaces only its own properties (name,
  birthday, the home and work telephone, the first e-mail; an event's
  summary, dates and rule); what other clients added stays.
- A publish that would delete more than half of natport's resources, or all
  of them, deletes none; --prune deletes them.
- In an address book, an entry whose person already has a card there (same
  names, day and month, and year where both have one) gets no second card.
The data file is only read.

URL may be the server's address, a .well-known/caldav or carddav address,
the user's principal or home set: natport finds the user's calendars and
address books there. --calendar NAME and --addressbook NAME choose one by
its display name (or the last part of its URL); a name that is not there
is made. Both may be given: each is published in turn. Given such a URL
and neither option, natport lists what it found and sends nothing.
With --alarm N each event of a calendar has an alarm N days before; the
alarm has a UID of its own, so changing N or "--alarm none" changes
natport's alarm only, and the alarms other clients added stay.
After a run that reached its collections, natport keeps their URLs, the
user, the alarm and the --ca-file for this data file (never a password):
"natport publish" without a URL uses them again. A URL, --alarm or
--ca-file given replaces them; --forget removes them.
)"),
        QList<OptionSpec>{
            {QStringLiteral("--user"),
             {},
             true,
             QStringLiteral("  --user NAME   the user name on the server\n")},
            {QStringLiteral("--prune"),
             {},
             false,
             QStringLiteral("  --prune       delete even most or all of natport's resources\n")}} +
            CollectionChoiceOptions() + ServerLoginOptions(),
        QString::fromUtf16(
            uR"(The password comes from ~/.netrc ("machine HOST login NAME password ..."),
else from the variable NATPORT_PASSWORD, else from the desktop's keyring
(where --save-password put it), else it is asked on the terminal without
echo; it is never given on the command line. A run without a terminal and
without a password ends with exit status 5. A ~/.netrc that others may read
or write is refused (chmod 600 ~/.netrc). A password is sent only over
https, or to this machine itself (localhost). Certificates are checked
against the system's, and against those of --ca-file: a certificate that is
refused is named by its SHA-256 fingerprint, to compare with the server's
before trusting it. What natport knows of the collection is kept in the
user's cache folder (korvane-birthdays/collection-*.state), the collections
chosen in the settings folder (korvane-birthdays/collections-*.json); without it,
natport compares the server's copies with the entries and sends nothing that
is already there.

Examples:
  natport publish https://cloud.example.org/remote.php/dav/calendars/ann/birthdays/ --user ann
  natport publish https://dav.example.org/ann/contacts/ --user ann
  natport publish https://dav.example.org/ --user ann --calendar Birthdays
  natport publish
)"),
        CheckPublish,
        RunPublish,
    };
    return command;
}

} // namespace natport
