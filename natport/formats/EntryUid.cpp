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
    return QCryptographicHash::hash(IdentityKey(r), QCryptographicHash::Sha256).toHex().left(24);
}

quint64 HashValue(const QByteArray& hexHash)
{
    return hexHash.left(16).toULongLong(nullptr, 16);
}

} // namespace

void EntryUidCounter::prepare(int pass, const BirthdayRecord& record)
{
    const quint64 hash = HashValue(IdentityHash(record));
    if (pass == 0)
        m_repeats.see(hash);
    else
        m_repeats.count(hash);
}

QString EntryUidCounter::uid(const BirthdayRecord& record)
{
    const QByteArray hash = IdentityHash(record);
    const int ordinal = m_repeats.repeats(HashValue(hash)) ? ++m_seen[hash] : 1;
    return QStringLiteral("%1-%2@korvane-birthdays").arg(QString::fromLatin1(hash)).arg(ordinal);
}

QStringList EntryUids(const QList<BirthdayRecord>& records)
{
    EntryUidCounter counter(records.size());
    for (int pass = 0; pass < EntryUidCounter::Passes; ++pass) {
        for (const BirthdayRecord& r : records)
            counter.prepare(pass, r);
    }
    QStringList uids;
    for (const BirthdayRecord& r : records)
        uids.append(counter.uid(r));
    return uids;
}

} // namespace natport
