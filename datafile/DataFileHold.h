#pragma once

#include "FileCalls.h"

#include <QString>

// One program at a time may write the data file: the editor holds it for its
// whole run, across compaction's close, replace and reopen, and a second
// editor (or an import) that finds it held leaves it alone. Programs that only
// read it, like the scanner, take no hold and are never stopped by one.
//
// The hold is on the file a name stands for: a symbolic link and the file it
// leads to share one hold, so do two hard links of one file, and two data
// files in one folder have one each.
//
// The hold goes when release() is called, when the object goes, and when the
// program ends in any way, killed included.
class DataFileHold
{
public:
    explicit DataFileHold(FileCalls& calls = SystemFileCalls());
    ~DataFileHold();
    DataFileHold(const DataFileHold&) = delete;
    DataFileHold& operator=(const DataFileHold&) = delete;

    // FileError::AlreadyOpen when another holder has the file. Where the system
    // offers no hold at all (a file system without locks), the file is used
    // unheld as before: the result is None and held() stays false.
    FileErrorCode take(const QString& dataFileName);
    // After the file at the held name was replaced or made: the hold takes
    // the file now there too. AlreadyOpen when another holder has that file
    // through another of its names.
    FileErrorCode renew();
    void release();
    bool held() const { return m_held; }

private:
    FileCalls& m_calls;
    FileCalls::Handle m_handle = -1;
    bool m_held = false;
};

// Whether another program (an editor) holds the data file right now. A program
// that is about to write the file should rather take() a hold of its own for
// as long as it writes, so that no editor starts in between.
bool DataFileIsHeld(const QString& dataFileName, FileCalls& calls = SystemFileCalls());
