/*
 * Writes birthdays as a script for remind, one REM line per entry. The writer puts each line
 * together from left to right: date, advance warning, then the message. Text from the entry goes
 * through MessageText, while the writer's own "[...]" and "%b" are added raw so that remind still
 * evaluates them. An entry that gets no line gives back an empty array.
 */
#include "formats/RemindExport.h"

#include "FieldText.h"

#include "text/BirthdayDates.h"
#include "text/EntryLabel.h"
#include "text/TextForm.h"

#include <array>

namespace natport {
namespace {

constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Text as it reads in a MSG body: "%" starts a substitution and "[" an
// expression.
QByteArray MessageText(const QString& text)
{
    QByteArray out;
    // Working byte by byte is sound here: in UTF-8 the bytes of "%" and "[" do not occur inside a
    // longer character. "[" becomes an expression whose value is the string "[".
    for (const char c : text.toUtf8()) {
        if (c == '%')
            out += "%%";
        else if (c == '[')
            out += "[\"[\"]";
        else
            out += c;
    }
    return out;
}

class RemindWriter final : public EntryWriter
{
public:
    explicit RemindWriter(const ExportSettings& settings) : m_settings(settings) {}

    QByteArray begin() override { return "# Birthdays, written by natport\n"; }

    QByteArray entry(qint32 number, const BirthdayRecord& r, QStringList& notes) override
    {
        if (IsLeftOutForNoName(number, r, notes))
            return {};
        const std::optional<BirthDay> birthDay = CalendarBirthDay(r);
        if (!birthDay) {
            notes.append(
                QStringLiteral("%1: day %2, month %3 is no calendar day; it has no reminder")
                    .arg(EntryNoteLabel(number, r), PlainNumber(r.Day), PlainNumber(r.Month)));
            return {};
        }
        QByteArray line = "REM ";
        // The month counts from 1 and the table from 0: 20 December reads kMonths[11] and gives
        // "20 Dec".
        line += birthDay->isLeapDay()
                    ? QByteArray("1 Mar --1")
                    : QByteArray::number(birthDay->day) + ' ' + kMonths[birthDay->month - 1];
        // Tests whether a value is set, not whether it is above zero: a warnDays of 0 still writes
        // " +0".
        if (m_settings.warnDays)
            line += " +" + QByteArray::number(*m_settings.warnDays);
        line += " MSG Birthday:";
        if (const QString name = fieldtext::OneLineText(FullName(r)); !name.isEmpty())
            line += ' ' + MessageText(name);
        // Added after the name has been escaped, because these brackets have to stay an
        // expression. With 1970, a reminder triggered in 2030 shows 60.
        if (const std::optional<int> year = PastBirthYear(r, m_settings.today))
            line += ", turns [year(trigdate())-" + QByteArray::number(*year) + ']';
        line += " %b\n";
        return line;
    }

private:
    ExportSettings m_settings;
};

} // namespace

std::unique_ptr<EntryWriter> MakeRemindWriter(const ExportSettings& settings)
{
    return std::make_unique<RemindWriter>(settings);
}

} // namespace natport
