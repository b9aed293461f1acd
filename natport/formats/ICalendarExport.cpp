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

} // namespace

QByteArray EntriesAsICalendar(const QList<BirthdayRecord>& records, const QDateTime& stamp,
                              QStringList& notes)
{
    Component calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(
        calendar.get(),
        icalproperty_new_prodid(Utf8(QStringLiteral("-//Korvane//Korvane Birthdays natport %1//EN")
                                         .arg(QStringLiteral(KB_VERSION_TEXT)))
                                    .constData()));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));

    const icaltimetype stampValue = icaltime_from_timet_with_zone(
        static_cast<time_t>(stamp.toSecsSinceEpoch()), 0, icaltimezone_get_utc_timezone());
    const QStringList uids = EntryUids(records);

    for (qsizetype i = 0; i < records.size(); ++i) {
        const BirthdayRecord& r = records[i];
        const std::optional<BirthDay> birthDay = CalendarBirthDay(r);
        if (!birthDay) {
            const QString name = FullName(r);
            notes.append(QStringLiteral("entry %1%2: day %3, month %4 is no calendar day; it has "
                                        "no event")
                             .arg(i + 1)
                             .arg(name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(name))
                             .arg(PlainNumber(r.Day), PlainNumber(r.Month)));
            continue;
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

        icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_add_property(event, icalproperty_new_uid(Utf8(uids[i]).constData()));
        icalcomponent_add_property(event, icalproperty_new_dtstamp(stampValue));
        icalcomponent_add_property(event, icalproperty_new_dtstart(DateValue(start)));
        icalcomponent_add_property(event, icalproperty_new_dtend(DateValue(start.addDays(1))));

        icalrecurrencetype rule;
        icalrecurrencetype_clear(&rule);
        rule.freq = ICAL_YEARLY_RECURRENCE;
        if (birthDay->isLeapDay()) {
            rule.by_month[0] = 2;
            rule.by_month[1] = ICAL_RECURRENCE_ARRAY_MAX;
            rule.by_month_day[0] = -1;
            rule.by_month_day[1] = ICAL_RECURRENCE_ARRAY_MAX;
        }
        icalcomponent_add_property(event, icalproperty_new_rrule(rule));
        icalcomponent_add_property(
            event, icalproperty_new_summary(
                       Utf8(QStringLiteral("Birthday: %1").arg(FullName(r))).constData()));
        icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
        icalcomponent_add_component(calendar.get(), event);
    }

    char* text = icalcomponent_as_ical_string_r(calendar.get());
    const QByteArray out(text);
    icalmemory_free_buffer(text);
    return out;
}

} // namespace natport
