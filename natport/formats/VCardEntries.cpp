/*
 * Turns birthday records into vCard 3.0 text. VCardWriter::entry builds one complete card from its
 * record, and EntriesAsVCards hands such a writer to WriteEntries for a whole list. What a card
 * cannot hold is told through `notes`, and the card is still written.
 */
#include "VCardEntries.h"

#include "BirthdayDates.h"
#include "TextForm.h"
#include "VCard.h"

#include <QDate>
#include <QRegularExpression>

namespace natport {
namespace {

// Takes an index from 0 and shows it from 1: index 0 reads "entry 1", with the name in brackets
// when there is one.
QString EntryLabel(qsizetype index, const BirthdayRecord& r)
{
    const QString name = FullName(r);
    return name.isEmpty() ? QStringLiteral("entry %1").arg(index + 1)
                          : QStringLiteral("entry %1 (%2)").arg(index + 1).arg(name);
}

QString TwoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

QByteArray VCardWriter::entry(qint32 number, const BirthdayRecord& r, QStringList& notes)
{
    // Entries are numbered from 1, while EntryLabel wants an index from 0 and adds the 1 back.
    const qsizetype i = number - 1;
    QByteArray out;
    out += VCardLine(QStringLiteral("BEGIN"), QStringLiteral("VCARD"));
    out += VCardLine(QStringLiteral("VERSION"), QStringLiteral("3.0"));
    // Each name is escaped before it goes in, so a semicolon in it does not start a new part of N.
    // Both go in with one arg() call, so a "%2" inside the last name is not taken for a place
    // marker.
    out += VCardLine(QStringLiteral("N"), QStringLiteral("%1;%2;;;")
                                              .arg(VCardEscaped(TrimmedField(r.LastName)),
                                                   VCardEscaped(TrimmedField(r.FirstName))));
    out += VCardLine(QStringLiteral("FN"), VCardEscaped(FullName(r)));

    const std::optional<BirthDay> birthDay = CalendarBirthDay(r);
    if (!birthDay) {
        notes.append(QStringLiteral("%1: day %2, month %3 is no calendar day; its card has "
                                    "no birthday")
                         .arg(EntryLabel(i, r), PlainNumber(r.Day), PlainNumber(r.Month)));
    } else {
        const DateFault fault = FaultOfDate(r);
        const QString dayAndMonth = TwoDigits(birthDay->month) + TwoDigits(birthDay->day);
        // KnownBirthYear is dereferenced below on the strength of this test. 20 December 1970
        // gives "1970-12-20"; with Year 0 it gives "--1220".
        if (fault == DateFault::None && r.Year != 0) {
            out += VCardLine(QStringLiteral("BDAY"),
                             QStringLiteral("%1-%2-%3")
                                 .arg(*KnownBirthYear(r), 4, 10, QLatin1Char('0'))
                                 .arg(TwoDigits(birthDay->month), TwoDigits(birthDay->day)));
        } else {
            // Year 0 without a fault simply means no year, so it gets no note; a year that is
            // dropped because of a fault does.
            if (fault != DateFault::None)
                notes.append(QStringLiteral("%1: the year %2 is not written to its card")
                                 .arg(EntryLabel(i, r), PlainNumber(r.Year)));
            out += VCardLine(QStringLiteral("BDAY"), QStringLiteral("--") + dayAndMonth);
        }
    }

    // The trimmed text is what gets tested, so a field of blanks gives no TEL line.
    if (const QString home = TrimmedField(r.HomePhone); !home.isEmpty())
        out += VCardLine(QStringLiteral("TEL;TYPE=HOME"), VCardEscaped(home));
    if (const QString work = TrimmedField(r.BusinessPhone); !work.isEmpty())
        out += VCardLine(QStringLiteral("TEL;TYPE=WORK"), VCardEscaped(work));
    if (const QString email = TrimmedField(r.Email); !email.isEmpty())
        out += VCardLine(QStringLiteral("EMAIL;TYPE=INTERNET"), VCardEscaped(email));
    out += VCardLine(QStringLiteral("END"), QStringLiteral("VCARD"));
    return out;
}

QByteArray EntriesAsVCards(const QList<BirthdayRecord>& records, QStringList& notes)
{
    VCardWriter writer;
    return WriteEntries(writer, records, notes);
}

} // namespace natport
