#pragma once

#include <QString>

namespace natport {

// The help of one command by its name, or the program's when `command` is
// empty: made from the commands' declarations.
QString HelpText(const QString& command = {});

// The short reminder of how to call the program, for a usage error.
QString UsageHint();

// What --version prints: the program's name and version, one line.
QString VersionLine();

} // namespace natport
