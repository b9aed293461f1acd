#pragma once

#include <QString>

namespace natport {

// Whether standard error is a terminal (progress lines are shown only there).
bool StandardErrorIsTerminal();

// Writes `prompt` to the terminal and reads one line from it with echo off.
// False when the program has no terminal.
bool AskWithoutEcho(const QString& prompt, QString& answer);

} // namespace natport
