#pragma once

#include "BirthdayRecord.h"
#include "formats/EntryUid.h"
#include "formats/EntryWriter.h"
#include "formats/ExportSettings.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

namespace natport {

class CalendarEventText;

// iCalendar (RFC 5545): one all-day event each year for every entry whose day
// and month are a calendar day: SUMMARY "Birthday: First Last" (on one line),
// UID from EntryUids, DTSTART on the birthday in the year of birth, RRULE
// yearly. The events start in 2000 when the year is not known, and in the
// current year when the year of birth is in the future (a rule starting then
// still occurs every year from now on). A 29 February birthday recurs on the
// last day of February (BYMONTH=2;BYMONTHDAY=-1): the 29th in leap years and
// the 28th in the others. DTSTAMP is the moment of the export. With
// `alarmDays` each event has a VALARM (DISPLAY) that many days before it,
// with `alarmUid` under its own UID.
// The text is written directly, line by line, as the calendar library that
// reads it back would serialise the same event.
class ICalendarWriter final : public EntryWriter
{
public:
    explicit ICalendarWriter(const ExportSettings& settings);
    ~ICalendarWriter() override;
    ICalendarWriter(ICalendarWriter&&) noexcept;
    int preparationPasses() const override { return EntryUidCounter::Passes; }
    void prepare(int pass, const BirthdayRecord& record) override { m_uids.prepare(pass, record); }
    void prepare(int pass, QByteArrayView record) override { m_uids.prepare(pass, record); }
    QByteArray begin() override;
    QByteArray entry(qint32 number, const BirthdayRecord& record, QStringList& notes) override;
    QByteArray end() override;

private:
    std::unique_ptr<CalendarEventText> m_text;
    EntryUidCounter m_uids;
};

// The VCALENDAR of one entry's event, as a calendar server stores it, under
// the UID given; nothing when its day and month are no calendar day (`notes`
// then says so).
std::optional<QByteArray> EntryAsCalendarObject(qint32 number, const BirthdayRecord& record,
                                                const QString& uid, const ExportSettings& settings,
                                                QStringList& notes);

// The UID of the alarm natport gives the event with UID `eventUid`.
QByteArray AlarmUidFor(QByteArrayView eventUid);

// The year the events start in when the year of birth is not known: a leap
// year, so that 29 February starts on its own day.
constexpr int UnknownYearStart = 2000;

} // namespace natport
