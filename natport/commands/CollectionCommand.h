#pragma once

#include "commands/CollectionChoice.h"
#include "commands/CommandSpec.h"
#include "console/Console.h"
#include "dav/CollectionSync.h"

#include <QString>
#include <QStringList>

namespace natport {

// The options of the commands that log in to a server (publish, sync,
// import --from) beside --user: where the password is kept, which
// certificates are trusted.
QList<OptionSpec> ServerLoginOptions();
// The options publish and sync share beside --user, --prune and the login:
// --calendar, --addressbook, --forget and --alarm.
QList<OptionSpec> CollectionChoiceOptions();
// Reads those options into `inv`; false, with `error`, on a bad value.
bool CheckServerLogin(const GivenOptions& given, Invocation& inv, QString& error);

// What publish and sync share on their command line: --user, --prune,
// --calendar, --addressbook, --forget, the options above and the URL (of a
// collection, or of the server), which `command` names in its error.
bool CheckCollectionWords(const QString& command, const GivenOptions& given, QStringList& words,
                          Invocation& inv, QString& error);

// Reaches the run's collection and brings it in line with `request`'s
// entries; `reached` tells which collection it was. `statePath` is where
// what natport knows of the collection is kept, empty when what stands there
// is not natport's to replace; an empty summary means the collection could
// not be used, and `result.status` says why.
void SyncWithCollection(const Invocation& invocation, const CollectionRun& run, Console& console,
                        SyncRequest& request, QString& statePath, SyncResult& result,
                        ReachedCollection& reached);

// Keeps the collection's state once what came in is written; `verb` and
// `command` name the run in the message of a state that cannot be kept.
void KeepCollectionState(Console& console, const QString& statePath, const SyncResult& result,
                         const QString& verb, const QString& command);

} // namespace natport
