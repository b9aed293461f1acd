#pragma once

#include "BirthdayRecord.h"

#include <QList>
#include <QString>

namespace natport {

// How many imported entries were left out as duplicates.
struct DuplicateCount
{
    int inFile = 0;  // the same as an entry already in the data file
    int inInput = 0; // the same as an entry earlier in the same input
    int total() const { return inFile + inInput; }
};

// The entries of `added` that are neither in `existing` nor earlier in
// `added` itself: two entries are the same when their trimmed first and last
// names, day, month and year are.
QList<BirthdayRecord> WithoutDuplicates(const QList<BirthdayRecord>& existing,
                                        const QList<BirthdayRecord>& added, DuplicateCount& count);

// The one line that tells the user about the duplicates left out.
QString DuplicatesNote(const DuplicateCount& count, const QString& dataFile,
                       const QString& inputName);

} // namespace natport
