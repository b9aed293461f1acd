#pragma once

#include "DataFileHold.h"
#include "commands/CommandLine.h"
#include "console/Console.h"

#include <QIODevice>
#include <QString>

namespace natport {

// What one import reads: the device, and its name in every message (the
// file, "standard input", the address book).
struct ImportSource
{
    QIODevice& device;
    QString name;
    // Whether the entries are a server's text: every message line then shows
    // its control and direction characters escaped, as a server's text is
    // shown, and is cut at 2,000 characters.
    bool fromServer = false;
};

// "... is in use by the editor (Natdesk) or another import; ...".
QString DataFileInUseText(const QString& dataFile);

// Takes the data file's hold for an import, as the editor takes it for its
// whole run: while someone else has it the import changes nothing, and while
// the import has it no editor starts on the file until the new content is in
// place. False after telling the user that someone else has it.
bool HoldForImport(DataFileHold& hold, const Invocation& invocation, Console& console);

// Adds the entries read from `source` at the end of the data file, in one
// replace; the caller holds the data file. Each message goes out as it is
// made.
int RunImport(const Invocation& invocation, Console& console, const ImportSource& source);

// import --from URL: the cards of an address book, read as vCards.
int RunImportFromServer(const Invocation& invocation, Console& console);

} // namespace natport
