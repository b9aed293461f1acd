#pragma once

#include "commands/CommandLine.h"
#include "commands/CommandSpec.h"
#include "console/Console.h"

namespace natport {

// Each command file defines one function that returns its declaration,
// named in the registry (CommandRegistry.cpp):
//   const CommandSpec& ListCommand();

// Import from a file and from a server share the writing of the data file.
int RunImport(const Invocation& invocation, Console& console);
int RunImportFromServer(const Invocation& invocation, Console& console);

} // namespace natport
