#include "EntryUid.h"

#include "TextForm.h"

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

} // namespace

QStringList EntryUids(const QList<BirthdayRecord>& records)
{
    QStringList uids;
    std::map<QByteArray, int> seen;
    for (const BirthdayRecord& r : records) {
        const QByteArray hash =
            QCryptographicHash::hash(IdentityKey(r), QCryptographicHash::Sha256).toHex().left(24);
        const int ordinal = ++seen[hash];
        uids.append(
            QStringLiteral("%1-%2@korvane-birthdays").arg(QString::fromLatin1(hash)).arg(ordinal));
    }
    return uids;
}

} // namespace natport
