/*
 * Adds entries to the data file from a file, from standard input or from an address book on a
 * server. CheckImport turns the options into an Invocation and goes one of two ways, by whether
 * --from was given; the run function later takes the same way by whether the URL is empty, so it
 * relies on the check having passed. Each way refuses the options that belong only to the other
 * instead of ignoring them. For a file, the run takes the hold on the data file, opens the input
 * and hands it to RunImport, in that order.
 */
#include "commands/Commands.h"

#include "commands/CollectionCommand.h"
#include "commands/ImportRun.h"
#include "console/ExitStatus.h"
#include "formats/CsvLayouts.h"
#include "formats/ImportFormats.h"
#include "store/FileCallsReader.h"
#include "text/InputText.h"

#include <QFile>

namespace natport {
namespace {

// The input opened for reading, or nullptr after telling the user why not.
// An ordinary file is read through the file calls; a pipe or a device (a
// named pipe, /dev/stdin) as the stream it is.
QIODevice* OpenInput(const Invocation& invocation, Console& console, FileCallsReader& reader,
                     QFile& file)
{
    // Only the bare "-" means standard input; a file of that name can still be read as "./-".
    if (invocation.input == u"-") {
        if (!console.in())
            console.message(QStringLiteral("there is no standard input to read"));
        // This may be a null pointer, after the message above. The caller treats it like any other
        // input that could not be opened, so one test there covers all three kinds of input.
        return console.in();
    }
    bool ordinary = false;
    // When the question itself fails, for example because nothing has that name, the code goes on
    // to QFile below, whose open then either works or gives the reason to show. No message is
    // needed here.
    if (console.calls().isOrdinaryFile(invocation.input, ordinary) == FileError::None && ordinary) {
        // A true result means failure here, the reverse of QFile::open() further down: openFile()
        // hands back an error, not a success flag.
        if (reader.openFile(invocation.input)) {
            console.message(
                QStringLiteral("cannot read %1: %2").arg(invocation.input, reader.errorString()));
            return nullptr;
        }
        // The pointer leads to an object of the caller, as does &file below. Nothing is allocated
        // here and the caller must not delete what it gets; both objects have to live as long as
        // the device is read.
        return &reader;
    }
    file.setFileName(invocation.input);
    // Opened without QIODevice::Text, so the bytes arrive as they are: a CR LF stays two bytes,
    // and text in UTF-16 is not disturbed by a change of line ends.
    if (!file.open(QIODevice::ReadOnly)) {
        console.message(
            QStringLiteral("cannot read %1: %2").arg(invocation.input, file.errorString()));
        return nullptr;
    }
    return &file;
}

// import FILE: the hold first, so that nothing is opened while another
// program has the data file.
int RunImportFromFile(const Invocation& invocation, Console& console)
{
    // Declared before the input objects, so it is destroyed after them, and it stays in scope
    // until RunImport has returned. Moving it into a smaller block would end its life before the
    // import is done.
    DataFileHold hold(console.calls());
    // Every refusal ends with FileHeld, before the input is touched: with "-" nothing has been
    // taken from the pipe yet.
    if (!HoldForImport(hold, invocation, console))
        return FileHeld;
    // Both possible sources are made here, though at most one is opened, because the device
    // returned by OpenInput may be either of them and must still exist while RunImport reads. For
    // standard input neither is used.
    FileCallsReader inputFile(console.calls());
    QFile file;
    QIODevice* device = OpenInput(invocation, console, inputFile, file);
    if (!device)
        return FileFailure;
    // The name that goes along with the device; a bare "-" would tell a user little.
    const QString name =
        invocation.input == u"-" ? QStringLiteral("standard input") : invocation.input;
    return RunImport(invocation, console, {*device, name});
}

// import --from URL: the cards of an address book, read as vCards.
bool CheckImportFromServer(const GivenOptions& given, Invocation& inv, QString& error)
{
    // The option may be left out, but when it is given it must be exactly "vcf". An empty value
    // counts as given and is refused too, since has() looks at presence and not at the text.
    if (given.has(QStringLiteral("--format")) &&
        given.value(QStringLiteral("--format")) != u"vcf") {
        error = QStringLiteral("import --from reads vCards: --format vcf or none");
        return false;
    }
    // Filled in even when --format was not given, so an Invocation that passed either check has a
    // format.
    inv.format = QStringLiteral("vcf");
    inv.url = given.value(QStringLiteral("--from"));
    // These describe how to read a file and have no use for a server's cards. The message names
    // the first one given in the order of this list: with both --columns and --encoding on the
    // line, it is --encoding.
    for (const QString& option : {QStringLiteral("--encoding"), QStringLiteral("--columns"),
                                  QStringLiteral("--date-order")}) {
        if (given.has(option)) {
            error = QStringLiteral("option %1 does not go with import --from").arg(option);
            return false;
        }
    }
    // value() gives an empty text both for an option that is missing and for one given with
    // nothing. A missing user name is allowed, so it takes NotEmpty, which sees the given options,
    // to refuse the empty one. The checks stop at the first failure, because `error` holds a
    // single message.
    inv.user = given.value(QStringLiteral("--user"));
    if (!NotEmpty(given, QStringLiteral("--user"), QStringLiteral("a user name"), error) ||
        !CheckServerLogin(given, inv, error))
        return false;
    // The run function takes an empty URL to mean import from a file, so an empty one must not get
    // past this point. A URL of blanks alone is refused as well; trimming serves only the test,
    // and inv.url keeps the text as it was given.
    if (inv.url.trimmed().isEmpty()) {
        error = QStringLiteral("import --from needs the URL of a address book");
        return false;
    }
    return true;
}

// import FILE: the format and how to read it.
bool CheckImportFromFile(const GivenOptions& given, QStringList& words, Invocation& inv,
                         QString& error)
{
    // The counterpart of the list in CheckImportFromServer: options for a server login mean
    // nothing for a file. An option added for one way only needs to be refused in the other way's
    // check, or it would be accepted there without effect.
    for (const QString& option : {QStringLiteral("--user"), QStringLiteral("--save-password"),
                                  QStringLiteral("--ca-file")}) {
        if (given.has(option)) {
            error = QStringLiteral("option %1 goes with import --from URL").arg(option);
            return false;
        }
    }
    // This has to come before takeFirst(), which may not be called on an empty list.
    if (words.isEmpty()) {
        error = QStringLiteral("import needs the file to read");
        return false;
    }
    // Taking the name out of the list leaves only surplus words for NoWordsLeft. With "import
    // a.vcf b.vcf", a.vcf becomes the input and the error names b.vcf.
    inv.input = words.takeFirst();
    if (!NoWordsLeft(words, error))
        return false;
    const QStringList formats = ImportFormatNames();
    inv.format = given.value(QStringLiteral("--format"));
    // The format is never guessed from the file's name. A missing one has its own message listing
    // the choices, so that the next test does not have to complain about an empty name.
    if (inv.format.isEmpty()) {
        error = QStringLiteral("import needs --format %1").arg(formats.join(u'|'));
        return false;
    }
    // The comparison is exact, so "VCF" is refused. From here on inv.format is one of the known
    // names, which the tests for "csv" below build on.
    if (!formats.contains(inv.format)) {
        error = QStringLiteral("import --format takes %1, not \"%2\"")
                    .arg(formats.join(QStringLiteral(", ")), inv.format);
        return false;
    }
    if (given.has(QStringLiteral("--encoding"))) {
        // KnownEncoding answers an unknown name with an empty text. That is refused at once, so an
        // empty inv.encoding after this check can only mean that the option was not given. The
        // message quotes the text the user typed, because inv.encoding no longer holds it.
        inv.encoding = KnownEncoding(given.value(QStringLiteral("--encoding")));
        if (inv.encoding.isEmpty()) {
            error = QStringLiteral("--encoding takes the name of a character set, such as "
                                   "UTF-8, Windows-1252, ISO-8859-2 or KOI8-R; no converter "
                                   "knows \"%1\"")
                        .arg(given.value(QStringLiteral("--encoding")));
            return false;
        }
    }
    if (given.has(QStringLiteral("--columns"))) {
        // Tested before the map is parsed: with --format ldif and a faulty map, the user hears
        // that the option does not belong there, not what is wrong inside the map.
        if (inv.format != u"csv") {
            error = QStringLiteral("--columns goes with --format csv");
            return false;
        }
        // Fills inv.columns or, on failure, sets `error` itself, so nothing is added to its
        // message here.
        if (!ParseCsvColumnMap(given.value(QStringLiteral("--columns")), inv.columns, error))
            return false;
    }
    if (given.has(QStringLiteral("--date-order"))) {
        inv.dateOrder = given.value(QStringLiteral("--date-order"));
        if (inv.format != u"csv") {
            error = QStringLiteral("--date-order goes with --format csv");
            return false;
        }
        // Only these three spellings pass, in lower case. An empty value fails as well, which
        // keeps an empty inv.dateOrder free to mean that no order was given.
        if (inv.dateOrder != u"dmy" && inv.dateOrder != u"mdy" && inv.dateOrder != u"ymd") {
            error =
                QStringLiteral("--date-order takes dmy, mdy or ymd, not \"%1\"").arg(inv.dateOrder);
            return false;
        }
    }
    return true;
}

// The presence of --from, not its value, chooses the way. An empty --from therefore ends in the
// server check with a message about the URL, and does not fall back to asking for a file.
bool CheckImport(const GivenOptions& given, QStringList& words, Invocation& inv, QString& error)
{
    // A flag without a value, so being present is all that counts. It is read before the ways part
    // because it applies to both.
    inv.keepDuplicates = given.has(QStringLiteral("--keep-duplicates"));
    if (given.has(QStringLiteral("--from"))) {
        // The server way takes no words, so "import --from URL cards.vcf" is refused. NoWordsLeft
        // runs only when the options passed, and so cannot replace an earlier error.
        return CheckImportFromServer(given, inv, error) && NoWordsLeft(words, error);
    }
    return CheckImportFromFile(given, words, inv, error);
}

// --format: what each format's entries give.
OptionSpec FormatOption()
{
    // One option whose help holds a paragraph for each format, written by hand, whereas the
    // accepted names come from ImportFormatNames(); a new format needs its paragraph added here.
    // The raw string keeps every blank and line break, so its lines must not be indented along
    // with the code: the descriptions start at column 16, as in the other options' help.
    return OptionSpec{
        QStringLiteral("--format"),
        {},
        true,
        QString::fromUtf16(
            uR"(  --format vcf  vCard 2.1, 3.0 or 4.0: the name from N (or FN), the birthday
                from BDAY, the first EMAIL. The home field takes a TEL of type
                HOME, else one of type CELL (or an address book's "mobile"
                label), else one of no type; the business field takes one of
                type WORK; FAX and PAGER numbers neither. Values in
                quoted-printable (soft line breaks too) or base64
                (ENCODING=BASE64 or B) are decoded, then read in the CHARSET
                they or their card name (any set of --encoding), else as
                UTF-8. N's lists of names ("Anna,Maria") are joined by a
                blank. Where a name has no form in the data file, its
                reading is stored (X-PHONETIC-FIRST-NAME,
                X-PHONETIC-LAST-NAME, SORT-AS), with a line. An AGENT's card
                is passed over; a property longer than 1 MiB (a photo) is
                left out alone, with a line. A card begins at BEGIN:VCARD
                wherever a line holds it, so files joined without a line
                break between them are read card by card. --MMDD, --MM-DD
                and a year named in X-APPLE-OMIT-YEAR mean the year is not
                known.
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
                option that would read it: a field goes to a column only
                where the column's name says it (in English, German, French,
                Spanish, Italian, Dutch, Portuguese, Swedish, Norwegian or
                Polish) or its values do (dates, e-mail addresses,
                telephone numbers), never to a middle name, nickname or
                display name, a fax number or a place of birth; the lines
                after it say which of it is guessed and which columns it
                leaves unread. Where no column's name says anything, it is
                a template of every column, FIELD in place of each field
                for you to write.
  --format ldif the LDIF that Thunderbird and Evolution export: givenName and
                sn (or cn), birthyear, birthmonth and birthday (or birthDate),
                homePhone (else mobile) and telephoneNumber (the business
                number), the first mail. Mailing lists are passed over. A
                dn: line begins an entry, blank line before it or not.
)")};
}

// The options of import FILE, then those of import --from.
QList<OptionSpec> ImportOptionList()
{
    // The names must be spelled as in the checks above: has() gives false for a name it does not
    // know, so a misspelt option would be silently ignored. The --save-password and --ca-file that
    // those checks mention are not in this list but come with ServerLoginOptions() at the end.
    return QList<OptionSpec>{
               FormatOption(),
               {QStringLiteral("--columns"),
                {},
                true,
                QString::fromUtf16(
                    uR"(  --columns MAP which column holds what, for any other header row:
                FIELD=Header pairs parted by commas, FIELD one of FirstName,
                LastName, Day, Month, Year, Birthday (a whole date: YYYY-MM-DD,
                --MM-DD, D.M.YYYY, D/M/YYYY or M/D/YYYY), HomePhone,
                BusinessPhone, Email. Example:
                --columns "FirstName=Vorname,LastName=Name,Birthday=Geburtstag"
)")},
               {QStringLiteral("--date-order"),
                {},
                true,
                QString::fromUtf16(uR"(  --date-order dmy|mdy|ymd
                the order of day, month and year in the dates of a CSV
                file's Birthday column, such as "3/4/1970" (dmy: 3 April).
                Without it, a date that shows the order (a first or second
                number above 12) decides it for the whole column, else the
                order of the user's language, with a line saying so; dates
                with points are always day first, YYYY-MM-DD and YYYY/M/D
                always year first. With ymd a date that does not begin with
                its year is skipped.
)")},
               {QStringLiteral("--encoding"), {}, true, QString::fromUtf16(uR"(  --encoding NAME
                the character set of every value of FILE, whatever FILE says,
                for every format: any name ICU's converters know, such as
                UTF-8, Windows-1252 (cp1252), ISO-8859-1 to ISO-8859-15,
                windows-1250 to windows-1258, KOI8-R, KOI8-U, macintosh (Mac
                Roman), IBM850 and IBM437 (the CSV of MS-DOS), GB2312, GBK,
                GB18030, Big5, Shift_JIS, EUC-JP, ISO-2022-JP, EUC-KR,
                UTF-16LE, UTF-16BE, UTF-32. A file in UTF-16 or UTF-32 with a
                byte order mark is read by itself, without this option.
                Without it each value is read as UTF-8 unless its CHARSET
                says otherwise; a value that is not UTF-8 but plainly
                single-byte text is read as Windows-1252 (one line counts
                them), and one of damaged UTF-8 is left out, with a line
                naming it. A value whose bytes are no text in the set named
                for it (by CHARSET or --encoding) is left out, with its line,
                and the exit status is 6.
)")},
               {QStringLiteral("--keep-duplicates"),
                {},
                false,
                QString::fromUtf16(uR"(  --keep-duplicates
                import an entry even when the data file, or FILE before it,
                already holds one with the same names and birthday (without
                it such entries are left out, with one line counting them)
)")},
               {QStringLiteral("--from"),
                {},
                true,
                QString::fromUtf16(
                    uR"(  --from URL    read the cards of a CardDAV address book instead of FILE;
                those with a birthday are imported as from a vCard file.
)")},
               {QStringLiteral("--user"),
                {},
                true,
                QString::fromUtf16(
                    uR"(  --user NAME   the user name on that server (see "natport help publish"
                for the password)
)")},
           } +
           ServerLoginOptions();
}

} // namespace

const CommandSpec& ImportCommand(); // named in the registry
const CommandSpec& ImportCommand()
{
    // Built on the first call and kept until the program ends, which the registry needs because it
    // stores the address. The values are matched to CommandSpec's fields by position alone: name,
    // summary, usage, about, options, notes, check, run. Several neighbours are plain texts, so
    // swapping usage and about, for example, would still compile and only show in the help.
    static const CommandSpec command{
        QStringLiteral("import"),
        QStringLiteral("add entries from vCard, CSV or LDIF, or from an address book server"),
        QString::fromUtf16(uR"(Usage: natport import --format vcf|csv|ldif FILE [--encoding NAME]
                      [--columns MAP] [--date-order dmy|mdy|ymd]
                      [--keep-duplicates] [--file PATH]
       natport import --from URL [--user NAME] [--save-password] [--ca-file PATH]
                      [--keep-duplicates] [--file PATH]
)"),
        QString::fromUtf16(
            uR"(Adds the entries read from FILE ("-" for standard input) at the end of the
data file, which is created when it is missing.
)"),
        ImportOptionList(),
        QString::fromUtf16(
            uR"(A name longer than its field is cut to the field's width, with a line on
standard error for each cut. A telephone number is never cut: one too long is
written without its blanks, dashes, dots and brackets (and without the trunk
prefix (0) after a country code: +44 (0)20 7946 0958 is +442079460958), and
left out when it still does not fit; the invisible format characters that
phones put around a number (bidi marks, zero-width blanks) are no part of
it. An e-mail address too long is left out. Each number and address left out
has its line and is counted on the last. A character the data file cannot
store is stored in its Latin form ("Łukasz" as "Lukasz", "Щукин" as
"Shchukin", "王小明" as "Wang Xiao Ming"), "?" where there is none, with a
line for each text that changed; Natdesk stores typed text the same way. On
import, a sign as a person sees it that has no form there (an emoji with its
joiners and modifiers, a flag) is one "?", and left out where it stands alone
at the start or end of a name. An
entry without a name, or without a birthday that names a day of the calendar
(and a year from 1000 to 9999 when it has one), is skipped, with a line saying
which and why. A card or row that cannot be read at all (no END:VCARD, a line
that is no property) is skipped as damaged with its line, the rest is
imported, and the exit status is 6; a file in which nothing could be read is
refused. Nothing is written unless the whole of FILE could be read: the new
content is written beside the data file and then takes its place in one
step. While the editor (Natdesk) has the data file open, import refuses and
changes nothing. An import that would leave more than 32,767 entries in the
data file is refused. A line longer than 16 MiB ends the import there, and so
does an input longer than 1 GiB or of more than 1,000,000 entries; what a
line longer than 1 MiB holds is left out.
)"),
        CheckImport,
        [](const Invocation& invocation, Console& console) {
            // Of the two checks only the one for --from sets the URL, and it refuses a blank one,
            // so this test agrees with the way CheckImport took.
            return invocation.url.isEmpty() ? RunImportFromFile(invocation, console)
                                            : RunImportFromServer(invocation, console);
        },
    };
    return command;
}

} // namespace natport
