/*
 * Composes one entry as the text of a vCard 3.0 or 4.0, line after line through VCardLine.
 * ComposedVCard gives nothing for an entry left out for having no name; otherwise it writes
 * identity, names, birthday and whichever contact fields are filled. BirthdayLine picks the form
 * of the date and adds to the caller's notes what the card cannot say.
 */
#include "CardReference.h"

#include "FieldText.h"

#include "formats/VCard.h"
#include "text/BirthdayDates.h"
#include "text/EntryLabel.h"
#include "text/TextForm.h"

#include <QUuid>

using namespace natport;

namespace {

QString TwoDigits(int n)
{
    // Pads to two places: 3 gives "03", 12 stays "12".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// A field as a vCard text value: without its padding, on one line, escaped.
// Blanks at its start stay, so that reading the card back gives the field.
QString Value(const QString& field)
{
    return VCardEscaped(fieldtext::OneLineText(UnpaddedField(field)));
}

// Where the names of urn:uuid identities made from our UIDs live.
const QUuid kUidNamespace(QStringLiteral("{5b0f6f62-3c1e-4c5e-9a8e-6b6f7276616e}"));

QByteArray BirthdayLine(qint32 number, const BirthdayRecord& r, VCardVersion version,
                        QStringList& notes)
{
    const std::optional<BirthDay> birthDay = CalendarBirthDay(r);
    if (!birthDay) {
        notes.append(
            QStringLiteral("%1: day %2, month %3 is no calendar day; its card has no birthday")
                .arg(EntryNoteLabel(number, r), PlainNumber(r.Day), PlainNumber(r.Month)));
        // Empty text adds nothing to the card, which is still written without a BDAY line.
        return {};
    }
    const bool v4 = version == VCardVersion::V4;
    const QString month = TwoDigits(birthDay->month);
    const QString day = TwoDigits(birthDay->day);
    const DateFault fault = FaultOfDate(r);
    // Only a date without fault and with a year is written whole: 7 March 1980 is 19800307 in 4.0
    // and 1980-03-07 in 3.0. Year 0 without a fault falls through with no note.
    if (fault == DateFault::None && r.Year != 0) {
        const QString year = QStringLiteral("%1").arg(*KnownBirthYear(r), 4, 10, QLatin1Char('0'));
        return VCardLine(QStringLiteral("BDAY"),
                         v4 ? year + month + day : year + u'-' + month + u'-' + day);
    }
    if (fault != DateFault::None)
        notes.append(QStringLiteral("%1: the year %2 is not written to its card")
                         .arg(EntryNoteLabel(number, r), PlainNumber(r.Year)));
    // 7 March is --0307 in 4.0 and --03-07 in 3.0.
    const QString withoutYear =
        v4 ? QStringLiteral("--") + month + day : QStringLiteral("--") + month + u'-' + day;
    // 29 February without its year goes out as text, not as a date; with a year it has already
    // returned above.
    return VCardLine(birthDay->isLeapDay() ? QStringLiteral("BDAY;VALUE=text")
                                           : QStringLiteral("BDAY"),
                     withoutYear);
}

} // namespace

QByteArray ComposedVCard(qint32 number, const BirthdayRecord& r, const QString& uid,
                         VCardVersion version, QStringList& notes)
{
    if (IsLeftOutForNoName(number, r, notes))
        return {};
    const bool v4 = version == VCardVersion::V4;
    QByteArray out;
    out += VCardLine(QStringLiteral("BEGIN"), QStringLiteral("VCARD"));
    out += VCardLine(QStringLiteral("VERSION"), v4 ? QStringLiteral("4.0") : QStringLiteral("3.0"));
    // A version 5 UUID is computed from namespace and name, so the same uid gives the same
    // identity in each export; another kUidNamespace would change them all.
    out += VCardLine(QStringLiteral("UID"), v4 ? QUuid::createUuidV5(kUidNamespace, uid)
                                                     .toString(QUuid::WithoutBraces)
                                                     .prepend(QStringLiteral("urn:uuid:"))
                                               : VCardEscaped(uid));
    // Both names go in by one arg call; in chained calls a "%2" inside the last name would be
    // taken for a place to fill.
    out += VCardLine(QStringLiteral("N"),
                     QStringLiteral("%1;%2;;;").arg(Value(r.LastName), Value(r.FirstName)));
    out += VCardLine(QStringLiteral("FN"), VCardEscaped(fieldtext::OneLineText(FullName(r))));
    out += BirthdayLine(number, r, version, notes);
    // Tested after Value has taken the padding off, so a field of padding alone gives no line.
    if (const QString home = Value(r.HomePhone); !home.isEmpty())
        out += VCardLine(QStringLiteral("TEL;TYPE=HOME"), home);
    if (const QString work = Value(r.BusinessPhone); !work.isEmpty())
        out += VCardLine(QStringLiteral("TEL;TYPE=WORK"), work);
    if (const QString email = Value(r.Email); !email.isEmpty())
        out +=
            VCardLine(v4 ? QStringLiteral("EMAIL") : QStringLiteral("EMAIL;TYPE=INTERNET"), email);
    out += VCardLine(QStringLiteral("END"), QStringLiteral("VCARD"));
    return out;
}
