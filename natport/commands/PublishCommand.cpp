#include "commands/Commands.h"

#include "commands/CommandSupport.h"
#include "console/ExitStatus.h"
#include "dav/CollectionSync.h"
#include "dav/DavSession.h"
#include "dav/PublishStateFile.h"

namespace natport {

int RunPublish(const Invocation& invocation, Console& console)
{
    DataFileContent content;
    if (!LoadDataFile(invocation, console, content))
        return FileFailure;
    DavSession session;
    CollectionKind kind = CollectionKind::Calendar;
    if (const int status = session.openCollection(invocation.url, invocation.user, console, kind))
        return status;

    SyncRequest request;
    request.records = content.records;
    request.dataFileName = invocation.dataFile;
    request.dataFilePath = DataFileKey(invocation.dataFile);
    request.prune = invocation.prune;
    const QString statePath = PublishStatePath(session.target.url.toString(),
                                               session.credentials.user, request.dataFilePath);
    SyncResult result;
    SyncCollection(session, kind, request, LoadPublishState(statePath), console, result);
    if (result.summary.isEmpty())
        return result.status;
    QString error;
    if (result.stateChanged && !SavePublishState(statePath, result.state, error))
        console.message(QStringLiteral("cannot keep what was published in %1 (%2); the next "
                                       "publish compares every resource again")
                            .arg(statePath, error));
    console.message(result.summary);
    return result.status;
}

} // namespace natport
