#include "commands/Commands.h"

#include "DataFileHold.h"
#include "commands/CommandSupport.h"
#include "console/ExitStatus.h"
#include "dav/CollectionSync.h"
#include "dav/DavSession.h"
#include "dav/PublishStateFile.h"
#include "store/DataFileWriting.h"

namespace natport {

int RunSync(const Invocation& invocation, Console& console)
{
    // The hold the editor and import take: while someone else has it nothing
    // is sent, and while the sync has it no editor starts on the file.
    DataFileHold hold(console.calls());
    if (hold.take(invocation.dataFile) == FileError::AlreadyOpen) {
        console.message(QStringLiteral("%1 is in use by the editor (Natdesk) or another import; "
                                       "nothing synchronised. Close the editor and sync again.")
                            .arg(invocation.dataFile));
        return FileHeld;
    }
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
    request.takeIn = true;
    request.prune = invocation.prune;
    request.prefer = invocation.prefer == u"local"    ? Prefer::Local
                     : invocation.prefer == u"server" ? Prefer::Server
                                                      : Prefer::Neither;
    const QString statePath = PublishStatePath(session.target.url.toString(),
                                               session.credentials.user, request.dataFilePath);
    SyncResult result;
    SyncCollection(session, kind, request, LoadPublishState(statePath), console, result);
    if (result.summary.isEmpty())
        return result.status;

    // The data file first, then the state: a sync stopped in between finds
    // the entries as the server has them and takes nothing in twice.
    if (result.recordsChanged) {
        if (content.strayBytes() > 0)
            console.message(QStringLiteral("the %1 stray bytes after the last whole record of %2 "
                                           "are dropped")
                                .arg(content.strayBytes())
                                .arg(invocation.dataFile));
        ReplacementFailure failure;
        if (!ReplaceDataFile(console.calls(), invocation.dataFile, result.records, failure)) {
            console.message(ReplacementFailureText(invocation.dataFile, failure));
            console.message(QStringLiteral("nothing taken in; %1 is unchanged; the next sync "
                                           "takes the server's changes in again")
                                .arg(invocation.dataFile));
            console.message(result.summary);
            return FileFailure;
        }
    }
    QString error;
    if (result.stateChanged && !SavePublishState(statePath, result.state, error))
        console.message(QStringLiteral("cannot keep what was synchronised in %1 (%2); the next "
                                       "sync compares every resource again")
                            .arg(statePath, error));
    console.message(result.summary);
    return result.status;
}

} // namespace natport
