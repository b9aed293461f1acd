#pragma once

#include "BirthdayRecord.h"
#include "EntryUid.h"
#include "EntryWriter.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>

namespace natport {

// An iCalendar file (RFC 5545) with one all-day event each year for every
// entry whose day and month are a calendar day: SUMMARY "Birthday: First
// Last", UID from EntryUids, DTSTART on the birthday in the year of birth
// (in 2000 when the year is not known or after 3000), RRULE yearly. A 29 February birthday
// recurs on the last day of February (BYMONTH=2;BYMONTHDAY=-1): the 29th in
// leap years and the 28th in the others. `stamp` is the DTSTAMP of every
// event; `notes` gets a line for each entry left out.
QByteArray EntriesAsICalendar(const QList<BirthdayRecord>& records, const QDateTime& stamp,
                              QStringList& notes);

// The same file an event at a time; `expected` is about how many entries
// there are.
class ICalendarWriter final : public EntryWriter
{
public:
    ICalendarWriter(const QDateTime& stamp, qint64 expected);
    int preparationPasses() const override { return EntryUidCounter::Passes; }
    void prepare(int pass, const BirthdayRecord& record) override { m_uids.prepare(pass, record); }
    QByteArray begin() override;
    QByteArray entry(qint32 number, const BirthdayRecord& record, QStringList& notes) override;
    QByteArray end() override;

private:
    QDateTime m_stamp;
    EntryUidCounter m_uids;
};

// The year the events start in when the year of birth is not known: a leap
// year, so that 29 February starts on its own day.
constexpr int UnknownYearStart = 2000;
// The last year the iCalendar library writes dates for.
constexpr int LatestStartYear = 3000;

} // namespace natport
