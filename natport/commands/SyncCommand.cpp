/*
 * Brings the data file and a server's collection into line in both directions. Each pass takes a
 * hold on the file, reads it, and gives the sync code a callback that replaces the file with the
 * merged entries. The order protects both sides: the file is written first, then the changes are
 * sent, and the state is kept last. If the callback reports anything but a clean write, sending
 * and keeping the state are both skipped. A second collection starts again from the file as the
 * first one left it.
 */
#include "commands/Commands.h"

#include "DataFileHold.h"
#include "commands/CollectionCommand.h"
#include "commands/CommandSupport.h"
#include "console/ExitStatus.h"
#include "store/DataFileWriting.h"

namespace natport {
namespace {

// `hold`, `readFrom` and `content` live in this function because the callback below uses them by
// reference while SyncWithCollection runs. The hold also outlasts the sending and the keeping of
// the state.
int SyncTo(const Invocation& invocation, const CollectionRun& run, Console& console,
           ReachedCollection& reached)
{
    // The hold the editor and import take: while someone else has it nothing
    // is sent, and while the sync has it no editor starts on the file.
    DataFileHold hold(console.calls());
    // The hold is taken before the file is read, so the entries cannot become outdated through an
    // editor that respects it. Only AlreadyOpen stops the run here; after other results the load
    // below decides.
    if (hold.take(invocation.dataFile) == FileError::AlreadyOpen) {
        console.message(QStringLiteral("%1 is in use by the editor (Natdesk) or another import; "
                                       "nothing synchronised. Close the editor and sync again.")
                            .arg(invocation.dataFile));
        return FileHeld;
    }
    // Which file is read: the replace refuses to put the entries over another
    // one put at the name meanwhile.
    FileCalls::FileId readFrom;
    // This must come before the load. If another file is put at the name between the two steps,
    // `readFrom` still means the old one and the replacement is refused. In the other order it
    // would mean the new file, and entries read from the old one would overwrite it.
    console.calls().identify(invocation.dataFile, readFrom);
    DataFileContent content;
    if (!LoadDataFile(invocation, console, content))
        return FileFailure;
    SyncRequest request;
    request.records = content.records;
    // With `takeIn` set the entries may change, so `writeEntries` below must be set before the
    // request is used.
    request.takeIn = true;
    // CheckSync has already refused a mistyped value, so Neither stands for a run without
    // --prefer: conflicts are named and both sides stay as they are.
    request.prefer = invocation.prefer == u"local"    ? Prefer::Local
                     : invocation.prefer == u"server" ? Prefer::Server
                                                      : Prefer::Neither;
    // What comes in is written before anything is sent: a write that fails
    // or is refused leaves the file and the server as they were.
    request.writeEntries = [&](const QList<BirthdayRecord>& records) {
        // The replacement is made from the records alone, so bytes after the last whole record do
        // not survive it. The user is told before it happens.
        if (content.strayBytes() > 0)
            console.message(QStringLiteral("the %1 stray bytes after the last whole record of %2 "
                                           "are dropped")
                                .arg(content.strayBytes())
                                .arg(invocation.dataFile));
        ReplacementFailure failure;
        // There are three outcomes. False means the old file is still in place; true with
        // `failure` set means the new file is in place but may not be on the disk; true without it
        // is a full success.
        if (!ReplaceDataFile(console.calls(), invocation.dataFile, records, readFrom, failure)) {
            console.message(ReplacementFailureText(invocation.dataFile, failure));
            console.message(QStringLiteral("nothing taken in and nothing sent; %1 is unchanged; "
                                           "the next sync takes the server's changes in again")
                                .arg(invocation.dataFile));
            return EntriesWritten::NotWritten;
        }
        // The sending may take long: no editor starts on the new file.
        hold.renew();
        // The new entries already stand at the name here, so this is not NotWritten. Sending is
        // still held back, because only Written lets it go on.
        if (failure) {
            console.message(ReplacementFailureText(invocation.dataFile, failure) +
                            QStringLiteral("; the new entries may not be on the disk yet"));
            console.message(QStringLiteral("nothing sent; the next sync sends the changes"));
            return EntriesWritten::Unsynced;
        }
        return EntriesWritten::Written;
    };
    QString statePath;
    SyncResult result;
    SyncWithCollection(invocation, run, console, request, statePath, result, reached);
    // A failure while listing or fetching leaves no summary. SyncCollection has not called
    // `writeEntries` at that point, so the data file is unchanged and there is no new state to
    // keep.
    if (result.summary.isEmpty())
        return result.status;
    // The callback did not return Written. FileFailure (3) is returned in place of
    // `result.status`, and the old state stays, so the next sync compares against what was last
    // agreed.
    if (result.entriesUnwritten) {
        console.message(result.summary);
        return FileFailure;
    }
    // The data file was written, then the sending; now the state: a sync
    // stopped before it finds the entries as the server has them and takes
    // nothing in twice.
    KeepCollectionState(console, statePath, result, QStringLiteral("synchronised"),
                        QStringLiteral("sync"));
    console.message(result.summary);
    return result.status;
}

// SyncTo takes the hold and reads the file anew for each collection. With a calendar and an
// address book, the second pass therefore sees what the first took in.
int RunSync(const Invocation& invocation, Console& console)
{
    return RunForEachCollection(invocation, console,
                                [&](const CollectionRun& run, ReachedCollection& reached) {
                                    return SyncTo(invocation, run, console, reached);
                                });
}

bool CheckSync(const GivenOptions& given, QStringList& words, Invocation& inv, QString& error)
{
    inv.prefer = given.value(QStringLiteral("--prefer"));
    // The test for the option's presence is needed because a run without --prefer matches neither
    // word and would be refused. "--prefer remote" is refused with the message that it takes local
    // or server, not "remote".
    if (given.has(QStringLiteral("--prefer")) && inv.prefer != u"local" &&
        inv.prefer != u"server") {
        error = QStringLiteral("--prefer takes local or server, not \"%1\"").arg(inv.prefer);
        return false;
    }
    return CheckCollectionWords(QStringLiteral("sync"), given, words, inv, error);
}

} // namespace

const CommandSpec& SyncCommand(); // named in the registry
const CommandSpec& SyncCommand()
{
    // The options shared with publish come from the same two functions, so a change there reaches
    // both commands. The empty field after the options is where publish has its text on passwords
    // and its examples; the --user line here points to that help.
    static const CommandSpec command{
        QStringLiteral("sync"),
        QStringLiteral("publish, and take the server's changes into the data file"),
        QStringLiteral("Usage: natport sync [URL] [--user NAME] [--calendar NAME]\n"
                       "                    [--addressbook NAME] [--prefer local|server]\n"
                       "                    [--prune] [--save-password] [--ca-file PATH]\n"
                       "                    [--alarm N|none] [--file PATH]\n"
                       "       natport sync --forget [--file PATH]\n"),
        QString::fromUtf16(
            uR"(Publishes as "natport publish" does, and in the same run takes the changes
other clients made to natport's own resources into the data file: a changed
name, birthday, telephone or e-mail updates the entry; a resource deleted on
the server deletes its entry when the entry is unchanged since the last sync.
Where both sides changed, nothing is overwritten on either side and each
conflict is named; --prefer settles them. A sync that would delete more than
half of the entries, or all of them, because the server lost them deletes
none; --prune deletes them. The data file is written as import writes it (in
one step, refused while the editor holds it, before anything is sent), and
only when something came in. The URL, --calendar, --addressbook, --alarm
and --forget, and what is kept between runs, are as for "natport publish".
)"),
        QList<OptionSpec>{
            {QStringLiteral("--user"),
             {},
             true,
             QStringLiteral("  --user NAME   the user name on the server (password: see \"natport "
                            "help publish\")\n")},
            {QStringLiteral("--prefer"),
             {},
             true,
             QStringLiteral(
                 "  --prefer local   where both changed, the data file's entry wins: a\n"
                 "                   resource deleted there is made again, one whose\n"
                 "                   entry was deleted here is deleted\n"
                 "  --prefer server  the server's wins: an entry whose resource was\n"
                 "                   deleted is deleted, one deleted here comes back\n")},
            {QStringLiteral("--prune"),
             {},
             false,
             QStringLiteral(
                 "  --prune       delete even most or all of the entries or resources\n")}} +
            CollectionChoiceOptions() + ServerLoginOptions(),
        {},
        CheckSync,
        RunSync,
    };
    return command;
}

} // namespace natport
