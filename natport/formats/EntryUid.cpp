#include "formats/EntryUid.h"

#include "text/EntryKey.h"
#include "text/TextForm.h"

#include <QCryptographicHash>

#include <map>

namespace natport {
namespace {

QByteArray IdentityKey(const BirthdayRecord& r)
{
    const QString key =
        QStringList{r.FirstName.simplified().toCaseFolded(), r.LastName.simplified().toCaseFolded(),
                    PlainNumber(r.Day), PlainNumber(r.Month)}
            .join(QChar(0x1F));
    return key.toUtf8();
}

QByteArray IdentityHash(const BirthdayRecord& r)
{
    return QCryptographicHash::hash(IdentityKey(r), QCryptographicHash::Sha256).toHex().left(24);
}

} // namespace

QByteArray EntryUidCounter::identity(const BirthdayRecord& record)
{
    return IdentityHash(record);
}

quint64 EntryUidCounter::Key(const BirthdayRecord& record)
{
    return EntryKey(record, false);
}

quint64 EntryUidCounter::Key(QByteArrayView record)
{
    return EntryKey(record, false);
}

void EntryUidCounter::prepare(int pass, quint64 key)
{
    if (pass == 0)
        m_repeats.see(key);
    else
        m_repeats.count(key);
}

QByteArray EntryUidCounter::uidText(const BirthdayRecord& record)
{
    return uidText(Key(record), identity(record));
}

QByteArray EntryUidCounter::uidText(quint64 key, const QByteArray& identity)
{
    const int ordinal = m_repeats.repeats(key) ? ++m_seen[identity] : 1;
    return identity + '-' + QByteArray::number(ordinal) + "@korvane-birthdays";
}

QStringList EntryUids(const QList<BirthdayRecord>& records)
{
    QList<quint64> keys;
    keys.reserve(records.size());
    for (const BirthdayRecord& r : records)
        keys.append(EntryUidCounter::Key(r));
    EntryUidCounter counter(records.size());
    for (int pass = 0; pass < EntryUidCounter::Passes; ++pass) {
        for (const quint64 key : keys)
            counter.prepare(pass, key);
    }
    QStringList uids;
    uids.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i)
        uids.append(
            QString::fromLatin1(counter.uidText(keys[i], EntryUidCounter::identity(records[i]))));
    return uids;
}

} // namespace natport
