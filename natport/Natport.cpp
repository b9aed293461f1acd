/*
 * Turns the arguments into one run, of a command or of the help, and one exit status.
 */
#include "Natport.h"

#include "commands/CommandHelp.h"
#include "commands/CommandRegistry.h"
#include "console/ExitStatus.h"

namespace natport {

int RunNatport(const QStringList& arguments, Console& console)
{
    Invocation invocation;
    QString error;
    if (!ReadCommandLine(arguments, invocation, error)) {
        console.message(error);
        console.message(UsageHint());
        return UsageError;
    }
    int status = Success;
    if (invocation.help)
        console.write(HelpText(invocation.helpTopic).toUtf8());
    else
        status = FindCommand(invocation.command)->run(invocation, console);
    // Asked after the run, because a command may return Success although some of its output was
    // lost; FileFailure then replaces its status.
    if (console.outputFailed()) {
        console.message(QStringLiteral("cannot write to standard output"));
        return FileFailure;
    }
    return status;
}

} // namespace natport
