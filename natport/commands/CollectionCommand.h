#pragma once

#include "commands/CommandSpec.h"
#include "console/Console.h"
#include "dav/CollectionSync.h"

#include <QString>
#include <QStringList>

namespace natport {

// What publish and sync share on their command line: --user, --prune and
// the collection's URL, which `command` names in its error.
bool CheckCollectionWords(const QString& command, const GivenOptions& given, QStringList& words,
                          Invocation& inv, QString& error);

// Opens the collection at the invocation's URL and brings it in line with
// `request`'s entries. `statePath` is where what natport knows of the
// collection is kept, empty when what stands there is not natport's to
// replace; an empty summary means the collection could not be used, and
// `result.status` says why.
void SyncWithCollection(const Invocation& invocation, Console& console, SyncRequest& request,
                        QString& statePath, SyncResult& result);

// Keeps the collection's state once what came in is written; `verb` and
// `command` name the run in the message of a state that cannot be kept.
void KeepCollectionState(Console& console, const QString& statePath, const SyncResult& result,
                         const QString& verb, const QString& command);

} // namespace natport
