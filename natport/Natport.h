#pragma once

#include "console/Console.h"

#include <QStringList>

namespace natport {

// The whole program: reads the arguments after the program's name, runs the
// command and returns the exit status.
int RunNatport(const QStringList& arguments, Console& console);

} // namespace natport
