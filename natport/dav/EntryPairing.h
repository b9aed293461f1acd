#pragma once

#include "BirthdayRecord.h"
#include "dav/PublishState.h"

#include <QList>
#include <QString>

namespace natport {

// One entry of the data file that can be a resource.
struct LocalEntry
{
    qint32 position = 0; // its record number
    BirthdayRecord record;
    QString uid; // the UID a new resource for it gets
};

// Which state item each entry is, or -1 for none: first the item with the
// same record at the same position, then with the same record anywhere, then
// with the same UID; then an entry whose names or day were corrected is paired
// with the item whose entry vanished: at the same record number when at most
// two of the seven groups (first name, last name, day and month, year, home
// telephone, work telephone, e-mail) differ, anywhere when only one does and
// no other vanished item fits as well. Each item is taken once.
QList<qsizetype> PairEntries(const QList<LocalEntry>& entries, const QList<StateItem>& items);

// Whether a record may be a correction of another: at most two of the seven
// groups above differ.
bool MayBeCorrected(const BirthdayRecord& a, const BirthdayRecord& b);

} // namespace natport
