#pragma once

#include <QString>

class LocationCalls;

namespace desktop {

// The folder that holds the running program.
QString ProgramFolder();
// Puts another folder in its place, for tests; an empty name puts the real
// one back.
void installProgramFolder(const QString& folder);

// Makes the folder of the user's data file the current folder, so that bare
// file names ("Birthday.bdy", its lock and temporary files) name files there:
// the programs' folder, or the user's own data folder (made when it is
// missing) where the programs' folder is not the user's to write (see
// DataFileLocation.h). False, with `problem` for the user, when there is no
// such folder or it cannot be made or entered.
bool EnterDataFolder(QString& problem);
// Puts other answers to the rule's questions in place, for tests; nullptr
// puts the system's back.
void installLocationCalls(LocationCalls* calls);

// Starts another program of ours in a normal window with the focus, without
// waiting for it. Replaceable for tests.
class ProgramLauncher
{
public:
    virtual ~ProgramLauncher() = default;
    // `path` is absolute; `folder` becomes the new program's current folder.
    virtual bool start(const QString& path, const QString& folder) = 0;
};

// nullptr puts the real launcher back.
void installProgramLauncher(ProgramLauncher* launcher);

// The program `bareName` in this program's own folder, with the platform's
// executable suffix; empty when there is no such file. Neither PATH nor the
// current folder is searched, so no other program of that name can run.
QString ProgramBesideSelf(const QString& bareName);

// False when the program is not there or could not be started.
bool StartProgramBesideSelf(const QString& bareName);

} // namespace desktop
