/*
 * One macro list names the command functions and is expanded twice: once to declare them, once to
 * call them and collect the addresses of what they return, so a command added to the list is both
 * declared and registered. The function itself must be defined in namespace natport, outside an
 * unnamed namespace, or the program does not link. Lookup by name walks the same table.
 */
#include "commands/CommandRegistry.h"

namespace natport {

// Every command, one line each, in the order the help lists them. Each
// line names the function in the command's own file that declares it.
#define NATPORT_COMMANDS(COMMAND)                                                                  \
    COMMAND(ListCommand)                                                                           \
    COMMAND(UpcomingCommand)                                                                       \
    COMMAND(ExportCommand)                                                                         \
    COMMAND(ImportCommand)                                                                         \
    COMMAND(PublishCommand)                                                                        \
    COMMAND(SyncCommand)                                                                           \
    COMMAND(CheckCommand)

#define NATPORT_DECLARE(name) const CommandSpec& name();
NATPORT_COMMANDS(NATPORT_DECLARE)
#undef NATPORT_DECLARE

const QList<const CommandSpec*>& RegisteredCommands()
{
#define NATPORT_LIST(name) &name(),
    // Filled on the first call, which calls every listed function once. Only addresses are kept,
    // so each function must return an object that outlives the call, as the static one in
    // ImportCommand() does.
    static const QList<const CommandSpec*> commands = {NATPORT_COMMANDS(NATPORT_LIST)};
#undef NATPORT_LIST
    return commands;
}

// The name must match exactly, case included: "import" is found, "Import" gives nullptr. The
// result points at the command's own object, so the caller must not delete it.
const CommandSpec* FindCommand(const QString& name)
{
    for (const CommandSpec* c : RegisteredCommands()) {
        if (c->name == name)
            return c;
    }
    return nullptr;
}

const QList<OptionSpec>& CommonOptions()
{
    static const QList<OptionSpec> options = {
        {QStringLiteral("--file"),
         {},
         true,
         QStringLiteral("  --file PATH   the data file to use; by default the one of Natdesk and\n"
                        "                Natwatch: Birthday.bdy beside natport when it is there\n"
                        "                or natport's folder can be written, else\n"
                        "                $XDG_DATA_HOME/korvane-birthdays/Birthday.bdy\n"
                        "                (~/.local/share/korvane-birthdays/Birthday.bdy)\n")},
        {QStringLiteral("--help"), QStringLiteral("-h"), false,
         QStringLiteral("  -h, --help    show this help\n")},
        {QStringLiteral("--version"), QStringLiteral("-V"), false,
         QStringLiteral("  -V, --version\n                show natport's name and version\n")},
    };
    return options;
}

} // namespace natport
