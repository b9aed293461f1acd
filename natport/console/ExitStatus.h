#pragma once

namespace natport {

// The program's exit statuses, also listed in its help.
enum ExitStatus : int {
    Success = 0,
    ProblemsFound = 1, // check found something wrong in the data file
    UsageError = 2,    // unknown command or option, or a bad option value
    FileFailure = 3,   // a file that cannot be found, read, parsed or written
    FileHeld = 4,      // the editor, or another import, holds the data file
    ServerFailure = 5, // the server refused, failed or could not be reached
    SomeDamaged = 6,   // import skipped cards or rows it could not read, and took the rest
    // publish or sync left a change of another client, or a conflict, as it
    // is for the user to settle
    ChangesLeft = 7,
};

} // namespace natport
