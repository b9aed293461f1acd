#include "VCardEntries.h"

#include "BirthdayDates.h"
#include "TextForm.h"
#include "VCard.h"

#include <QDate>
#include <QRegularExpression>

namespace natport {

bool ReadVCardDate(const QString& given, double& day, double& month, double& year)
{
    static const QRegularExpression withYear(
        QStringLiteral("^(\\d{4})-?(\\d{2})-?(\\d{2})(T.*)?$"));
    static const QRegularExpression withoutYear(QStringLiteral("^--(\\d{2})-?(\\d{2})(T.*)?$"));
    const QString value = given.trimmed();
    int y = 0;
    int m = 0;
    int d = 0;
    if (const QRegularExpressionMatch match = withYear.match(value); match.hasMatch()) {
        y = match.captured(1).toInt();
        m = match.captured(2).toInt();
        d = match.captured(3).toInt();
        if (!QDate(y, m, d).isValid())
            return false;
    } else if (const QRegularExpressionMatch bare = withoutYear.match(value); bare.hasMatch()) {
        m = bare.captured(1).toInt();
        d = bare.captured(2).toInt();
        if (!QDate(2000, m, d).isValid())
            return false;
    } else {
        return false;
    }
    day = d;
    month = m;
    year = y;
    return true;
}

bool ReadVCardEntries(const QString& text, ImportReading& reading, QString& error)
{
    QList<VCardCard> cards;
    if (!ParseVCards(text, cards, error))
        return false;
    for (qsizetype c = 0; c < cards.size(); ++c) {
        const VCardCard& card = cards[c];
        ImportedEntry e;
        e.source = QStringLiteral("card %1 on line %2").arg(c + 1).arg(card.line);

        if (const VCardProperty* n = card.first(QStringLiteral("N"))) {
            const QStringList parts = VCardParts(n->value);
            e.lastName = parts.value(0).trimmed();
            e.firstName = (parts.value(1).trimmed() + u' ' + parts.value(2).trimmed()).trimmed();
        }
        if (e.firstName.isEmpty() && e.lastName.isEmpty()) {
            if (const VCardProperty* fn = card.first(QStringLiteral("FN"))) {
                const QString full = VCardUnescaped(fn->value).simplified();
                const qsizetype blank = full.lastIndexOf(u' ');
                e.firstName = blank < 0 ? full : full.left(blank);
                e.lastName = blank < 0 ? QString() : full.mid(blank + 1);
            }
        }
        if (e.firstName.isEmpty() && e.lastName.isEmpty()) {
            reading.skip(QStringLiteral("%1 skipped: it has no name").arg(e.source));
            continue;
        }
        e.source =
            QStringLiteral("%1 (%2)").arg(e.source, (e.firstName + u' ' + e.lastName).simplified());
        const QString& who = e.source;

        const VCardProperty* bday = card.first(QStringLiteral("BDAY"));
        if (!bday) {
            reading.skip(QStringLiteral("%1 skipped: it has no birthday").arg(who));
            continue;
        }
        if (!ReadVCardDate(VCardUnescaped(bday->value), e.day, e.month, e.year)) {
            reading.skip(
                QStringLiteral("%1 skipped: its birthday \"%2\" is no date").arg(who, bday->value));
            continue;
        }

        QList<QString> others;
        for (const VCardProperty* tel : card.all(QStringLiteral("TEL"))) {
            QString number = VCardUnescaped(tel->value).trimmed();
            if (number.startsWith(QStringLiteral("tel:"), Qt::CaseInsensitive))
                number = number.mid(4);
            if (tel->hasType(QStringLiteral("HOME")) && e.homePhone.isEmpty())
                e.homePhone = number;
            else if (tel->hasType(QStringLiteral("WORK")) && e.businessPhone.isEmpty())
                e.businessPhone = number;
            else
                others.append(number);
        }
        for (const QString& number : others) {
            if (e.homePhone.isEmpty())
                e.homePhone = number;
            else if (e.businessPhone.isEmpty())
                e.businessPhone = number;
            else
                reading.notes.append(
                    QStringLiteral("%1: the telephone number %2 is not imported: both "
                                   "telephone fields are taken")
                        .arg(who, number));
        }
        const QList<const VCardProperty*> emails = card.all(QStringLiteral("EMAIL"));
        for (qsizetype m = 0; m < emails.size(); ++m) {
            const QString address = VCardUnescaped(emails[m]->value).trimmed();
            if (m == 0)
                e.email = address;
            else
                reading.notes.append(
                    QStringLiteral("%1: the e-mail address %2 is not imported: the "
                                   "entry has one e-mail field")
                        .arg(who, address));
        }
        reading.entries.append(e);
    }
    return true;
}

} // namespace natport
