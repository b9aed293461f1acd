/*
 * Holds the table of export formats, each row pairing a name and help text with a function that
 * makes its writer. A caller looks a row up by name and calls its make function with the settings;
 * the flags tell which reminder options the format takes. The table is constant and static, so the
 * spans and pointers handed out stay valid while the program runs.
 */
#include "formats/ExportFormats.h"

#include "formats/BirthdaysExport.h"
#include "formats/CsvEntries.h"
#include "formats/ICalendarExport.h"
#include "formats/RemindExport.h"
#include "formats/VCardExport.h"

#include <array>

namespace natport {
namespace {

std::unique_ptr<EntryWriter> MakeICalendarWriter(const ExportSettings& settings)
{
    return std::make_unique<ICalendarWriter>(settings);
}

// Both vCard writers get only the expected number of entries, not the time or the reminder
// settings.
std::unique_ptr<EntryWriter> MakeVCard3Writer(const ExportSettings& settings)
{
    return std::make_unique<VCardWriter>(VCardVersion::V3, settings.entries);
}

std::unique_ptr<EntryWriter> MakeVCard4Writer(const ExportSettings& settings)
{
    return std::make_unique<VCardWriter>(VCardVersion::V4, settings.entries);
}

std::unique_ptr<EntryWriter> MakeCsvWriter(const ExportSettings&)
{
    return std::make_unique<CsvWriter>();
}

// The row count is part of the type: a new row needs it raised, and a count too high would leave a
// last row of null pointers. The two flags are takesAlarm, then takesWarn.
const std::array<ExportFormat, 6> kFormats = {{
    {u"ics", uR"(an iCalendar file: one all-day event each year per entry,
"Birthday: First Last". A 29 February birthday recurs on the
last day of February: the 29th in leap years, the 28th in the
others. Each event keeps its UID from one export to the next
while the entry's name, day and month stay the same, so a
calendar that imports the file again updates its events. A
year of birth in the future starts the events this year.)",
     MakeICalendarWriter, true, false},
    {u"vcf", uR"(one vCard 3.0 per entry with UID (kept from one export to
the next like the events'), N, FN, BDAY, TEL (HOME, WORK) and
EMAIL; BDAY is YYYY-MM-DD, or --MM-DD when the year is not
known (0, or outside 1000 to 9999); a 29 February without a
year is written as text, which address books keep.)",
     MakeVCard3Writer, false, false},
    {u"vcf4", uR"(the same as vCard 4.0: BDAY is YYYYMMDD or --MMDD.)", MakeVCard4Writer, false,
     false},
    {u"csv", uR"(CSV (RFC 4180) with a header row, as "natport list --csv".)", MakeCsvWriter, false,
     false},
    {u"remind", uR"(REM lines for remind: "Birthday: Ann Lee, turns 56 today",
the age when the year of birth is known.)",
     MakeRemindWriter, false, true},
    {u"birthdays", uR"(the lines of a ~/.birthdays file for birthday(1):
"Ann Lee=20/12/1970".)",
     MakeBirthdaysWriter, false, true},
}};

} // namespace

std::span<const ExportFormat> ExportFormats()
{
    return kFormats;
}

const ExportFormat* FindExportFormat(const QString& name)
{
    // The match is exact, so "ICS" finds nothing and gives nullptr.
    for (const ExportFormat& f : kFormats) {
        if (name == QStringView(f.name))
            return &f;
    }
    return nullptr;
}

QStringList ExportFormatNames()
{
    QStringList names;
    for (const ExportFormat& f : kFormats)
        names.append(QString::fromUtf16(f.name));
    return names;
}

} // namespace natport
