#include "Natport.h"

#include "HelpText.h"
#include "commands/Commands.h"
#include "console/ExitStatus.h"

namespace natport {

int RunNatport(const QStringList& arguments, Console& console)
{
    Invocation invocation;
    QString error;
    if (!ParseCommandLine(arguments, invocation, error)) {
        console.message(error);
        console.message(UsageHint());
        return UsageError;
    }
    int status = Success;
    if (invocation.help) {
        console.write(HelpText(invocation.helpTopic).toUtf8());
    } else {
        switch (invocation.command) {
        case Command::List: status = RunList(invocation, console); break;
        case Command::Upcoming: status = RunUpcoming(invocation, console); break;
        case Command::Export: status = RunExport(invocation, console); break;
        case Command::Import:
            status = invocation.url.isEmpty() ? RunImport(invocation, console)
                                              : RunImportFromServer(invocation, console);
            break;
        case Command::Check: status = RunCheck(invocation, console); break;
        case Command::Publish: status = RunPublish(invocation, console); break;
        case Command::Sync: status = RunSync(invocation, console); break;
        case Command::Help:
        case Command::None: break;
        }
    }
    if (console.outputFailed()) {
        console.message(QStringLiteral("cannot write to standard output"));
        return FileFailure;
    }
    return status;
}

} // namespace natport
