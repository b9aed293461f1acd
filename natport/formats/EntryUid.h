#pragma once

#include "BirthdayRecord.h"
#include "text/RepeatFilter.h"

#include <QByteArray>
#include <QByteArrayView>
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
//
// The passes look at a 64-bit key of the entry, read from its bytes in place
// where it is given as a record of the data file: equal identities have equal
// keys, and two entries whose keys meet are told apart by their identities.
class EntryUidCounter
{
public:
    static constexpr int Passes = 2;
    explicit EntryUidCounter(qint64 expected) : m_repeats(expected) {}
    void prepare(int pass, const BirthdayRecord& record) { prepare(pass, Key(record)); }
    // The same for one encoded record of RecordLength bytes.
    void prepare(int pass, QByteArrayView record) { prepare(pass, Key(record)); }
    QString uid(const BirthdayRecord& record) { return QString::fromLatin1(uidText(record)); }
    // The UID in bytes (it is ASCII); the identity is worked out once.
    QByteArray uidText(const BirthdayRecord& record);

    // The identity alone: the hash of the names and the birthday, in hex.
    static QByteArray identity(const BirthdayRecord& record);
    // The key of the passes, for a record and for the bytes it is encoded in;
    // the two agree for a record that the bytes decode to.
    static quint64 Key(const BirthdayRecord& record);
    static quint64 Key(QByteArrayView record);

    // The same with the key and the identity worked out by the caller.
    void prepare(int pass, quint64 key);
    QByteArray uidText(quint64 key, const QByteArray& identity);

private:
    RepeatFilter m_repeats;
    std::map<QByteArray, int> m_seen;
};

} // namespace natport
