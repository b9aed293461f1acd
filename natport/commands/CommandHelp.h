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

// The exit statuses as the program's help lists them: a heading line, then
// "  N  meaning" with the meaning's further lines indented.
QString ExitStatusHelp();

// The line under the program's usage that says what natport is.
QString ProgramSummary();

} // namespace natport
