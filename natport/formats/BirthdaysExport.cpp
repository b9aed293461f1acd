/*
 * Writes each entry as one line of a birthdays file: name, day and month, then the year and the
 * warning days where they apply. An entry without a name or without a calendar day gives no bytes
 * and is left out; a year that cannot stand costs just the year. What is dropped is told through
 * the notes list. The caller joins the bytes of begin() and entry() in order.
 */
#include "formats/BirthdaysExport.h"

#include "FieldText.h"

#include "text/BirthdayDates.h"
#include "text/EntryLabel.h"
#include "text/TextForm.h"

namespace natport {
namespace {

QByteArray TwoDigits(int n)
{
    // Pads to two places: 7 gives "07".
    return QByteArray::number(n).rightJustified(2, '0');
}

class BirthdaysWriter final : public EntryWriter
{
public:
    explicit BirthdaysWriter(const ExportSettings& settings) : m_settings(settings) {}

    QByteArray begin() override { return "# Birthdays, written by natport\n"; }

    QByteArray entry(qint32 number, const BirthdayRecord& r, QStringList& notes) override
    {
        if (IsLeftOutForNoName(number, r, notes))
            return {};
        const std::optional<BirthDay> birthDay = CalendarBirthDay(r);
        if (!birthDay) {
            notes.append(
                QStringLiteral("%1: day %2, month %3 is no calendar day; it is left out")
                    .arg(EntryNoteLabel(number, r), PlainNumber(r.Day), PlainNumber(r.Month)));
            return {};
        }
        const QString name = fieldtext::OneLineText(FullName(r));
        // A line that starts with "#" is a comment and one with "&" a
        // directive; a blank before such a name keeps it an entry.
        const bool special = name.startsWith(u'#') || name.startsWith(u'&');
        // A name "#1 Fan" born on 5 March gives " #1 Fan=05/03".
        QByteArray line = (special ? QByteArray(" ") : QByteArray()) + name.toUtf8() + '=' +
                          TwoDigits(birthDay->day) + '/' + TwoDigits(birthDay->month);
        // Year 0 means no year is known, so it is left out without a note.
        if (r.Year != 0) {
            const std::optional<int> year = PastBirthYear(r, m_settings.today);
            // Both tests are needed: 29 February 1971 lies in the past but is no date, so the line
            // keeps 29/02 and a note tells of the year.
            if (year && FaultOfDate(r) == DateFault::None)
                line += '/' + QByteArray::number(*year);
            else
                notes.append(QStringLiteral("%1: the year %2 is not written%3")
                                 .arg(EntryNoteLabel(number, r), PlainNumber(r.Year),
                                      KnownBirthYear(r) && !year
                                          ? QStringLiteral(": it is in the future")
                                          : QString()));
        }
        // Tests whether a number was given, not its value, so 0 is written as " w0".
        if (m_settings.warnDays)
            line += " w" + QByteArray::number(*m_settings.warnDays);
        line += '\n';
        return line;
    }

private:
    // Held by value, so the writer does not depend on how long the caller's settings live.
    ExportSettings m_settings;
};

} // namespace

std::unique_ptr<EntryWriter> MakeBirthdaysWriter(const ExportSettings& settings)
{
    return std::make_unique<BirthdaysWriter>(settings);
}

} // namespace natport
