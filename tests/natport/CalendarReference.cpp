/*
 * Builds one entry's birthday calendar as a tree of libical components and lets the library turn
 * it into text. LibraryCalendarObject first drops entries without a name or a calendar day, then
 * fills a yearly event, with an alarm if the settings hold one, and passes it to Calendar, which
 * wraps and serialises it. An impossible day or a shifted start year is told in the caller's
 * notes. Properties come out in the order they are added, so moving a call changes the text.
 */
#include "CalendarReference.h"

#include "FieldText.h"

#include "formats/ICalendarExport.h"
#include "text/BirthdayDates.h"
#include "text/EntryLabel.h"
#include "text/TextForm.h"

#include <libical/ical.h>

#include <memory>

using namespace natport;

namespace {

struct ComponentFree
{
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

icaltimetype DateValue(QDate date)
{
    // The null date has is_date set, so the value is written as a bare date such as 19800307,
    // without a time.
    icaltimetype t = icaltime_null_date();
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    return t;
}

QByteArray Text(icalcomponent* component)
{
    // The _r call hands over a buffer that the caller must free; the QByteArray copies it first.
    char* text = icalcomponent_as_ical_string_r(component);
    const QByteArray out(text);
    icalmemory_free_buffer(text);
    return out;
}

// Takes over `event`: once added it belongs to the calendar and is freed with it on return, so the
// caller must not touch it afterwards.
QByteArray Calendar(icalcomponent* event)
{
    Component calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(
        calendar.get(), icalproperty_new_prodid(QStringLiteral("-//Korvane//Korvane Birthdays "
                                                               "natport %1//EN")
                                                    .arg(QStringLiteral(KB_VERSION_TEXT))
                                                    .toUtf8()
                                                    .constData()));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
    icalcomponent_add_component(calendar.get(), event);
    return Text(calendar.get());
}

int StartYear(qint32 number, const BirthdayRecord& r, const ExportSettings& settings,
              QStringList& notes)
{
    const std::optional<int> known = KnownBirthYear(r);
    if (!known)
        return UnknownYearStart;
    const int thisYear = settings.today.year();
    // With today in 2024, a birth year of 2030 gives 2024 and a note, while 2024 itself or 1980 is
    // kept.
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

std::optional<QByteArray> LibraryCalendarObject(qint32 number, const BirthdayRecord& r,
                                                const QString& uid, const ExportSettings& settings,
                                                QStringList& notes)
{
    if (IsLeftOutForNoName(number, r, notes))
        return std::nullopt;
    const std::optional<BirthDay> birthDay = CalendarBirthDay(r);
    if (!birthDay) {
        notes.append(QStringLiteral("%1: day %2, month %3 is no calendar day; it has no event")
                         .arg(EntryNoteLabel(number, r), PlainNumber(r.Day), PlainNumber(r.Month)));
        return std::nullopt;
    }
    const QDate start = BirthdayIn(StartYear(number, r, settings, notes), *birthDay);
    const QByteArray summary =
        QStringLiteral("Birthday: %1").arg(fieldtext::OneLineText(FullName(r))).toUtf8();

    // A raw pointer with no owner until Calendar takes it: a return put in between would leak it.
    icalcomponent* e = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    icalcomponent_add_property(e, icalproperty_new_uid(uid.toUtf8().constData()));
    icalcomponent_add_property(e, icalproperty_new_dtstamp(icaltime_from_timet_with_zone(
                                      static_cast<time_t>(settings.stamp.toSecsSinceEpoch()), 0,
                                      icaltimezone_get_utc_timezone())));
    icalcomponent_add_property(e, icalproperty_new_dtstart(DateValue(start)));
    // DTEND is the first day after the event: one on 7 March ends on 8 March.
    icalcomponent_add_property(e, icalproperty_new_dtend(DateValue(start.addDays(1))));
    icalrecurrencetype rule;
    icalrecurrencetype_clear(&rule);
    rule.freq = ICAL_YEARLY_RECURRENCE;
    // Day -1 of month 2 is the last of February, 28 in 2023 and 29 in 2024, so the event comes
    // every year. ICAL_RECURRENCE_ARRAY_MAX ends each list.
    if (birthDay->isLeapDay()) {
        rule.by_month[0] = 2;
        rule.by_month[1] = ICAL_RECURRENCE_ARRAY_MAX;
        rule.by_month_day[0] = -1;
        rule.by_month_day[1] = ICAL_RECURRENCE_ARRAY_MAX;
    }
    icalcomponent_add_property(e, icalproperty_new_rrule(rule));
    icalcomponent_add_property(e, icalproperty_new_summary(summary.constData()));
    icalcomponent_add_property(e, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
    if (settings.alarmDays) {
        icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        icalcomponent_add_property(alarm, icalproperty_new_description(summary.constData()));
        icaltriggertype trigger;
        // A null time makes libical write the duration instead.
        trigger.time = icaltime_null_time();
        trigger.duration = icaldurationtype_null_duration();
        trigger.duration.days = static_cast<unsigned int>(*settings.alarmDays);
        // 3 days give -P3D, before the start; 0 gets no minus sign and falls on the start.
        trigger.duration.is_neg = *settings.alarmDays > 0 ? 1 : 0;
        icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
        icalcomponent_add_component(e, alarm);
    }
    return Calendar(e);
}
