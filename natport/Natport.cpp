/*
 * Turns the arguments into one exit status: version and help are answered without preparing a data
 * folder, and a command runs only once its data file path is settled.
 */
#include "Natport.h"

#include "commands/CommandHelp.h"
#include "commands/CommandRegistry.h"
#include "console/ExitStatus.h"

#include <QDir>

namespace natport {

int RunNatport(const QStringList& arguments, Console& console, const QString& programFolder,
               LocationCalls& locationCalls)
{
    Invocation invocation;
    QString error;
    if (!ReadCommandLine(arguments, invocation, error)) {
        console.message(error);
        console.message(UsageHint());
        return UsageError;
    }
    int status = Success;
    if (invocation.version) {
        console.write(VersionLine().toUtf8());
    } else if (invocation.help) {
        console.write(HelpText(invocation.helpTopic).toUtf8());
    } else {
        // With --file given or programFolder empty, invocation.dataFile stays as ReadCommandLine
        // left it and no folder is prepared.
        if (!invocation.dataFileGiven && !programFolder.isEmpty()) {
            const DataFileLocation location = PrepareDataFolder(programFolder, locationCalls);
            if (!location.ok()) {
                console.message(location.problem);
                return FileFailure;
            }
            invocation.dataFile = QDir::toNativeSeparators(location.file());
        }
        status = FindCommand(invocation.command)->run(invocation, console);
    }
    // Tested after every kind of output because it overrides status: a check that returned
    // ProblemsFound still ends as FileFailure when its lines could not be written.
    if (console.outputFailed()) {
        console.message(QStringLiteral("cannot write to standard output"));
        return FileFailure;
    }
    return status;
}

} // namespace natport
