// The data file's records: any bytes, read as records, written back as they
// were; their dates judged; every export format writing them; the CSV and
// vCard exports read back by natport's own import.

#include "FuzzCheck.h"
#include "FuzzTarget.h"
#include "ImportChecks.h"

#include "BirthdayRecord.h"
#include "FieldText.h"
#include "formats/EntryWriter.h"
#include "formats/ExportFormats.h"
#include "formats/ExportSettings.h"
#include "formats/ImportFormats.h"
#include "text/BirthdayDates.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

namespace {

// The calls whose results are dropped check nothing beyond returning: they put the raw field
// values of any record through the date and text helpers.
void JudgeDates(const BirthdayRecord& r)
{
    // The year is left out of this check. 2000 is a leap year, so 29 February passes while 30
    // February would not.
    if (const auto day = natport::CalendarBirthDay(r))
        FUZZ_CHECK(QDate(2000, day->month, day->day).isValid());
    if (const auto year = natport::KnownBirthYear(r))
        FUZZ_CHECK(*year >= 1000 && *year <= 9999);
    const natport::DateFault fault = natport::FaultOfDate(r);
    // The two functions must agree in both directions: the fault is NotCalendarDay exactly when
    // CalendarBirthDay() gives nothing.
    FUZZ_CHECK((fault == natport::DateFault::NotCalendarDay) == !natport::CalendarBirthDay(r));
    natport::BornAfter(r, QDate(2026, 12, 20));
    fieldtext::NumberText(r.Day);
    fieldtext::NumberText(r.Month);
    fieldtext::NumberText(r.Year);
    fieldtext::TrimmedField(r.FirstName);
    fieldtext::OneLineText(r.LastName);
}

// Takes a writer through its whole course: each preparation pass over all records, then begin(),
// the entries and end(). The dates in the settings are fixed, so the output does not hang on the
// day of the run and a failing input can be replayed.
QByteArray Exported(const natport::ExportFormat& format, const QList<BirthdayRecord>& records)
{
    natport::ExportSettings settings;
    settings.today = QDate(2026, 12, 20);
    settings.stamp = QDateTime(settings.today, QTime(12, 0), QTimeZone::utc());
    settings.entries = records.size();
    if (format.takesAlarm)
        settings.alarmDays = 3;
    if (format.takesWarn)
        settings.warnDays = 7;
    const auto writer = format.make(settings);
    for (int pass = 0; pass < writer->preparationPasses(); ++pass) {
        for (const BirthdayRecord& r : records)
            writer->prepare(pass, r);
    }
    QStringList notes;
    QByteArray out = writer->begin();
    // Entries are numbered from 1, so the record at index 0 is passed as number 1.
    for (qsizetype i = 0; i < records.size(); ++i)
        out += writer->entry(static_cast<qint32>(i + 1), records[i], notes);
    return out + writer->end();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView all(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QList<BirthdayRecord> records;
    // The last piece may be shorter than a record: with RecordLength + 1 bytes the second round
    // takes a single byte. decode() gets that short piece, and its encoding is compared with the
    // full length that CompleteRecordBytes() makes of it.
    for (qsizetype at = 0; at < all.size(); at += RecordLength) {
        const QByteArrayView bytes = all.sliced(at, qMin<qsizetype>(RecordLength, all.size() - at));
        char complete[RecordLength];
        CompleteRecordBytes(bytes, complete);
        const BirthdayRecord r = BirthdayRecord::decode(bytes);
        // Whatever another writer left in the file is written back unchanged.
        FUZZ_CHECK(r.encode() == QByteArrayView(complete, RecordLength));
        JudgeDates(r);
        records.append(r);
    }

    // Every format has to write the records, even with none at all, but only the three named below
    // are read back.
    for (const natport::ExportFormat& format : natport::ExportFormats()) {
        const QByteArray text = Exported(format, records);
        const QString name = QString::fromUtf16(format.name);
        if (name != u"csv" && name != u"vcf" && name != u"vcf4")
            continue;
        // What natport writes, natport reads.
        natport::ImportReading reading;
        QString error;
        // Both vCard exports go through the one "vcf" import.
        const QString importName = name == u"csv" ? name : QStringLiteral("vcf");
        FUZZ_CHECK(natport::ReadImport(importName, text, {}, reading, error));
        // No CSV row may vanish: each record comes back as an entry or is counted as skipped. For
        // the vCard exports the numbers are not compared.
        if (name == u"csv")
            FUZZ_CHECK(reading.entries.size() + reading.skipped == records.size());
        CheckImported(reading);
    }
    return 0;
}
