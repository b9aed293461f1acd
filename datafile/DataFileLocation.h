#pragma once

#include <QString>

// Where a user's data file is, by one rule that Natdesk, Natwatch and natport
// share:
// - beside the programs, when a Birthday.bdy stands there (a link counts,
//   whether or not it can be written) or when the user may write the
//   programs' folder: an install of one's own (programs built for a system
//   folder never count their folder as one's own);
// - otherwise (the programs in a system folder) in the user's own data
//   folder, $XDG_DATA_HOME/korvane-birthdays, or
//   ~/.local/share/korvane-birthdays when XDG_DATA_HOME is not set to an
//   absolute path.
// The lock file and a replacement's temporary file go beside the data file.

// The questions the rule asks of the system, replaceable for tests.
class LocationCalls
{
public:
    virtual ~LocationCalls() = default;
    // Whether anything stands at `path`, a link at its end not followed.
    virtual bool anythingAt(const QString& path) = 0;
    // Whether `path` is a folder (links followed).
    virtual bool isFolder(const QString& path) = 0;
    // Whether this user may make files in the folder `folder`.
    virtual bool mayWrite(const QString& folder) = 0;
    // An environment variable's value; empty when it is not set.
    virtual QString variable(const char* name) = 0;
    // Makes the folder `folder`, which is not there, for this user only
    // (mode 700); its parent is there.
    virtual bool makePrivateFolder(const QString& folder) = 0;
    // Whether the programs were built for a system folder (/usr/bin): there
    // the folder is no one's to keep data in, even where this user (root)
    // could write it.
    virtual bool systemInstall() = 0;
};

// The system's own answers.
LocationCalls& SystemLocationCalls();

struct DataFileLocation
{
    QString folder;       // absolute, without a slash at its end
    bool perUser = false; // the user's own data folder, not the programs'
    QString problem;      // why there is no folder for the data file; empty when there is
    bool ok() const { return problem.isEmpty(); }
    QString file() const { return folder + QStringLiteral("/Birthday.bdy"); }
};

// The folder of the data file for programs in `programFolder`; nothing is
// made.
DataFileLocation LocateDataFile(const QString& programFolder,
                                LocationCalls& calls = SystemLocationCalls());

// The same, with the user's own data folder made when it is the one and not
// there yet: each folder made on the way (korvane-birthdays, and
// ~/.local/share where that is missing too) for the user only. `problem`
// says why it cannot be used.
DataFileLocation PrepareDataFolder(const QString& programFolder,
                                   LocationCalls& calls = SystemLocationCalls());
