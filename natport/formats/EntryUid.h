#pragma once

#include "BirthdayRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <unordered_map>

namespace natport {

// The calendar and address-book identity of each entry, the same in every
// export for as long as the person's name and birthday stay the same.
//
// It is made from the entry's content, not its position: records move down
// when an entry before them is deleted, and an identity by position would then
// hand one person's event to another. The content is the names (case and
// runs of blanks ignored) with the day and month; telephones, e-mail and the
// year are left out, so adding a phone number or learning a year of birth
// updates the same event instead of making a new one. Entries alike in all
// these are told apart by their order in the file: "-1", "-2", ...
//
// The entries are given one at a time, in the order of the file; only a
// small number per distinct person is kept.
class EntryUidSequence
{
public:
    QString next(const BirthdayRecord& record);

private:
    std::unordered_map<quint64, quint32> m_seen;
};

// The UIDs of a whole list, as EntryUidSequence gives them.
QStringList EntryUids(const QList<BirthdayRecord>& records);

} // namespace natport
