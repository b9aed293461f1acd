#include "commands/CollectionCommand.h"

#include "dav/DavSession.h"
#include "dav/PublishStateFile.h"

namespace natport {

bool CheckCollectionWords(const QString& command, const GivenOptions& given, QStringList& words,
                          Invocation& inv, QString& error)
{
    inv.user = given.value(QStringLiteral("--user"));
    inv.prune = given.has(QStringLiteral("--prune"));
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
    CollectionKind kind = CollectionKind::Calendar;
    if (const int status = session.openCollection(invocation.url, invocation.user, console, kind)) {
        result.status = status;
        return;
    }
    request.dataFileName = invocation.dataFile;
    request.dataFilePath = DataFileKey(invocation.dataFile);
    request.prune = invocation.prune;
    statePath = PublishStatePath(session.target.url.toString(), session.credentials.user,
                                 request.dataFilePath);
    SyncCollection(session, kind, request, LoadPublishState(statePath), console, result);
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
