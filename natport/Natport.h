#pragma once

#include "DataFileLocation.h"
#include "console/Console.h"

#include <QString>
#include <QStringList>

namespace natport {

// The whole program: reads the arguments after the program's name, runs the
// command and returns the exit status. Without --file the data file is the
// one the programs in `programFolder` use (DataFileLocation.h), the user's
// own data folder made where it is that one; with no `programFolder` it is
// Birthday.bdy in the current folder.
int RunNatport(const QStringList& arguments, Console& console, const QString& programFolder = {},
               LocationCalls& locationCalls = SystemLocationCalls());

} // namespace natport
