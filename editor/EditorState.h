#pragma once

#include "BirthdayRecord.h"

#include <QString>

// The editor's state, on which every record operation works. The editor's
// main window owns one.
struct EditorState
{
    BirthdayRecord EditRecord;   // the entry as the boxes hold it; also the copy buffer
    BirthdayRecord LoadedRecord; // taken each time an entry is shown
    qint32 CurrentRecord = 0;    // from 1
    qint32 RecordCount = 0;
    QString DataFileName;
    qint16 DataFileNumber = 0; // 0: no data file open
};
