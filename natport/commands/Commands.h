#pragma once

#include "commands/CommandLine.h"
#include "commands/CommandSpec.h"
#include "console/Console.h"

namespace natport {

// Each command file defines one function that returns its declaration,
// named in the registry (CommandRegistry.cpp):
//   const CommandSpec& ListCommand();

} // namespace natport
