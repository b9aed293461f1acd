#pragma once

#include "commands/CommandSpec.h"

#include <QList>

namespace natport {

// Every command natport has, in the order its help lists them.
const QList<const CommandSpec*>& RegisteredCommands();

// The command a user names, or nullptr.
const CommandSpec* FindCommand(const QString& name);

// The options every command takes: --file and --help.
const QList<OptionSpec>& CommonOptions();

} // namespace natport
