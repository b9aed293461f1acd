#include "EntryUid.h"

#include "TextForm.h"

#include <QCryptographicHash>
#include <QtEndian>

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

} // namespace

QString EntryUidSequence::next(const BirthdayRecord& record)
{
    const QByteArray digest =
        QCryptographicHash::hash(IdentityKey(record), QCryptographicHash::Sha256);
    // The first 64 of the 96 bits written count the twins: two different
    // people alike in those bits would only share a count, never a UID.
    const quint32 ordinal = ++m_seen[qFromBigEndian<quint64>(digest.constData())];
    return QStringLiteral("%1-%2@korvane-birthdays")
        .arg(QString::fromLatin1(digest.left(12).toHex()))
        .arg(ordinal);
}

QStringList EntryUids(const QList<BirthdayRecord>& records)
{
    EntryUidSequence sequence;
    QStringList uids;
    uids.reserve(records.size());
    for (const BirthdayRecord& r : records)
        uids.append(sequence.next(r));
    return uids;
}

} // namespace natport
