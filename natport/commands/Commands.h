#pragma once

#include "commands/CommandLine.h"
#include "console/Console.h"

namespace natport {

// Each command: its work on the data file, its output, and its exit status.
int RunList(const Invocation& invocation, Console& console);
int RunUpcoming(const Invocation& invocation, Console& console);
int RunExport(const Invocation& invocation, Console& console);
int RunImport(const Invocation& invocation, Console& console);
int RunCheck(const Invocation& invocation, Console& console);
int RunPublish(const Invocation& invocation, Console& console);
int RunSync(const Invocation& invocation, Console& console);
int RunImportFromServer(const Invocation& invocation, Console& console);

} // namespace natport
