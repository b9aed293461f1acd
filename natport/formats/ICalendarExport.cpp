#include "formats/ICalendarExport.h"

#include "FieldText.h"

#include "formats/EntryUid.h"
#include "formats/TextValues.h"
#include "text/BirthdayDates.h"
#include "text/EntryLabel.h"
#include "text/TextForm.h"

#include <QTimeZone>

#include <algorithm>

namespace natport {
namespace {

// One content line "NAME:value" ended by CR LF, folded as the calendar
// library that the tests read the output with folds it. The line is taken
// with its CR LF: while 75 octets or more of it are left, a piece is cut
// after the last ";", ":" or blank among its first 74 octets (the first one
// not counted), else before the last character that starts within its first
// 75; each piece after the first starts a continuation line with one blank.
// So a line that ends in a blank just before the cut gets an empty
// continuation line, as the library writes it. Where the library would cut
// between the CR and the LF (a bare CR, then a lone LF on a line of its
// own), the line ends whole instead.
void AppendLine(QByteArray& out, QByteArrayView line)
{
    constexpr qsizetype limit = 75;
    if (line.size() + 2 < limit) {
        out += line;
        out += "\r\n";
        return;
    }
    QByteArray whole;
    whole.reserve(line.size() + 2);
    whole += line;
    whole += "\r\n";
    const char* start = whole.constData();
    qsizetype left = whole.size();
    bool first = true;
    while (left > 0) {
        qsizetype next = left;
        if (left >= limit) {
            next = 0;
            for (qsizetype at = limit - 2; at > 0 && next == 0; --at) {
                if (start[at] == ';' || start[at] == ':' || start[at] == ' ')
                    next = at + 1;
            }
            for (qsizetype at = limit - 1; at > 0 && next == 0; --at) {
                const auto octet = static_cast<unsigned char>(start[at]);
                if ((octet & 0x80) == 0 || (octet & 0xC0) == 0xC0)
                    next = at;
            }
            if (next == 0)
                next = limit - 1;
            if (next == left - 1) // between the CR and the LF
                next = left;
        }
        if (!first)
            out += "\r\n ";
        out.append(start, next);
        start += next;
        left -= next;
        first = false;
    }
}

// A TEXT value: backslash, semicolon and comma escaped, a line feed as \n.
void AppendEscaped(QByteArray& out, QByteArrayView text)
{
    // Most texts (our UIDs) have nothing to escape, and go in whole.
    if (std::none_of(text.begin(), text.end(), [](char c) {
            return c == '\\' || c == ',' || c == ';' || c == '\r' || c == '\n';
        })) {
        out += text;
        return;
    }
    for (const char c : text) {
        if (c == '\\' || c == ';' || c == ',') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
}

void AppendTextLine(QByteArray& out, QByteArrayView name, QByteArrayView text)
{
    QByteArray line;
    line.reserve(name.size() + 1 + text.size() + 16);
    line += name;
    line += ':';
    AppendEscaped(line, text);
    AppendLine(out, line);
}

// "NAME:" and a value escaped already, in `line` (its room kept).
void AppendEscapedLine(QByteArray& out, QByteArray& line, QByteArrayView name,
                       QByteArrayView escaped)
{
    line.resize(0);
    line += name;
    line += ':';
    line += escaped;
    AppendLine(out, line);
}

void AppendDigits(QByteArray& out, int value, int width)
{
    char digits[12];
    int n = 0;
    unsigned int v = static_cast<unsigned int>(value < 0 ? -value : value);
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0 && n < 11);
    if (value < 0)
        out += '-';
    for (int i = n; i < width; ++i)
        out += '0';
    while (n > 0)
        out += digits[--n];
}

QByteArray DateLine(QByteArrayView name, QDate date)
{
    QByteArray line(name.data(), name.size());
    line += ";VALUE=DATE:";
    AppendDigits(line, date.year(), 4);
    AppendDigits(line, date.month(), 2);
    AppendDigits(line, date.day(), 2);
    return line;
}

// BEGIN:VCALENDAR with the calendar's own properties.
QByteArray CalendarHead()
{
    QByteArray head = "BEGIN:VCALENDAR\r\n";
    AppendTextLine(head, "VERSION", "2.0");
    AppendTextLine(head, "PRODID",
                   QStringLiteral("-//Korvane//Korvane Birthdays natport %1//EN")
                       .arg(QStringLiteral(KB_VERSION_TEXT))
                       .toUtf8());
    AppendTextLine(head, "CALSCALE", "GREGORIAN");
    return head;
}

constexpr char CalendarTail[] = "END:VCALENDAR\r\n";

// The year the events start in: see the header.
int StartYear(qint32 number, const BirthdayRecord& r, const ExportSettings& settings,
              QStringList& notes)
{
    const std::optional<int> known = KnownBirthYear(r);
    if (!known)
        return UnknownYearStart;
    const int thisYear = settings.today.year();
    // Only a later year is replaced: with today in 2024, a birth year of 2024 stays, and 2025
    // becomes 2024 with a note.
    if (*known > thisYear) {
        notes.append(QStringLiteral("%1: the year of birth %2 is in the future; its events "
                                    "start in %3")
                         .arg(EntryNoteLabel(number, r))
                         .arg(*known)
                         .arg(thisYear));
        return thisYear;
    }
    return *known;
}

} // namespace

// What every event of one export shares: its DTSTAMP and its alarm's trigger.
class CalendarEventText
{
public:
    explicit CalendarEventText(const ExportSettings& settings) : m_settings(settings)
    {
        const QDateTime stamp =
            QDateTime::fromSecsSinceEpoch(settings.stamp.toSecsSinceEpoch(), QTimeZone::utc());
        m_stamp = "DTSTAMP:";
        AppendDigits(m_stamp, stamp.date().year(), 4);
        AppendDigits(m_stamp, stamp.date().month(), 2);
        AppendDigits(m_stamp, stamp.date().day(), 2);
        m_stamp += 'T';
        AppendDigits(m_stamp, stamp.time().hour(), 2);
        AppendDigits(m_stamp, stamp.time().minute(), 2);
        AppendDigits(m_stamp, stamp.time().second(), 2);
        m_stamp += "Z\r\n";
        if (settings.alarmDays) {
            m_trigger = "TRIGGER:";
            if (*settings.alarmDays > 0) {
                m_trigger += "-P";
                AppendDigits(m_trigger, *settings.alarmDays, 1);
                m_trigger += "D\r\n";
            } else {
                m_trigger += "PT0S\r\n";
            }
        }
    }

    // The VEVENT of one entry, or nothing when its day and month are no
    // calendar day.
    QByteArray event(qint32 number, const BirthdayRecord& r, QByteArrayView uid,
                     QStringList& notes) const
    {
        if (IsLeftOutForNoName(number, r, notes))
            return {};
        const std::optional<BirthDay> birthDay = CalendarBirthDay(r);
        if (!birthDay) {
            notes.append(
                QStringLiteral("%1: day %2, month %3 is no calendar day; it has no event")
                    .arg(EntryNoteLabel(number, r), PlainNumber(r.Day), PlainNumber(r.Month)));
            return {};
        }
        // For 29 February in a year without one this is the 28th: the last
        // day of February, the first day the rule below gives.
        const QDate start = BirthdayIn(StartYear(number, r, m_settings, notes), *birthDay);
        // "Birthday: " and FullName() on one line, escaped.
        QByteArray summary;
        summary.reserve(96);
        summary += "Birthday: ";
        const QStringView first = TrimmedView(r.FirstName);
        const QStringView last = TrimmedView(r.LastName);
        AppendOneLineValue(summary, first);
        if (!first.isEmpty() && !last.isEmpty())
            summary += ' ';
        AppendOneLineValue(summary, last);

        QByteArray out;
        out.reserve(320 + 2 * summary.size());
        QByteArray line;
        line.reserve(96 + summary.size());
        out += "BEGIN:VEVENT\r\n";
        line += "UID:";
        AppendEscaped(line, uid);
        AppendLine(out, line);
        out += m_stamp;
        AppendLine(out, DateLine("DTSTART", start));
        AppendLine(out, DateLine("DTEND", start.addDays(1)));
        out += birthDay->isLeapDay() ? "RRULE:FREQ=YEARLY;BYMONTHDAY=-1;BYMONTH=2\r\n"
                                     : "RRULE:FREQ=YEARLY\r\n";
        AppendEscapedLine(out, line, "SUMMARY", summary);
        out += "TRANSP:TRANSPARENT\r\n";
        if (!m_trigger.isEmpty()) {
            out += "BEGIN:VALARM\r\nACTION:DISPLAY\r\n";
            AppendEscapedLine(out, line, "DESCRIPTION", summary);
            out += m_trigger;
            if (m_settings.alarmUid) {
                line.resize(0);
                line += "UID:";
                AppendEscaped(line, AlarmUidFor(uid));
                AppendLine(out, line);
            }
            out += "END:VALARM\r\n";
        }
        out += "END:VEVENT\r\n";
        return out;
    }

private:
    ExportSettings m_settings;
    QByteArray m_stamp;
    QByteArray m_trigger;
};

QByteArray AlarmUidFor(QByteArrayView eventUid)
{
    return "alarm-" + eventUid.toByteArray();
}

ICalendarWriter::ICalendarWriter(const ExportSettings& settings)
    : m_text(std::make_unique<CalendarEventText>(settings)), m_uids(settings.entries)
{
}

ICalendarWriter::~ICalendarWriter() = default;
ICalendarWriter::ICalendarWriter(ICalendarWriter&&) noexcept = default;

QByteArray ICalendarWriter::begin()
{
    return CalendarHead();
}

QByteArray ICalendarWriter::entry(qint32 number, const BirthdayRecord& record, QStringList& notes)
{
    return m_text->event(number, record, m_uids.uidText(record), notes);
}

QByteArray ICalendarWriter::end()
{
    return CalendarTail;
}

std::optional<QByteArray> EntryAsCalendarObject(qint32 number, const BirthdayRecord& record,
                                                const QString& uid, const ExportSettings& settings,
                                                QStringList& notes)
{
    const QByteArray event = CalendarEventText(settings).event(number, record, uid.toUtf8(), notes);
    if (event.isEmpty())
        return std::nullopt;
    return CalendarHead() + event + CalendarTail;
}

} // namespace natport
