#pragma once

#include "commands/CommandLine.h"

#include <QString>

namespace natport {

// The help for one command, or for the program when `topic` is None.
QString HelpText(Command topic);

// The short reminder of how to call the program, for a usage error.
QString UsageHint();

} // namespace natport
