#include "commands/CollectionCommand.h"

#include "dav/DavSession.h"
#include "dav/PublishStateFile.h"
#include "dav/SettledRun.h"

namespace natport {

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

bool CheckCollectionWords(const QString& command, const GivenOptions& given, QStringList& words,
                          Invocation& inv, QString& error)
{
    inv.user = given.value(QStringLiteral("--user"));
    inv.prune = given.has(QStringLiteral("--prune"));
    inv.savePassword = given.has(QStringLiteral("--save-password"));
    inv.caFile = given.value(QStringLiteral("--ca-file"));
    if (given.has(QStringLiteral("--ca-file")) &&
        !NotEmpty(given, QStringLiteral("--ca-file"), QStringLiteral("a file name"), error))
        return false;
    if (!NotEmpty(given, QStringLiteral("--user"), QStringLiteral("a user name"), error))
        return false;
    if (!words.isEmpty())
        inv.url = words.takeFirst();
    if (inv.url.trimmed().isEmpty()) {
        error = QStringLiteral("%1 needs the URL of a calendar or address book").arg(command);
        return false;
    }
    return NoWordsLeft(words, error);
}

void SyncWithCollection(const Invocation& invocation, Console& console, SyncRequest& request,
                        QString& statePath, SyncResult& result)
{
    DavSession session;
    session.caFile = invocation.caFile;
    CollectionKind kind = CollectionKind::Calendar;
    if (const int status =
            session.openCollection(invocation.url, invocation.user, console, kind, true)) {
        result.status = status;
        return;
    }
    // The server took the password: this is the run to keep it from.
    if (invocation.savePassword)
        session.keepPassword(console);
    request.dataFileName = invocation.dataFile;
    request.dataFilePath = DataFileKey(invocation.dataFile);
    request.prune = invocation.prune;
    statePath = PublishStatePath(session.target.url.toString(), session.credentials.user,
                                 request.dataFilePath);
    // Nothing changed on either side since a run that had nothing to do:
    // its outcome again, from the first lines of the state alone.
    const QByteArray stateText = LoadPublishStateText(statePath);
    const QByteArray digest =
        SettledDigest(request, kind, session.target.shown(), console.clock().today());
    if (RepeatSettledRun(ReadPublishStateHead(stateText), session.collectionToken, digest,
                         request.dataFilePath, console, result))
        return;
    const PublishState last = ReadPublishState(stateText);
    QStringList said;
    console.setTranscript(&said);
    SyncCollection(session, kind, request, last, console, result);
    console.setTranscript(nullptr);
    SettleRun(last, digest, said, result);
}

void KeepCollectionState(Console& console, const QString& statePath, const SyncResult& result,
                         const QString& verb, const QString& command)
{
    QString error;
    if (result.stateChanged && !SavePublishState(statePath, result.state, error))
        console.message(QStringLiteral("cannot keep what was %1 in %2 (%3); the next %4 "
                                       "compares every resource again")
                            .arg(verb, statePath, error, command));
}

} // namespace natport
