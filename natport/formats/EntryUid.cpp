/*
 * Derives an entry's calendar UID from a hash of its names, day and month. Entries are first
 * counted by hash in prepare(), so that uid() has to keep a running number only for those that
 * occur more than once. EntryUids() runs the whole sequence over a list.
 */
#include "formats/EntryUid.h"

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
    // 24 hex digits keep 96 bits of the hash; changing the key or this length changes the UIDs
    // already exported.
    return QCryptographicHash::hash(IdentityKey(r), QCryptographicHash::Sha256).toHex().left(24);
}

quint64 HashValue(const QByteArray& hexHash)
{
    // 16 hex digits are the most that fit in 64 bits.
    return hexHash.left(16).toULongLong(nullptr, 16);
}

} // namespace

QByteArray EntryUidCounter::identity(const BirthdayRecord& record)
{
    return IdentityHash(record);
}

void EntryUidCounter::prepare(int pass, const QByteArray& identity)
{
    const quint64 hash = HashValue(identity);
    if (pass == 0)
        m_repeats.see(hash);
    else
        m_repeats.count(hash);
}

QString EntryUidCounter::uid(const QByteArray& identity)
{
    // A count starts at 0, so the first of three alike gets 1, then 2 and 3.
    const int ordinal = m_repeats.repeats(HashValue(identity)) ? ++m_seen[identity] : 1;
    return QStringLiteral("%1-%2@korvane-birthdays")
        .arg(QString::fromLatin1(identity))
        .arg(ordinal);
}

QStringList EntryUids(const QList<BirthdayRecord>& records)
{
    QList<QByteArray> identities;
    identities.reserve(records.size());
    for (const BirthdayRecord& r : records)
        identities.append(EntryUidCounter::identity(r));
    EntryUidCounter counter(records.size());
    for (int pass = 0; pass < EntryUidCounter::Passes; ++pass) {
        for (const QByteArray& identity : identities)
            counter.prepare(pass, identity);
    }
    QStringList uids;
    uids.reserve(records.size());
    for (const QByteArray& identity : identities)
        uids.append(counter.uid(identity));
    return uids;
}

} // namespace natport
