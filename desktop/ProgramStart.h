#pragma once

#include <QString>

namespace desktop {

// The folder that holds the running program.
QString ProgramFolder();
// Puts another folder in its place, for tests; an empty name puts the real
// one back.
void installProgramFolder(const QString& folder);

// Makes the program's folder the current folder, so that bare file names
// ("Birthday.bdy") name files beside the programs.
bool EnterProgramFolder();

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
