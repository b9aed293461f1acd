/*
 * Gives the command-line help as one QString for the caller to print. The texts are raw literals
 * that Text turns into QString; HelpText joins the one for its topic to the options common to
 * every command, and the general help adds the exit statuses. ExportHelp takes its list of formats
 * from a table, while other names, limits and defaults are typed out and have to be changed along
 * with the code they describe. Nothing here keeps state between calls.
 */
#include "HelpText.h"

#include "formats/ExportFormats.h"

namespace natport {
namespace {

// Added to the help of each command and to the general one, so only options that every command
// takes belong here. A raw literal keeps its blanks and line breaks as typed and ends at the first
// closing parenthesis followed directly by a double quote, so that pair must not occur inside any
// of these texts.
const char16_t kCommon[] = uR"(Options for every command:
  --file PATH   the data file to use (default: Birthday.bdy in the current
                folder)
  -h, --help    show this help
)";

// Shown only in the general help. The numbers are typed out, so a changed or added exit status
// needs its line here too.
const char16_t kExitStatus[] = uR"(Exit status:
  0  done
  1  check found something wrong in the data file
  2  unknown command or option, or a bad option value
  3  a file that cannot be found, read, understood or written
  4  the editor (or another import) holds the data file: import refused
  5  the server refused, failed or could not be reached (publish, sync, import
     --from), or left some entries as they were
  6  import skipped cards or rows that could not be read (damaged), and
     imported the rest
  7  publish or sync left another client's change, or a conflict, for the
     user to settle (each is named)
)";

// Takes no length: fromUtf16 reads up to the terminating zero, which every literal has, and copies
// what it reads.
QString Text(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// Puts together the usage, one block for each entry of ExportFormats, then the options and notes.
// The blank line at the end parts it from kCommon, which HelpText adds.
QString ExportHelp()
{
    // Only this part goes through arg(), which puts the joined names in place of %1. The formats'
    // own help is appended afterwards, so a percent sign in it is printed as it stands.
    QString text = QStringLiteral("Usage: natport export --format FORMAT [-o FILE] [--alarm N] "
                                  "[--warn N]\n                      [--file PATH]\n\n"
                                  "Writes the entries in another tool's format, to standard output "
                                  "or FILE.\nFORMAT is one of %1.\n\n")
                       .arg(ExportFormatNames().join(QStringLiteral(", ")));
    // The width of the option column. It matches the 16 blanks typed before the continued lines in
    // the literals, so the two have to change together.
    constexpr qsizetype indent = 16;
    for (const ExportFormat& f : ExportFormats()) {
        QString first = QStringLiteral("  --format ") + QString::fromUtf16(f.name);
        const QStringList lines = QString::fromUtf16(f.help).split(u'\n');
        // The 2 is the smallest gap between name and help. With a name of three letters `first` is
        // 14 characters long, 14 + 2 fits in 16, and two blanks fill the column. With six letters
        // it is 17 long, so the help starts on the next line, already indented; padding alone
        // would leave no gap there.
        if (first.size() + 2 <= indent)
            first += QString(indent - first.size(), u' ');
        else
            first += u'\n' + QString(indent, u' ');
        // join() puts the line break and the indent only between lines, so the first line follows
        // `first` directly and a help of one line gets no further indent.
        text += first + lines.join(u'\n' + QString(indent, u' ')) + u'\n';
    }
    // The marks (ics) and (remind, birthdays) name formats by hand, so a format renamed in
    // ExportFormats has to be renamed here as well.
    text += Text(uR"(  -o, --output FILE
                write to FILE (replaced whole) instead of standard output;
                "-o -" is standard output
  --alarm N     (ics) a reminder alarm N days before each birthday, 0 to 366;
                0 is at the start of the day
  --warn N      (remind, birthdays) show each birthday from N days before,
                0 to 366

Control characters in names and telephone numbers (a tab, a line break) are
written as blanks, except in CSV, which keeps them as they are (a line break
inside quotes). A CSV text that begins with =, +, -, @, a tab or a CR is
written with an apostrophe before it, so that a spreadsheet shows it as text
and never runs it as a formula; import takes that apostrophe off. Entries whose day or month is no calendar day get no event,
card birthday or line; a line on standard error names each.

)");
    return text;
}

} // namespace

// Has no line break at its end, because RunNatport shows it through Console::message, which adds
// the prefix and the line break.
QString UsageHint()
{
    return QStringLiteral("Try \"natport --help\".");
}

// Returns the whole text with its final line break, ready for Console::write, which adds nothing
// of its own. Each command's case returns; Help and None leave the switch and share the general
// help at the end.
QString HelpText(Command topic)
{
    // With no default label, a compiler that warns of unhandled enumerators can point to a command
    // that has no text here. At run time such a command would get the general help.
    switch (topic) {
    case Command::List:
        // The blank line before the closing parenthesis parts the text from kCommon; the other
        // topics end the same way.
        return Text(uR"(Usage: natport list [--csv] [--file PATH]

Shows every entry of the data file: its number, first and last name, day,
month and year, home and business telephone and e-mail address, in columns.
A tab or a line break in a text is shown as a blank; --csv keeps it.

  --csv         the same as CSV (RFC 4180) with a header row, in UTF-8, as
                "natport export --format csv" writes it

)") + Text(kCommon);
    case Command::Upcoming:
        // The range 0 to 3660 and the default of 14 are plain text here and have to agree with the
        // code that reads --days.
        return Text(uR"(Usage: natport upcoming [--days N] [--from DATE] [--csv] [--file PATH]

Shows whose birthday falls today or in the next N days, soonest first: the day
("today", "tomorrow" or the date), the entry's number, the name, and in words
the age reached and when: "turns 47 in 3 days", "turns 47 today". When the
year of birth is not known (0, or outside 1000 to 9999) it says "birthday in 3
days"; on the day of birth itself, "born today".

A birthday on 29 February is shown on 28 February in years without a 29th.
Entries whose day or month is no calendar day (0, a fraction, 31 April) are
left out; "natport check" lists them.

  --days N      how many days after today to look at, 0 to 3660 (default 14)
  --from DATE   start on DATE (YYYY-MM-DD) instead of today, as if it were
                today
  --csv         the same as CSV (RFC 4180) with a header row: Date (YYYY-MM-DD),
                Number, FirstName, LastName, Age (empty when not known), Days
                (from today) and When (the words above)

)") + Text(kCommon);
    case Command::Export: return ExportHelp() + Text(kCommon);
    case Command::Import:
        // The formats are typed out twice, in the usage line and in a paragraph for each, so a new
        // import format needs both. The "ł" is not ASCII: in a char16_t literal it is one UTF-16
        // unit, which Text takes over unchanged, provided that the compiler reads this source in
        // the encoding it is saved in.
        return Text(uR"(Usage: natport import --format vcf|csv|ldif FILE [--encoding NAME]
                      [--columns MAP] [--keep-duplicates] [--file PATH]
       natport import --from URL [--user NAME] [--keep-duplicates] [--file PATH]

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
                them), or the CSV of Google Contacts, Thunderbird, Outlook
                (English, German or French) or a list with German column
                names (Vorname, Nachname, Geburtstag), known by their header
                rows. Commas, semicolons or tabs part the columns, whichever
                the header row uses; lines end in CR LF, LF or CR. Of the
                telephone columns, the home field takes a home number, else
                a mobile one, else one of no place; the business field takes
                a business number; fax and pager numbers neither. A header
                row that is not understood is answered with the --columns
                option that would read it.
  --format ldif the LDIF that Thunderbird and Evolution export: givenName and
                sn (or cn), birthyear, birthmonth and birthday (or birthDate),
                homePhone (else mobile) and telephoneNumber (the business
                number), the first mail. Mailing lists are passed over.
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

  --from URL    read the cards of a CardDAV address book instead of FILE;
                those with a birthday are imported as from a vCard file.
  --user NAME   the user name on that server (see "natport help publish"
                for the password)

)") + Text(kCommon);
    case Command::Check:
        // CheckCommand, in commands/CheckCommand.cpp, holds the same paragraph. A check added to
        // RunCheck has to be named in both.
        return Text(uR"(Usage: natport check [--file PATH]

Looks the data file over and reports its length, its number of records, stray
bytes after the last whole record, entries whose date is no calendar date
(a year of 0 means "not known" and is fine) or a date of birth after today,
entries with no name, and entries that are there twice (same name and
birthday). The exit status is 0 when nothing is wrong and 1 otherwise.

)") + Text(kCommon);
    case Command::Publish:
        // The import and sync topics send the reader here for the password, so the paragraph on
        // ~/.netrc, NATPORT_PASSWORD and the terminal has to stay in this text.
        return Text(uR"(Usage: natport publish URL [--user NAME] [--prune] [--file PATH]

Makes the calendar (CalDAV) or address book (CardDAV) at URL show the data
file, and says which of the two it found there. In a calendar each entry is
one yearly all-day event, in an address book one vCard with its birthday,
as "natport export" writes them.

New entries are created, changed ones updated, entries gone from the data
file deleted; a second publish with nothing changed sends no change at all.
The server holds the user's data too:
- natport changes or deletes only resources it knows it wrote from this data
  file; everything else in the collection is left as it is.
- A resource another client changed or deleted is left as the server has it
  and named: "natport sync" takes the change into the data file.
- Updating its own resource, natport replaces only its own properties (name,
  birthday, the home and work telephone, the first e-mail; an event's
  summary, dates and rule); what other clients added stays.
- A publish that would delete more than half of natport's resources, or all
  of them, deletes none; --prune deletes them.
- In an address book, an entry whose person already has a card there (same
  names, day and month, and year where both have one) gets no second card.
The data file is only read.

  --user NAME   the user name on the server
  --prune       delete even most or all of natport's resources

The password comes from ~/.netrc ("machine HOST login NAME password ..."),
else from the variable NATPORT_PASSWORD, else it is asked on the terminal
without echo; it is never given on the command line. A password is sent only
over https, or to this machine itself (localhost); certificates are checked
against the system's. What natport knows of the collection is kept in the
user's cache folder (korvane-birthdays/collection-*.state); without it,
natport compares the server's copies with the entries and sends nothing that
is already there.

Examples:
  natport publish https://cloud.example.org/remote.php/dav/calendars/ann/birthdays/ --user ann
  natport publish https://dav.example.org/ann/contacts/ --user ann

)") + Text(kCommon);
    case Command::Sync:
        // Tells only what sync adds to publishing and leaves the rest to the publish topic, so a
        // rule that holds for both is described there.
        return Text(uR"(Usage: natport sync URL [--user NAME] [--prefer local|server] [--prune]
                    [--file PATH]

Publishes as "natport publish" does, and in the same run takes the changes
other clients made to natport's own resources into the data file: a changed
name, birthday, telephone or e-mail updates the entry; a resource deleted on
the server deletes its entry when the entry is unchanged since the last sync.
Where both sides changed, nothing is overwritten on either side and each
conflict is named; --prefer settles them:
  --prefer local    the data file's entry wins (a deleted resource is made
                    again, a resource whose entry was deleted is deleted)
  --prefer server   the server's wins (an entry whose resource was deleted is
                    deleted, an entry deleted here comes back)
A sync that would delete more than half of the entries, or all of them,
because the server lost them deletes none; --prune deletes them.
The data file is written as import writes it (in one step, refused while the
editor holds it, before anything is sent), and only when something came in.

  --user NAME   the user name on the server (password: see "natport help publish")

)") + Text(kCommon);
    case Command::Help:
    case Command::None: break;
    }
    // The command list is typed out, so a new command needs a line here as well as a case above.
    // Only this text goes on after kCommon, which ends without a blank line; hence the extra line
    // break before kExitStatus.
    return Text(uR"(Usage: natport COMMAND [OPTIONS]

The birthdays of Korvane Birthdays on the command line, and in other tools'
formats.

Commands:
  list       every entry, in columns or as CSV
  upcoming   the birthdays of today and the next days
  export     the entries as iCalendar, vCard, CSV, remind or birthday lines
  import     add entries from vCard or CSV, or from an address book server
  publish    show the entries in a CalDAV calendar or CardDAV address book
  sync       publish, and take the server's changes into the data file
  check      look the data file over
  help CMD   the help of one command (also: natport CMD --help)

)") + Text(kCommon) +
           u'\n' + Text(kExitStatus);
}

} // namespace natport
