#include "formats/VCardImport.h"

#include "formats/VCard.h"
#include "formats/VCardValues.h"
#include "text/DateProblems.h"
#include "text/MessageText.h"

#include <QDate>
#include <QRegularExpression>

namespace natport {
namespace {

// Reads the values of one card and keeps what it learns about their bytes.
class CardText
{
public:
    explicit CardText(const InputBytes& input) : m_input(input) {}

    QString of(const VCardProperty& p)
    {
        VCardTextReading r;
        const QString text = VCardValueText(p, m_input.encoding, r);
        if (r.usedFallback)
            usedFallback = true;
        if (r.notAsDeclared)
            m_notAsDeclared.append(p.name);
        if (!r.unknownCharset.isEmpty())
            m_unknown.append({p.name, r.unknownCharset});
        return text;
    }

    void tell(const QString& who, ImportReading& reading) const
    {
        for (const QString& name : m_notAsDeclared)
            reading.notes.append(QStringLiteral("%1: its %2 is not UTF-8 text; it is read as "
                                                "Windows-1252")
                                     .arg(who, name));
        for (const auto& [name, charset] : m_unknown)
            reading.notes.append(QStringLiteral("%1: the character set \"%2\" of its %3 is not "
                                                "known; it is read as %4")
                                     .arg(who, charset, name, m_input.encoding));
    }

    bool usedFallback = false;

private:
    const InputBytes& m_input;
    QStringList m_notAsDeclared;
    QList<std::pair<QString, QString>> m_unknown;
};

// Apple writes a birthday without a year with a stand-in year, and names that
// year in X-APPLE-OMIT-YEAR.
bool YearIsOmitted(const VCardProperty& bday, double year)
{
    for (const QString& omitted : bday.parameter(QStringLiteral("X-APPLE-OMIT-YEAR"))) {
        bool ok = false;
        const int y = omitted.trimmed().toInt(&ok);
        if (ok && y == year)
            return true;
    }
    return false;
}

} // namespace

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

bool ReadVCardInput(const InputBytes& input, ImportReading& reading, QString& error)
{
    QList<VCardCard> cards;
    if (!ParseVCards(JoinedSoftLineBreaks(QString::fromLatin1(input.bytes)), cards, error)) {
        // The error quotes the file one character per byte: read it as the file is.
        const QByteArray quoted = error.toLatin1();
        error = DecodedText(quoted, input.encoding == u"UTF-8" && !IsUtf8(quoted)
                                        ? QStringLiteral("Windows-1252")
                                        : input.encoding);
        return false;
    }
    for (qsizetype c = 0; c < cards.size(); ++c) {
        const VCardCard& card = cards[c];
        ImportedEntry e;
        e.source = QStringLiteral("card %1 on line %2").arg(c + 1).arg(card.line);
        CardText text(input);

        if (const VCardProperty* n = card.first(QStringLiteral("N"))) {
            const QStringList parts = VCardParts(text.of(*n));
            e.lastName = parts.value(0).trimmed();
            e.firstName = (parts.value(1).trimmed() + u' ' + parts.value(2).trimmed()).trimmed();
        }
        if (e.firstName.isEmpty() && e.lastName.isEmpty()) {
            if (const VCardProperty* fn = card.first(QStringLiteral("FN"))) {
                const QString full = VCardUnescaped(text.of(*fn)).simplified();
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
        const QString bdayText = OnOneLine(VCardUnescaped(text.of(*bday)).trimmed());
        if (!ReadVCardDate(bdayText, e.day, e.month, e.year)) {
            text.tell(who, reading);
            reading.skip(
                QStringLiteral("%1 skipped: its birthday \"%2\" is no date").arg(who, bdayText));
            continue;
        }
        if (YearIsOmitted(*bday, e.year))
            e.year = 0;
        if (const QString problem = ImportedDateProblem(e.day, e.month, e.year);
            !problem.isEmpty()) {
            text.tell(who, reading);
            reading.skip(QStringLiteral("%1 skipped: its birthday \"%2\" cannot be stored: %3")
                             .arg(who, bdayText, problem));
            continue;
        }

        QList<QString> others;
        for (const VCardProperty* tel : card.all(QStringLiteral("TEL"))) {
            QString number = VCardUnescaped(text.of(*tel)).trimmed();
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
                        .arg(who, OnOneLine(number)));
        }
        const QList<const VCardProperty*> emails = card.all(QStringLiteral("EMAIL"));
        for (qsizetype m = 0; m < emails.size(); ++m) {
            const QString address = VCardUnescaped(text.of(*emails[m])).trimmed();
            if (m == 0)
                e.email = address;
            else
                reading.notes.append(
                    QStringLiteral("%1: the e-mail address %2 is not imported: the "
                                   "entry has one e-mail field")
                        .arg(who, OnOneLine(address)));
        }
        text.tell(who, reading);
        if (text.usedFallback && input.guessed)
            reading.readAsWindows1252 = true;
        reading.entries.append(e);
    }
    return true;
}

bool ReadVCardEntries(const QString& text, ImportReading& reading, QString& error)
{
    InputBytes input;
    input.bytes = text.toUtf8();
    input.encoding = QStringLiteral("UTF-8");
    return ReadVCardInput(input, reading, error);
}

} // namespace natport
