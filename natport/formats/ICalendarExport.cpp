#include "ICalendarExport.h"

#include "BirthdayDates.h"
#include "EntryUid.h"
#include "TextForm.h"

#include <libical/ical.h>

#include <memory>

namespace natport {
namespace {

struct ComponentFree
{
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

icaltimetype DateValue(QDate date)
{
    icaltimetype t = icaltime_null_date();
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    return t;
}

QByteArray Utf8(const QString& text)
{
    return text.toUtf8();
}

QByteArray AsText(icalcomponent* component)
{
    char* text = icalcomponent_as_ical_string_r(component);
    const QByteArray out(text);
    icalmemory_free_buffer(text);
    return out;
}

const QByteArray CalendarEnd = QByteArrayLiteral("END:VCALENDAR\r\n");

} // namespace

ICalendarWriter::ICalendarWriter(const QDateTime& stamp, qint64 expected)
    : m_stamp(stamp), m_uids(expected)
{
}

// The calendar's own lines: the library's text of a calendar without events,
// up to its last line.
QByteArray ICalendarWriter::begin()
{
    Component calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(
        calendar.get(),
        icalproperty_new_prodid(Utf8(QStringLiteral("-//Korvane//Korvane Birthdays natport %1//EN")
                                         .arg(QStringLiteral(KB_VERSION_TEXT)))
                                    .constData()));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
    QByteArray text = AsText(calendar.get());
    if (text.endsWith(CalendarEnd))
        text.chop(CalendarEnd.size());
    return text;
}

QByteArray ICalendarWriter::end()
{
    return CalendarEnd;
}

QByteArray ICalendarWriter::entry(qint32 number, const BirthdayRecord& r, QStringList& notes)
{
    const QString uid = m_uids.uid(r);
    const std::optional<BirthDay> birthDay = CalendarBirthDay(r);
    if (!birthDay) {
        const QString name = FullName(r);
        notes.append(QStringLiteral("entry %1%2: day %3, month %4 is no calendar day; it has "
                                    "no event")
                         .arg(number)
                         .arg(name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(name))
                         .arg(PlainNumber(r.Day), PlainNumber(r.Month)));
        return {};
    }
    // The library writes no date after the year 3000; so late a year of
    // birth cannot be right anyway, and the events start as for a year
    // not known.
    int year = KnownBirthYear(r).value_or(UnknownYearStart);
    if (year > LatestStartYear)
        year = UnknownYearStart;
    // For 29 February in a year without one this is the 28th: the last
    // day of February, the first day the rule below gives.
    const QDate start = BirthdayIn(year, *birthDay);

    const icaltimetype stampValue = icaltime_from_timet_with_zone(
        static_cast<time_t>(m_stamp.toSecsSinceEpoch()), 0, icaltimezone_get_utc_timezone());
    Component event(icalcomponent_new(ICAL_VEVENT_COMPONENT));
    icalcomponent_add_property(event.get(), icalproperty_new_uid(Utf8(uid).constData()));
    icalcomponent_add_property(event.get(), icalproperty_new_dtstamp(stampValue));
    icalcomponent_add_property(event.get(), icalproperty_new_dtstart(DateValue(start)));
    icalcomponent_add_property(event.get(), icalproperty_new_dtend(DateValue(start.addDays(1))));

    icalrecurrencetype rule;
    icalrecurrencetype_clear(&rule);
    rule.freq = ICAL_YEARLY_RECURRENCE;
    if (birthDay->isLeapDay()) {
        rule.by_month[0] = 2;
        rule.by_month[1] = ICAL_RECURRENCE_ARRAY_MAX;
        rule.by_month_day[0] = -1;
        rule.by_month_day[1] = ICAL_RECURRENCE_ARRAY_MAX;
    }
    icalcomponent_add_property(event.get(), icalproperty_new_rrule(rule));
    icalcomponent_add_property(
        event.get(), icalproperty_new_summary(
                         Utf8(QStringLiteral("Birthday: %1").arg(FullName(r))).constData()));
    icalcomponent_add_property(event.get(), icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
    return AsText(event.get());
}

QByteArray EntriesAsICalendar(const QList<BirthdayRecord>& records, const QDateTime& stamp,
                              QStringList& notes)
{
    ICalendarWriter writer(stamp, records.size());
    return WriteEntries(writer, records, notes);
}

} // namespace natport
