#include "HelpText.h"

namespace natport {
namespace {

const char16_t kCommon[] = uR"(Options for every command:
  --file PATH   the data file to use (default: Birthday.bdy in the current
                folder)
  -h, --help    show this help
)";

const char16_t kExitStatus[] = uR"(Exit status:
  0  done
  1  check found something wrong in the data file
  2  unknown command or option, or a bad option value
  3  a file that cannot be found, read, understood or written
  4  the editor (or another import) holds the data file: import refused
)";

QString Text(const char16_t* text)
{
    return QString::fromUtf16(text);
}

} // namespace

QString UsageHint()
{
    return QStringLiteral("Try \"natport --help\".");
}

QString HelpText(Command topic)
{
    switch (topic) {
    case Command::List:
        return Text(uR"(Usage: natport list [--csv] [--file PATH]

Shows every entry of the data file: its number, first and last name, day,
month and year, home and business telephone and e-mail address, in columns.

  --csv         the same as CSV (RFC 4180) with a header row, in UTF-8, as
                "natport export --format csv" writes it

)") + Text(kCommon);
    case Command::Upcoming:
        return Text(uR"(Usage: natport upcoming [--days N] [--file PATH]

Shows whose birthday falls today or in the next N days, soonest first: the day
("today", "tomorrow" or the date), the entry's number, the name, and the age
reached that day when the year of birth is known (from 1000 to 9999).

A birthday on 29 February is shown on 28 February in years without a 29th.
Entries whose day or month is no calendar day (0, a fraction, 31 April) are
left out; "natport check" lists them.

  --days N      how many days after today to look at, 0 to 3660 (default 14)

)") + Text(kCommon);
    case Command::Export:
        return Text(uR"(Usage: natport export --format ics|vcf|csv [-o FILE] [--file PATH]

Writes the entries in another tool's format, to standard output or FILE.

  --format ics  an iCalendar file: one all-day event each year per entry,
                "Birthday: First Last". A 29 February birthday recurs on the
                last day of February: the 29th in leap years, the 28th in the
                others. Each event keeps its UID from one export to the next
                while the entry's name, day and month stay the same, so a
                calendar that imports the file again updates its events.
  --format vcf  one vCard 3.0 per entry with N, FN, BDAY, TEL (HOME, WORK) and
                EMAIL; BDAY is YYYY-MM-DD, or --MMDD when the year is not
                known (0, or outside 1000 to 9999).
  --format csv  CSV (RFC 4180) with a header row, as "natport list --csv".
  -o, --output FILE
                write to FILE (replaced whole) instead of standard output

Entries whose day or month is no calendar day get no event and no BDAY; a line
on standard error names each.

)") + Text(kCommon);
    case Command::Import:
        return Text(uR"(Usage: natport import --format vcf|csv FILE [--encoding NAME]
                      [--columns MAP] [--keep-duplicates] [--file PATH]

Adds the entries read from FILE ("-" for standard input) at the end of the
data file, which is created when it is missing.

  --format vcf  vCard 2.1, 3.0 or 4.0: the name from N (or FN), the birthday
                from BDAY, TEL of type HOME and WORK, the first EMAIL. Values
                in quoted-printable (soft line breaks too) and in the
                CHARSET they name (UTF-8, Windows-1252, ISO-8859-1) are read.
                --MMDD, --MM-DD and a year named in X-APPLE-OMIT-YEAR mean
                the year is not known.
  --format csv  CSV with a header row: natport's own columns FirstName,
                LastName, Day, Month and optionally Year, HomePhone,
                BusinessPhone, Email (as "natport export --format csv" writes
                them), or the CSV of Google Contacts or of Outlook, known by
                their header rows. Commas, semicolons or tabs part the
                columns, whichever the header row uses.
  --columns MAP which column holds what, for any other header row:
                FIELD=Header pairs parted by commas, FIELD one of FirstName,
                LastName, Day, Month, Year, Birthday (a whole date: YYYY-MM-DD,
                --MM-DD, D.M.YYYY, D/M/YYYY or M/D/YYYY), HomePhone,
                BusinessPhone, Email. Example:
                --columns "FirstName=Vorname,LastName=Name,Birthday=Geburtstag"
  --encoding NAME
                the character set of FILE: UTF-8, Windows-1252 or
                ISO-8859-1. Without it, a file that is not UTF-8 is read as
                Windows-1252 (the data file's own), with a line saying so.
  --keep-duplicates
                import an entry even when the data file, or FILE before it,
                already holds one with the same names and birthday (without
                it such entries are left out, with one line counting them)

Text longer than its field is cut to the field's width, with a line on
standard error for each cut. A character the data file cannot store is stored
as its nearest form where it has one ("ł" as "l"), else as "?", with a line
for each text that changed. An entry without a name, or without a birthday
that names a day of the calendar (and a year from 1000 to 9999 when it has
one), is skipped, with a line saying which and why. Nothing is written unless
the whole of FILE could be read: the new content is written beside the data
file and then takes its place in one step. While the editor (Natdesk) has the
data file open, import refuses and changes nothing.

)") + Text(kCommon);
    case Command::Check:
        return Text(uR"(Usage: natport check [--file PATH]

Looks the data file over and reports its length, its number of records, stray
bytes after the last whole record, entries whose date is no calendar date
(a year of 0 means "not known" and is fine), entries with no name, and entries
that are there twice (same name and birthday). The exit status is 0 when
nothing is wrong and 1 otherwise.

)") + Text(kCommon);
    case Command::Help:
    case Command::None: break;
    }
    return Text(uR"(Usage: natport COMMAND [OPTIONS]

The birthdays of Korvane Birthdays on the command line, and in other tools'
formats.

Commands:
  list       every entry, in columns or as CSV
  upcoming   the birthdays of today and the next days
  export     the entries as iCalendar, vCard or CSV
  import     add entries from vCard or CSV
  check      look the data file over
  help CMD   the help of one command (also: natport CMD --help)

)") + Text(kCommon) +
           u'\n' + Text(kExitStatus);
}

} // namespace natport
