#pragma once

#include "BirthdayRecord.h"
#include "text/RepeatFilter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>

namespace natport {

// The calendar identity of each entry, the same in every export for as long
// as the person's name and birthday stay the same.
//
// It is made from the entry's content, not its position: records move down
// when an entry before them is deleted, and an identity by position would then
// hand one person's event to another. The content is the names (case and
// runs of blanks ignored) with the day and month; telephones, e-mail and the
// year are left out, so adding a phone number or learning a year of birth
// updates the same event instead of making a new one. Entries alike in all
// these are told apart by their order in the file: "-1", "-2", ...
QStringList EntryUids(const QList<BirthdayRecord>& records);

// The same identities for entries that come one at a time: every entry
// through prepare() in each of the passes, then each again, in the same
// order, through uid(). Only entries alike in name and birthday are
// remembered by name.
class EntryUidCounter
{
public:
    static constexpr int Passes = 2;
    explicit EntryUidCounter(qint64 expected) : m_repeats(expected) {}
    void prepare(int pass, const BirthdayRecord& record) { prepare(pass, identity(record)); }
    QString uid(const BirthdayRecord& record) { return uid(identity(record)); }
    // The same, with the entry's identity() worked out once.
    static QByteArray identity(const BirthdayRecord& record);
    void prepare(int pass, const QByteArray& identity);
    QString uid(const QByteArray& identity);

private:
    RepeatFilter m_repeats;
    std::map<QByteArray, int> m_seen;
};

} // namespace natport
