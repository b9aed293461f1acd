// Import of what other address books and spreadsheets write: vCard 2.1 with
// quoted-printable and character sets, files that are not UTF-8, the CSV
// layouts of Google Contacts and Outlook, other separators, birthdays without
// a year, dates that cannot be stored, duplicates, and characters that the
// data file has no place for. Each fixture is written here in the shape those
// programs give their files.

#include "NatportRun.h"
#include "RecordText.h"
#include "console/ExitStatus.h"
#include "formats/ImportFormats.h"
#include "text/BirthdayText.h"

#include <QStringDecoder>
#include <QtTest>

using namespace natport;

namespace {

// The bytes of a text in Windows-1252.
QByteArray Cp1252(const char* utf8)
{
    // Only the euro sign needs its own case. The other characters the fixtures pass in lie below
    // U+0100 and outside 0x80 to 0x9F, where a Windows-1252 byte equals the code point: ü is
    // U+00FC and becomes FC. A character such as Š (U+0160) would be cut silently to its low byte,
    // 60, so a new fixture with one needs a case beside the euro's.
    QByteArray out;
    for (const QChar c : QString::fromUtf8(utf8)) {
        if (c.unicode() == 0x20AC)
            out += '\x80';
        else
            out += static_cast<char>(c.unicode());
    }
    return out;
}

// What one run leaves behind, taken out of its folder so that a test can look at it afterwards. An
// empty list of records means either that no data file was written or that it holds none; a test
// that must tell the two apart needs a DataFolder of its own, as headerNotUnderstood() has.
struct Imported
{
    RunResult run;
    QList<BirthdayRecord> records;
};

// Each call works in a fresh DataFolder, so no row of a test sees the data file of another and
// every import starts without a Birthday.bdy. The input is named after its format, in.csv or
// in.vcf, and the expected messages quote that name. Further options go after the file name, which
// also covers options that follow the operand.
Imported Import(const QString& format, const QByteArray& input, const QStringList& more = {})
{
    DataFolder folder;
    folder.write("in." + format, input);
    Imported i;
    i.run = RunNatportOn(QStringList{"import", "--format", format, "in." + format} + more);
    // An import that is refused leaves no data file at all, so its presence is asked before it is
    // read. The records must be read here, while the folder object still lives.
    if (folder.exists("Birthday.bdy"))
        i.records = folder.readRecords("Birthday.bdy");
    return i;
}

} // namespace

// QtTest runs the private slots as tests and pairs each slot X with X_data(), which fills a table;
// X() then runs once for each row and fetches the cells by column name. The slots share no
// members, so they can be run singly or moved about.
class TestNatportForeign : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void vcardTextAsPhonesWriteIt_data();
    void vcardTextAsPhonesWriteIt();
    void filesThatAreNotUtf8_data();
    void filesThatAreNotUtf8();
    void csvLayouts_data();
    void csvLayouts();
    void headerNotUnderstood_data();
    void headerNotUnderstood();
    void birthdaysWithoutYear_data();
    void birthdaysWithoutYear();
    void yearsWithThousandsSeparators_data();
    void yearsWithThousandsSeparators();
    void datesThatCannotBeStored_data();
    void datesThatCannotBeStored();
    void csvDamagedRowsSkippedAlone_data();
    void csvDamagedRowsSkippedAlone();
    // Has no table: its inputs are thousands of rows long and built in loops.
    void csvDateOrderFromALaterRow();
    void numbersAsDialledInEveryFormat_data();
    void numbersAsDialledInEveryFormat();
    void csvDateOrderChosen_data();
    void csvDateOrderChosen();
    // Has no table either, as its runs build on each other in one folder.
    void duplicatesAreLeftOut();
    void nearFormsOfCharacters_data();
    void nearFormsOfCharacters();
    void readsBytesFromMemory();
    void badOptions_data();
    void badOptions();
};

// The property N gives the last name before the first, so the cells of a row stand the other way
// round from the card: N:Müller;Jörg is first "Jörg", last "Müller". Every card has the birthday
// 15 March 1970, which the test itself fills in. The notes are the complete list of lines import
// says before its closing count.
void TestNatportForeign::vcardTextAsPhonesWriteIt_data()
{
    // The type given here must be the one QFETCH names, or QtTest stops the test. A bare literal
    // in a row is stored as a QString, so cells of a QByteArray column are wrapped in QByteArray
    // and those of a QString column need not be.
    QTest::addColumn<QByteArray>("card");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QStringList>("notes");

    // A phone's export: every non-ASCII name in quoted-printable UTF-8.
    QTest::newRow("QP UTF-8")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\n"
                      "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=4D=C3=BC=6C=6C=65=72;=4A=C3=B6"
                      "=72=67;;;\r\n"
                      "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=4A=C3=B6=72=67=20=4D=C3=BC=6C"
                      "=6C=65=72\r\n"
                      "BDAY:1970-03-15\r\nEND:VCARD\r\n")
        << Utf8Text("J\u00f6rg") << Utf8Text("M\u00fcller") << QStringList();
    // Soft line breaks: in the name, and in properties natport does not read,
    // whose continuation lines have no colon of their own.
    QTest::newRow("soft line breaks")
        << QByteArray(
               "BEGIN:VCARD\r\nVERSION:2.1\r\n"
               "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=4D=C3=BC=6C=6C=65=72;=4A=C3=\r\n"
               "=B6=72=67;;;\r\n"
               "NOTE;ENCODING=QUOTED-PRINTABLE:first line=0D=0A=\r\n"
               "second line, no colon=0D=0A=\r\n"
               "third\r\n"
               "ADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;=48=61=75=70=74=73=74=\r\n"
               "=72=2E=20=31;=42=65=72=6C=69=6E;;;\r\n"
               "BDAY:1970-03-15\r\nEND:VCARD\r\n")
        << Utf8Text("J\u00f6rg") << Utf8Text("M\u00fcller") << QStringList();
    // Three liberties at once: the encoding stands without "ENCODING=", lines end in LF alone, and
    // the birthday has no hyphens. The soft break inside "Ann=" and "a" has to vanish to give
    // "Anna". =C5=81 is Ł, which has no place in the data file, so the note quotes the name as it
    // was read and then as it is stored.
    QTest::newRow("bare QUOTED-PRINTABLE, LF only")
        << QByteArray("BEGIN:VCARD\nVERSION:2.1\n"
                      "N;CHARSET=UTF-8;QUOTED-PRINTABLE:=C5=81ukasz;Ann=\n"
                      "a;;;\n"
                      "BDAY:19700315\nEND:VCARD\n")
        << "Anna" << Utf8Text("Lukasz")
        << QStringList{
               Utf8Text("card 1 on line 1 (Anna \u0141ukasz): the last name \"\u0141ukasz\" holds "
                        "characters the data file cannot store; it is stored as \"Lukasz\"")};
    // A soft break that a writer put before the end of the card.
    QTest::newRow("soft line break at the end")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\n"
                      "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=B6rg;;;\r\n"
                      "BDAY:1970-03-15\r\nNOTE;ENCODING=QUOTED-PRINTABLE:x=\r\nEND:VCARD\r\n")
        << Utf8Text("J\u00f6rg") << Utf8Text("M\u00fcller") << QStringList();
    // The byte 80 tells this set from ISO-8859-1: it is the euro sign in Windows-1252 and a
    // control character in the other. DF and FC mean ß and ü in both, so without the euro sign the
    // row would pass with either.
    QTest::newRow("QP Windows-1252")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\n"
                      "N;CHARSET=Windows-1252;ENCODING=QUOTED-PRINTABLE:Gro=DF;J=FCrgen=80;;;\r\n"
                      "BDAY:1970-03-15\r\nEND:VCARD\r\n")
        << Utf8Text("J\u00fcrgen\u20ac") << Utf8Text("Gro\u00df") << QStringList();
    // The character set is named but the bytes stand raw, without quoted-printable. E9 and EB
    // alone are not valid UTF-8, yet no note is expected, since the card says itself how they are
    // to be read.
    QTest::newRow("ISO-8859-1 bytes")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-1:Ren\xe9;Zo\xeb;;;\r\n"
                      "BDAY:1970-03-15\r\nEND:VCARD\r\n")
        << Utf8Text("Zo\u00eb") << Utf8Text("Ren\u00e9") << QStringList();
    // Here the card's own CHARSET is wrong: a lone E9 or EB cannot be UTF-8, so the value falls
    // back to Windows-1252 and a note says so. Both names stand in the one property N, which
    // counts as 1 value; in a CSV file each cell counts for itself, and the same two names would
    // make 2.
    QTest::newRow("UTF-8 that is not")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\n"
                      "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Ren=E9;Zo=EB;;;\r\n"
                      "BDAY:1970-03-15\r\nEND:VCARD\r\n")
        << Utf8Text("Zo\u00eb") << Utf8Text("Ren\u00e9")
        << QStringList{"in.vcf: 1 value is not UTF-8 text; it is read as Windows-1252, the "
                       "first on line 3 (--encoding chooses another character set)"};
    QTest::newRow("unknown character set")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\n"
                      "N;CHARSET=X-OWN-SET;ENCODING=QUOTED-PRINTABLE:Lee;=C3=A5se;;;\r\n"
                      "BDAY:1970-03-15\r\nEND:VCARD\r\n")
        << Utf8Text("\u00e5se") << "Lee"
        << QStringList{"card 1 on line 1: its N on line 3 is in the character set \"X-OWN-SET\", "
                       "which natport does not know; it is read as UTF-8, which it is"};
    // An old phone's Cyrillic card: read in its set, then in Latin letters.
    QTest::newRow("KOI8-R")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\n"
                      "N;CHARSET=KOI8-R;ENCODING=QUOTED-PRINTABLE:=EC=C5=C5;=EF=CC=D8=C7=C1;;;\r\n"
                      "BDAY:1970-03-15\r\nEND:VCARD\r\n")
        << "Ol'ga"
        << "Leye"
        << QStringList{
               Utf8Text("card 1 on line 1 (\u041e\u043b\u044c\u0433\u0430 "
                        "\u041b\u0435\u0435): the first name \"\u041e\u043b\u044c\u0433\u0430\" "
                        "holds characters the data file cannot store; it is stored as "
                        "\"Ol'ga\""),
               Utf8Text("card 1 on line 1 (\u041e\u043b\u044c\u0433\u0430 "
                        "\u041b\u0435\u0435): the last name \"\u041b\u0435\u0435\" holds "
                        "characters the data file cannot store; it is stored as \"Leye\"")};
}

// Compares the whole list of messages, so a note too many fails a row just as a missing one does.
// The rows whose notes are empty therefore also prove that import stays silent about them.
void TestNatportForeign::vcardTextAsPhonesWriteIt()
{
    QFETCH(QByteArray, card);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QStringList, notes);
    const Imported i = Import("vcf", card);
    // Status before messages, messages before records: QCOMPARE leaves the function at the first
    // failure, so a refused import is reported as such and not as a missing record.
    QCOMPARE(i.run.status, int(Success));
    QCOMPARE(i.run.messages(),
             notes + QStringList{"1 entry added to Birthday.bdy, which now holds 1"});
    // Entry takes day, month and year in this order. Both sides go through RecordsHex(), which
    // makes the comparison one of the complete records, with the fields a card does not fill
    // included.
    QCOMPARE(RecordsHex(i.records), RecordsHex({Entry(first, last, 15, 3, 1970)}));
}

// The rows differ in who decides the character set: a guess by import, which must be noted; the
// user's --encoding; a byte order mark; or a card's own CHARSET. The last three are expected to
// pass without a word on the set.
void TestNatportForeign::filesThatAreNotUtf8_data()
{
    // The format is a column because Import() makes both the --format value and the file name from
    // it.
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QStringList>("notes");

    // Each cell is read alone: the file's two that are not UTF-8 are counted.
    const QString guessed = "in.csv: 2 values are not UTF-8 text; they are read as "
                            "Windows-1252, the first on line 2 (--encoding chooses another "
                            "character set)";
    // A spreadsheet saved in the Windows code page.
    QTest::newRow("Windows-1252 CSV")
        << "csv"
        << "FirstName,LastName,Day,Month,Year\r\n" +
               Cp1252("J\u00fcrgen \u20ac,Gro\u00df,1,2,1980\r\n")
        << QStringList() << Utf8Text("J\u00fcrgen \u20ac") << QStringList{guessed};
    // Outlook writes its CSV in the Windows code page.
    QTest::newRow("Outlook CSV in Windows-1252")
        << "csv"
        << "\"First Name\",\"Last Name\",\"Birthday\",\"E-mail Address\"\r\n" +
               Cp1252("\"Fran\u00e7ois\",\"L\u00e9v\u00eaque\",\"12/31/1969\",\"f@example.fr\"\r\n")
        << QStringList() << Utf8Text("Fran\u00e7ois")
        << QStringList{"line 1: the columns are those of a CSV file from Outlook", guessed};
    // The bytes are of the kind that "Windows-1252 CSV" has to guess at, but the option settles
    // the set, so the note on guessing must not appear. The name is in lower case and given as an
    // argument of its own; the next row joins it to the option with "=".
    QTest::newRow("chosen: ISO-8859-1")
        << "csv"
        << "FirstName,LastName,Day,Month,Year\r\n" + Cp1252("J\u00fcrgen,Gro\u00df,1,2,1980\r\n")
        << QStringList{"--encoding", "iso-8859-1"} << Utf8Text("J\u00fcrgen") << QStringList();
    // The user's choice wins even over bytes that are valid UTF-8. The two bytes of ü, C3 and BC,
    // are then two Windows-1252 characters, Ã and ¼, and the first name comes out one character
    // longer than it was meant.
    QTest::newRow("chosen: Windows-1252 for UTF-8 bytes")
        << "csv"
        << QByteArray("FirstName,LastName,Day,Month,Year\r\nJ\xc3\xbcrgen,Gro\xc3\x9f,1,2,1980\r\n")
        << QStringList{"--encoding=cp1252"} << Utf8Text("J\u00c3\u00bcrgen") << QStringList();
    // The mark must be taken off before the header is read, or the first column would not be
    // called FirstName. It is a literal of its own because a hex escape in C++ runs on as long as
    // hex digits follow: \xbf joined to the F of FirstName would be read as one longer escape.
    QTest::newRow("UTF-8 with a byte order mark")
        << "csv"
        << QByteArray("\xef\xbb\xbf"
                      "FirstName,LastName,Day,Month,Year\r\nJ\xc3\xbcrgen,Gro\xc3\x9f,1,2,1980\r\n")
        << QStringList() << Utf8Text("J\u00fcrgen") << QStringList();
    // What a spreadsheet saves as Unicode text: UTF-16 with tabs.
    QByteArray utf16("\xff\xfe");
    // FF FE announces the low byte first, so each character is written low byte, then high byte: J
    // (U+004A) becomes 4A 00 and ü (U+00FC) becomes FC 00. The mark alone has to tell the set, as
    // no option is given.
    for (const QChar c : Utf8Text(
             "FirstName\tLastName\tDay\tMonth\tYear\r\nJ\u00fcrgen\tGro\u00df\t1\t2\t1980\r\n")) {
        // Masked before the cast, so that exactly the low eight bits are kept. Swapping this line
        // with the next would give big-endian text behind a little-endian mark.
        utf16 += static_cast<char>(c.unicode() & 0xff);
        utf16 += static_cast<char>(c.unicode() >> 8);
    }
    // The one note is about the separator. A set known from its mark is no guess and is not
    // mentioned.
    QTest::newRow("UTF-16 with tabs") << "csv" << utf16 << QStringList() << Utf8Text("J\u00fcrgen")
                                      << QStringList{"line 1: the columns are parted by tabs"};
    // Without a CHARSET the raw DF and FC lead to the same fallback as in a CSV file. They stand
    // in one property, hence 1 value, where the CSV rows above count 2.
    QTest::newRow("vCard in Windows-1252")
        << "vcf"
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Gro\xdf;J\xfcrgen;;;\r\n"
                      "BDAY:1980-02-01\r\nEND:VCARD\r\n")
        << QStringList() << Utf8Text("J\u00fcrgen")
        << QStringList{"in.vcf: 1 value is not UTF-8 text; it is read as Windows-1252, the "
                       "first on line 3 (--encoding chooses another character set)"};
    // The file is not UTF-8 only where its own CHARSET says what it is.
    QTest::newRow("vCard, not UTF-8 where it says so")
        << "vcf"
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-1:Gro\xdf;J\xfcrgen;;;\r\n"
                      "BDAY:1980-02-01\r\nEND:VCARD\r\n")
        << QStringList() << Utf8Text("J\u00fcrgen") << QStringList();
}

// Checks the first name alone, which is where the rows differ; a wrong last name would show only
// through the notes.
void TestNatportForeign::filesThatAreNotUtf8()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, input);
    QFETCH(QStringList, options);
    QFETCH(QString, first);
    QFETCH(QStringList, notes);
    const Imported i = Import(format, input, options);
    QCOMPARE(i.run.status, int(Success));
    QCOMPARE(i.run.messages(),
             notes + QStringList{"1 entry added to Birthday.bdy, which now holds 1"});
    // Must come before the access by index below: QCOMPARE returns when it fails, so records[0] is
    // not touched on an empty list.
    QCOMPARE(i.records.size(), 1);
    // The expected text is fitted to 30 as well, so that both sides have the form in which the
    // record holds a first name.
    QCOMPARE(i.records[0].FirstName, FitField(first, 30));
}

// Each row is one header layout. Several rules show in the expected records: given and middle name
// are joined ("Ann", "Marie" give "Ann Marie"); a row with just a full name is parted at its last
// blank ("Dee Ann", "Ox"); a mobile number goes to the home field where that is free; " ::: "
// parts several values in one Google cell, of which the first free field takes one and a note
// names the other.
void TestNatportForeign::csvLayouts_data()
{
    // Entry's optional texts follow the year in the order home number, business number, e-mail.
    // Outlook's header has the business number first, so its 555-9876 and 555-1234 change places
    // in the expected record.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("options");
    // Just the opening lines of the output, in their order. The closing count of entries added is
    // not part of it, unlike in the tables above.
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QString>("expected"); // the records, as RecordsHex() gives them

    // Google Contacts' own CSV (older form): given and family name, one
    // Birthday column, numbered e-mail and telephone columns.
    QTest::newRow("Google Contacts")
        << QByteArray(
               "Name,Given Name,Additional Name,Family Name,Yomi Name,Given Name Yomi,"
               "Additional Name Yomi,Family Name Yomi,Name Prefix,Name Suffix,Initials,Nickname,"
               "Short Name,Maiden Name,Birthday,Gender,Location,Billing Information,"
               "Directory Server,Mileage,Occupation,Hobby,Sensitivity,Priority,Subject,Notes,"
               "Language,Photo,Group Membership,E-mail 1 - Type,E-mail 1 - Value,E-mail 2 - Type,"
               "E-mail 2 - Value,Phone 1 - Type,Phone 1 - Value,Phone 2 - Type,Phone 2 - Value\r\n"
               "Ann Lee,Ann,Marie,Lee,,,,,,,,,,,1970-12-20,,,,,,,,,,,,,,* myContacts,* Home,"
               "ann@home.example,Work,ann@work.example,Mobile,+1 555 0100,Work,555 0199\r\n"
               "Bob Marsh,Bob,,Marsh,,,,,,,,,,,--02-29,,,,,,,,,,,,,,* myContacts,,,,,"
               "Home,555 1 ::: 555 2,,\r\n"
               "Cy Ng,Cy,,Ng,,,,,,,,,,,,,,,,,,,,,,,,,* myContacts,,,,,,,,\r\n"
               "Dee Ann Ox,,,,,,,,,,,,,,1980-01-02,,,,,,,,,,,,,,* myContacts,,,,,,,,\r\n")
        << QStringList()
        << QStringList{"line 1: the columns are those of a CSV file from Google Contacts",
                       "line 2 (Ann Marie Lee): the e-mail address ann@work.example is not "
                       "imported: the entry has one e-mail field",
                       "line 3 (Bob Marsh): the telephone number 555 2 (Home) is left out: the "
                       "home field is taken",
                       "line 4 (Cy Ng) skipped: it has no birthday"}
        << RecordsHex({Entry("Ann Marie", "Lee", 20, 12, 1970, "+1 555 0100", "555 0199",
                             "ann@home.example"),
                       Entry("Bob", "Marsh", 29, 2, 0, "555 1"),
                       Entry("Dee Ann", "Ox", 2, 1, 1980)});
    // Google Contacts' newer form: First/Middle/Last Name and labels.
    QTest::newRow("Google Contacts, newer")
        << QByteArray("First Name,Middle Name,Last Name,Phonetic First Name,Phonetic Middle Name,"
                      "Phonetic Last Name,Name Prefix,Name Suffix,Nickname,File As,"
                      "Organization Name,Organization Title,Organization Department,Birthday,"
                      "Notes,Photo,Labels,E-mail 1 - Label,E-mail 1 - Value,Phone 1 - Label,"
                      "Phone 1 - Value\r\n"
                      "Dee,,Ox,,,,,,,,,,,--07-04,,,* myContacts,* Home,dee@example.org,Work,"
                      "020 7946 0958\r\n")
        << QStringList()
        << QStringList{"line 1: the columns are those of a CSV file from Google Contacts"}
        << RecordsHex({Entry("Dee", "Ox", 4, 7, 0, {}, "020 7946 0958", "dee@example.org")});
    // What natport's own export writes comes back as it is, blanks
    // included; other tools' cells are trimmed.
    QTest::newRow("natport's own, blanks kept")
        << QByteArray("FirstName,LastName,Day,Month,Year\r\n Ann,  Lee,20,12,1970\r\n")
        << QStringList() << QStringList() << RecordsHex({Entry(" Ann", "  Lee", 20, 12, 1970)});
    // The twin of the row before: the same blanks, but a header that is not natport's own, so they
    // are cut off. The two rows together hold the rule; a change to trimming has to keep them
    // apart.
    QTest::newRow("Thunderbird, blanks trimmed")
        << QByteArray("First Name,Last Name,Birth Year,Birth Month,Birth Day\r\n"
                      " Ann,  Lee,1970,12,20\r\n")
        << QStringList() << QStringList() << RecordsHex({Entry("Ann", "Lee", 20, 12, 1970)});
    // Outlook quotes every field and writes the birthday in the language's
    // short form, 0/0/00 when there is none.
    QTest::newRow("Outlook")
        << QByteArray("\"Title\",\"First Name\",\"Middle Name\",\"Last Name\",\"Suffix\","
                      "\"Company\",\"Business Phone\",\"Home Phone\",\"Mobile Phone\","
                      "\"Birthday\",\"E-mail Address\",\"E-mail Type\",\"Notes\"\r\n"
                      "\"\",\"Ann\",\"\",\"Lee\",\"\",\"Acme\",\"555-9876\",\"555-1234\",\"\","
                      "\"12/20/1970\",\"ann@example.org\",\"SMTP\",\"\"\r\n"
                      "\"Dr.\",\"Bob\",\"Q.\",\"Marsh\",\"\",\"\",\"\",\"\",\"555 7\","
                      "\"2/29/1992\",\"\",\"\",\"\"\r\n"
                      "\"\",\"Cy\",\"\",\"Ng\",\"\",\"\",\"\",\"\",\"\",\"0/0/00\",\"\",\"\","
                      "\"\"\r\n")
        << QStringList()
        << QStringList{"line 1: the columns are those of a CSV file from Outlook",
                       "line 4 (Cy Ng) skipped: it has no birthday"}
        << RecordsHex({Entry("Ann", "Lee", 20, 12, 1970, "555-1234", "555-9876", "ann@example.org"),
                       Entry("Bob Q.", "Marsh", 29, 2, 1992, "555 7")});
    // Outlook in a language that writes the day first.
    QTest::newRow("Outlook, day first")
        << QByteArray(
               "First Name,Last Name,Birthday\r\nAnn,Lee,20/12/1970\r\nBob,Marsh,3/4/1980\r\n")
        << QStringList() << QStringList{"line 1: the columns are those of a CSV file from Outlook"}
        << RecordsHex({Entry("Ann", "Lee", 20, 12, 1970), Entry("Bob", "Marsh", 3, 4, 1980)});
    // Nothing in the file tells the order: the language's (the tests run in
    // the C locale, which puts the day first) decides, and a line says so.
    QTest::newRow("Outlook, order from the language")
        << QByteArray("First Name,Last Name,Birthday\r\nBob,Marsh,3/4/1980\r\nCy,Ng,5/5/1990\r\n")
        << QStringList()
        << QStringList{"line 1: the columns are those of a CSV file from Outlook",
                       "the dates of column Birthday are read as day/month/year, the order of the "
                       "user's language, as none of them shows the order (a first or second "
                       "number above 12); --date-order dmy, mdy or ymd says it"}
        << RecordsHex({Entry("Bob", "Marsh", 3, 4, 1980), Entry("Cy", "Ng", 5, 5, 1990)});
    // A European spreadsheet: semicolons, and the comma inside a field.
    QTest::newRow("semicolons") << QByteArray("FirstName;LastName;Day;Month;Year;Email\r\n"
                                              "Ann;Lee, Jr.;20;12;1970;ann@example.org\r\n")
                                << QStringList()
                                << QStringList{"line 1: the columns are parted by semicolons"}
                                << RecordsHex({Entry("Ann", "Lee, Jr.", 20, 12, 1970, {}, {},
                                                     "ann@example.org")});
    // The header has no Year column at all, which is allowed: the year is stored as 0, the same
    // value as for a birthday whose year is unknown.
    QTest::newRow("tabs") << QByteArray("FirstName\tLastName\tDay\tMonth\r\nAnn\tLee\t20\t12\r\n")
                          << QStringList() << QStringList{"line 1: the columns are parted by tabs"}
                          << RecordsHex({Entry("Ann", "Lee", 20, 12, 0)});
    // Any other header, mapped by --columns; dates with points are day first.
    QTest::newRow("--columns")
        << QByteArray("Vorname;Nachname;Geburtstag;Telefon\r\nJ\xc3\xbcrgen;Gro\xc3\x9f;15.03.1970;"
                      "030 123\r\nAnn;Lee;20.12.;\r\n")
        << QStringList{"--columns", "FirstName=Vorname,LastName=Nachname,Birthday=Geburtstag,"
                                    "HomePhone=Telefon"}
        << QStringList{"line 1: the columns are parted by semicolons"}
        << RecordsHex(
               {Entry(Utf8Text("J\u00fcrgen"), Utf8Text("Gro\u00df"), 15, 3, 1970, "030 123"),
                Entry("Ann", "Lee", 20, 12, 0)});
    // Name and Surname are ordinary words that --columns ties to fields, here with the birthday in
    // three columns. A column that the option does not mention is reported, so that data left
    // behind is not lost unnoticed.
    QTest::newRow("--columns with Day and Month")
        << QByteArray("Name,Surname,D,M,Y,Notes\r\nAnn,Lee,20,12,1970,x\r\n")
        << QStringList{"--columns", "FirstName=Name,LastName=Surname,Day=D,Month=M,Year=Y"}
        << QStringList{"line 1: column \"Notes\" is not read"}
        << RecordsHex({Entry("Ann", "Lee", 20, 12, 1970)});
}

// Checks the records as a whole, in the order of the rows in the input.
void TestNatportForeign::csvLayouts()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, options);
    QFETCH(QStringList, notes);
    QFETCH(QString, expected);
    const Imported i = Import("csv", input, options);
    // Rows left out because they have no birthday do not change the status; the Google and Outlook
    // rows with Cy Ng rely on that.
    QCOMPARE(i.run.status, int(Success));
    // Takes as many lines from the front as the row lists and ignores those after them. With an
    // empty list this compares nothing with nothing, so a row without notes says nothing about the
    // messages. If fewer lines came than are listed, mid() gives a shorter list and the comparison
    // fails.
    QCOMPARE(i.run.messages().mid(0, notes.size()), notes);
    QCOMPARE(RecordsHex(i.records), expected);
}

// Every row is a file that must be refused as a whole, with a message that tells the user which
// option would read it. The proposed option is text to be copied into a command line, which is why
// its wording, quotes and order of fields are compared exactly.
void TestNatportForeign::headerNotUnderstood_data()
{
    // In the first row the f of the telephone column is written \x66: f is a hex digit, and
    // written plainly it would be drawn into the escape \xa9 before it.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");
    // Given without the "in.csv: " they begin with; the test puts it in front.
    QTest::addColumn<QStringList>("more"); // the lines after it that name the input
    // The option to write is guessed from the words of the column names.
    QTest::newRow("semicolons, other names")
        << QByteArray("Nombre;Apellido;Cumplea\xc3\xb1os;Tel\xc3\xa9\x66ono;Correo;Notas\r\n"
                      "Ann;Lee;20/12/1970;555;a@example.org;\r\n")
        << QStringList()
        << Utf8Text(
               "in.csv: line 1: the header row has no column FirstName, LastName, Day, Month, and "
               "is no header of Google Contacts, Thunderbird, Outlook, Outlook (German), Outlook "
               "(French) or a spreadsheet with German column names either; it has the columns "
               "\"Nombre\", \"Apellido\", \"Cumplea\u00f1os\", \"Tel\u00e9\x66ono\", \"Correo\", "
               "\"Notas\", parted by semicolons; to read it, say which column holds which field: "
               "--columns \"FirstName=Nombre,LastName=Apellido,Birthday=Cumplea\u00f1os,"
               "HomePhone=Tel\u00e9\x66ono,Email=Correo\"")
        << QStringList{
               Utf8Text("line 1: guessed in that option, to be checked: "
                        "HomePhone=Tel\u00e9\x66ono (a number its name gives no place for)"),
               "line 1: that option leaves the column \"Notas\" unread"};
    // Three of the names are right, so the message names just the missing Month. The proposed
    // option maps the names found to themselves and puts the word COLUMN where the user has to
    // fill in a name.
    QTest::newRow("natport's names, one missing")
        << QByteArray("FirstName\tLastName\tDay\r\nAnn\tLee\t20\r\n") << QStringList()
        << "in.csv: line 1: the header row has no column Month, and is no header of Google "
           "Contacts, Thunderbird, Outlook, Outlook (German), Outlook (French) or a spreadsheet "
           "with German column names either; it has the columns \"FirstName\", "
           "\"LastName\", \"Day\", parted by tabs; to read it, say which column holds which "
           "field: --columns \"FirstName=FirstName,LastName=LastName,Day=Day,Month=COLUMN\""
        << QStringList();
    // A name that the option cannot give is left for the user.
    QTest::newRow("a line break in a column's name")
        << QByteArray("\"Given\nName\",Surname\r\nAnn,Lee\r\n") << QStringList()
        << "in.csv: line 1: the header row has no column FirstName, LastName, Day, Month, and is "
           "no header of Google Contacts, Thunderbird, Outlook, Outlook (German), Outlook (French) "
           "or a spreadsheet with German column names either; it has the columns "
           "\"Given Name\", \"Surname\", parted by commas; to read it, say which column holds "
           "which field: --columns \"LastName=Surname,Birthday=COLUMN\""
        << QStringList{"line 1: that option leaves the column \"Given Name\" unread"};
    // A header whose names say nothing: a template with every column.
    QTest::newRow("no column looks like a field")
        << QByteArray("a,b\r\n1,2\r\n") << QStringList()
        << "in.csv: line 1: the header row has no column FirstName, LastName, Day, Month, and is "
           "no header of Google Contacts, Thunderbird, Outlook, Outlook (German), Outlook (French) "
           "or a spreadsheet with German column names either; it has the columns "
           "\"a\", \"b\", parted by commas; to read it, say which column holds which field, with "
           "FirstName, LastName, Day, Month, Year, Birthday, HomePhone, BusinessPhone or Email in "
           "place of each FIELD, leaving out the columns that hold none: --columns "
           "\"FIELD=a,FIELD=b\""
        << QStringList();
    // The header has Geburtstag, the option says Geburtsdatum. The file is refused although
    // FirstName=Vorname fits, and the message lists the real columns so that the slip can be seen.
    QTest::newRow("--columns names a column not there")
        << QByteArray("Vorname,Nachname,Geburtstag\r\nAnn,Lee,20.12.1970\r\n")
        << QStringList{"--columns", "FirstName=Vorname,Birthday=Geburtsdatum"}
        << "in.csv: line 1: --columns names the column \"Geburtsdatum\", which the header row "
           "does not have; it has the columns \"Vorname\", \"Nachname\", \"Geburtstag\", parted "
           "by commas"
        << QStringList();
    // The names in the option are all there, but without a birthday no row could become an entry,
    // so this is an error of the header and not one to be repeated for each row. Day and Month
    // would do in place of Birthday; a year is not asked for.
    QTest::newRow("--columns gives no birthday")
        << QByteArray("Vorname,Nachname,Geburtstag\r\nAnn,Lee,20.12.1970\r\n")
        << QStringList{"--columns", "FirstName=Vorname"}
        << "in.csv: line 1: the columns give no birthday (Birthday, or Day and Month); it has the "
           "columns \"Vorname\", \"Nachname\", \"Geburtstag\", parted by commas"
        << QStringList();
}

// Uses a DataFolder directly instead of Import(), because it has to prove at the end that no data
// file came into being; Import() would return an empty list in either case.
void TestNatportForeign::headerNotUnderstood()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    QFETCH(QStringList, more);
    DataFolder folder;
    folder.write("in.csv", input);
    const RunResult r = RunNatportOn(QStringList{"import", "--format", "csv", "in.csv"} + options);
    // A header that cannot be read is a failure of the file, unlike rows that are skipped, after
    // which import still ends with Success.
    QCOMPARE(r.status, int(FileFailure));
    // The expected output is built in the order in which it must appear: the error, the lines that
    // explain the proposed option, then the closing line.
    QStringList expected{message};
    for (const QString& line : more)
        expected.append("in.csv: " + line);
    expected.append("nothing imported; Birthday.bdy is unchanged");
    QCOMPARE(r.messages(), expected);
    // The closing line says "unchanged", and here there was no file before; unchanged must then
    // mean that none is created, not that an empty one is left.
    QVERIFY(!folder.exists("Birthday.bdy"));
}

// A year of 0 is how a record says that the year is unknown. The column is a double, as the
// numbers of a record are.
void TestNatportForeign::birthdaysWithoutYear_data()
{
    QTest::addColumn<QByteArray>("bday");
    QTest::addColumn<double>("year");
    // Apple's contacts write a stand-in year and name it.
    QTest::newRow("X-APPLE-OMIT-YEAR")
        << QByteArray("BDAY;X-APPLE-OMIT-YEAR=1604:1604-03-15") << 0.0;
    // The parameter is followed by another one, so its value has to end at the semicolon: 1604,
    // not "1604;VALUE=date".
    QTest::newRow("X-APPLE-OMIT-YEAR, VALUE=date")
        << QByteArray("BDAY;X-APPLE-OMIT-YEAR=1604;VALUE=date:1604-03-15") << 0.0;
    // The year is dropped only where the date carries the very year that the parameter names. 1970
    // is not 1604, so it is a real year and is kept.
    QTest::newRow("X-APPLE-OMIT-YEAR, another year")
        << QByteArray("BDAY;X-APPLE-OMIT-YEAR=1604:1970-03-15") << 1970.0;
    // The short form of vCard 4.0, accepted here in a card of version 3.0: the two hyphens stand
    // for the year, then 03 is the month and 15 the day.
    QTest::newRow("--MMDD") << QByteArray("BDAY:--0315") << 0.0;
    QTest::newRow("--MM-DD") << QByteArray("BDAY:--03-15") << 0.0;
    // The time after the T must neither spoil the date nor be taken for part of it.
    QTest::newRow("4.0 date and time") << QByteArray("BDAY:--0315T0000") << 0.0;
}

// Puts the one BDAY line into an otherwise fixed card. The day and month are 15 March in all rows,
// so only the year varies.
void TestNatportForeign::birthdaysWithoutYear()
{
    QFETCH(QByteArray, bday);
    QFETCH(double, year);
    const Imported i = Import("vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\n" + bday +
                                         "\r\nEND:VCARD\r\n");
    QCOMPARE(i.run.status, int(Success));
    QCOMPARE(RecordsHex(i.records), RecordsHex({Entry("Ann", "Lee", 15, 3, year)}));
}

// A spreadsheet may format the year like any other number. The year 1990 is looked for in each of
// the forms this can take; 0 in the last column marks a row that must be skipped.
void TestNatportForeign::yearsWithThousandsSeparators_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("year");
    // A header with German names that import knows by itself, so no --columns is needed. The
    // semicolons leave both point and comma free for use within a cell.
    const QByteArray header = "Vorname;Nachname;Tag;Monat;Jahr\r\n";
    // The %1 is filled in by each row with the year as its cell has it, so that the message quotes
    // the file and not the number made of it.
    const QString read = "line 2 (Ann Lee): the year \"%1\" is read as 1990, without its "
                         "thousands separator";
    // A point and exactly three digits after it: 1.990 is taken as 1990. The row "fraction" below
    // has two digits, 1.99, and stays a fraction that no year can be.
    QTest::newRow("point") << header + "Ann;Lee;4;7;1.990\r\n" << read.arg("1.990") << 1990.0;
    // In a file parted by commas the year must be in quotes, or 1,990 would be two cells and the
    // row one field too long.
    QTest::newRow("comma, quoted") << QByteArray("FirstName,LastName,Day,Month,Year\r\n"
                                                 "Ann,Lee,4,7,\"1,990\"\r\n")
                                   << read.arg("1,990") << 1990.0;
    QTest::newRow("no-break space") << header + "Ann;Lee;4;7;1\xc2\xa0"
                                                "990\r\n"
                                    << read.arg(QString::fromUtf8("1\u00a0990")) << 1990.0;
    // A fraction that is no grouped year is said as it is written.
    QTest::newRow("fraction") << header + "Ann;Lee;4;7;1.99\r\n"
                              << "line 2 (Ann Lee) skipped: its birthday \"4\", \"7\", \"1.99\" "
                                 "cannot be stored: the year 1.99 is not a whole number from 1000 "
                                 "to 9999"
                              << 0.0;
    // With a second point the text is no number of any kind, hence the other message: "1.99" could
    // be read and was out of range, "1.990.1" cannot be read.
    QTest::newRow("two groups") << header + "Ann;Lee;4;7;1.990.1\r\n"
                                << "line 2 (Ann Lee) skipped: its birthday \"4\", \"7\", "
                                   "\"1.990.1\" is not three numbers"
                                << 0.0;
}

// Serves two kinds of row: those whose year is read, with a note, and those that are skipped, with
// a reason.
void TestNatportForeign::yearsWithThousandsSeparators()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    QFETCH(double, year);
    const Imported i = Import("csv", input);
    // Looks for the line anywhere in the output, as the German header and the separator may bring
    // lines of their own. On failure the complete output is printed, which a plain QVERIFY would
    // not show.
    QVERIFY2(i.run.messages().contains(message), qPrintable(i.run.messages().join('\n')));
    // An exact comparison of doubles is right here, since the value comes straight from the
    // literal 0.0 in the table.
    if (year == 0) {
        QVERIFY(i.records.isEmpty());
        return;
    }
    QCOMPARE(i.run.status, int(Success));
    QCOMPARE(RecordsHex(i.records), RecordsHex({Entry("Ann", "Lee", 4, 7, year)}));
}

// Each row holds one entry that is understood up to its birthday and then skipped. The texts
// differ on purpose between a text that is no date and a date that exists in form but cannot be
// stored; the quoted birthday is always the one the file has.
void TestNatportForeign::datesThatCannotBeStored_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("skipped");

    const QByteArray header = "FirstName,LastName,Day,Month,Year\r\n";
    QTest::newRow("csv: 31 February") << "csv" << header + "Ann,Lee,31,2,1970\r\n"
                                      << "line 2 (Ann Lee) skipped: its birthday \"31\", \"2\", "
                                         "\"1970\" cannot be stored: month 2 has no day 31";
    // The text is a valid number, though smaller than the smallest normal double, so it passes the
    // reading and must be caught as a day. The message has to show it as 1e-320; printed as 0 it
    // would tell the user nothing.
    QTest::newRow("csv: 1e-320") << "csv" << header + "Ann,Lee,1e-320,1,1970\r\n"
                                 << "line 2 (Ann Lee) skipped: its birthday \"1e-320\", \"1\", "
                                    "\"1970\" cannot be stored: month 1 has no day 1e-320";
    // The semicolons keep 1,5 in one cell, so the row has the right number of fields and the fault
    // lies in the number itself. The header has no Year, which the message shows as an empty third
    // value.
    QTest::newRow("csv: decimal comma, semicolons")
        << "csv" << QByteArray("FirstName;LastName;Day;Month\r\nAnn;Lee;1,5;3\r\n")
        << "line 2 (Ann Lee) skipped: its birthday \"1,5\", \"3\", \"\" is not three numbers";
    // The date has the right form and fails at the calendar: no February has 30 days, so the year
    // need not be looked at.
    QTest::newRow("csv: Birthday, 30 February")
        << "csv" << QByteArray("Given Name,Family Name,Birthday\r\nAnn,Lee,1970-02-30\r\n")
        << "line 2 (Ann Lee) skipped: its birthday \"1970-02-30\" cannot be stored: month 2 has "
           "no day 30";
    // The third number is 70, which could belong to more than one century. The row is skipped
    // instead of a century being chosen for the user.
    QTest::newRow("csv: Birthday, two-digit year")
        << "csv" << QByteArray("First Name,Last Name,Birthday\r\nAnn,Lee,3/15/70\r\n")
        << "line 2 (Ann Lee) skipped: its birthday \"3/15/70\" has a two-digit year";
    // Contrast with an empty cell or Outlook's 0/0/00, which mean "no birthday": a text that is
    // there but is no date is quoted.
    QTest::newRow("csv: Birthday, text")
        << "csv" << QByteArray("First Name,Last Name,Birthday\r\nAnn,Lee,soon\r\n")
        << "line 2 (Ann Lee) skipped: its birthday \"soon\" is no date";
    // The quoted cell contains a real line feed. In the message it becomes a blank, so that one
    // message stays one line of output; the test depends on that when it counts lines from the
    // end.
    QTest::newRow("csv: a line break in the birthday")
        << "csv" << QByteArray("Given Name,Family Name,Birthday\r\nAnn,Lee,\"1970-\n01-01\"\r\n")
        << "line 2 (Ann Lee) skipped: its birthday \"1970- 01-01\" is no date";
    // The doubled backslash puts the two characters \n into the card, the vCard way of writing a
    // line break within a value. Decoded it must again show as a blank in the message.
    QTest::newRow("vcf: a line break in the birthday")
        << "vcf" << QByteArray("BEGIN:VCARD\r\nN:Lee;Ann;;;\r\nBDAY:1970\\n-01-01\r\nEND:VCARD\r\n")
        << "card 1 on line 1 (Ann Lee) skipped: its birthday \"1970 -01-01\" is no date";
    // A vCard date that the calendar does not have is reported as "no date", while the CSV rows
    // above name the month and its missing day. The two wordings belong to the two formats.
    QTest::newRow("vcf: 31 February")
        << "vcf" << QByteArray("BEGIN:VCARD\r\nN:Lee;Ann;;;\r\nBDAY:1970-02-31\r\nEND:VCARD\r\n")
        << "card 1 on line 1 (Ann Lee) skipped: its birthday \"1970-02-31\" is no date";
    // The digits are read as the number 999, which is why the quoted text keeps its leading zero
    // and the reason does not. The lowest year that can be stored is 1000.
    QTest::newRow("vcf: year 0999")
        << "vcf" << QByteArray("BEGIN:VCARD\r\nN:Lee;Ann;;;\r\nBDAY:0999-02-01\r\nEND:VCARD\r\n")
        << "card 1 on line 1 (Ann Lee) skipped: its birthday \"0999-02-01\" cannot be stored: the "
           "year 999 is not a whole number from 1000 to 9999";
}

void TestNatportForeign::datesThatCannotBeStored()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, input);
    QFETCH(QString, skipped);
    const Imported i = Import(format, input);
    // A skipped date counts as handled: the status is Success even though no entry is left.
    QCOMPARE(i.run.status, int(Success));
    // The reason is the last line but one, before the closing line. value() gives an empty string
    // for an index outside the list, so too few messages make the comparison fail and do not crash
    // the test.
    QCOMPARE(i.run.messages().value(i.run.messages().size() - 2), skipped);
    QCOMPARE(i.records.size(), 0);
}

// The row under test is followed by a good one, and the table tells what must survive. Damage to
// the structure of a row costs the row and shows in the status. A cell with bad bytes costs just
// that cell: the valid ü before the cut-off character does not save the last name, which is stored
// empty, and each of the two stray bytes is shown as one replacement character.
void TestNatportForeign::csvDamagedRowsSkippedAlone_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected"); // the records, as RecordsHex() gives them

    // The good row's record, whose empty Year cell gives 0. Where it is the whole expectation, the
    // damaged row has left nothing behind.
    const QString bo = RecordsHex({Entry("Bo", "Ek", 4, 7, 0)});
    // The unquoted 1,5 makes 6 cells of 5. Reading on would move every later cell by one and take
    // 5 for the month, so the row must be dropped, with the likely cause named.
    QTest::newRow("decimal comma") << QByteArray("Ann,Lee,1,5,3,1970\r\n") << int(SomeDamaged)
                                   << "line 2 skipped as damaged: it has 6 fields where the header "
                                      "row has 5 (a decimal comma outside quotes parts a number "
                                      "in two)"
                                   << bo;
    // A quote may open a cell but not appear inside one that began without it. Guessing what was
    // meant could swallow the rows that follow.
    QTest::newRow("a quote inside a field")
        << QByteArray("Ann \"Nan\",Lee,1,5,1970\r\n") << int(SomeDamaged)
        << "line 2 skipped as damaged: a double quote inside a field that is not in double quotes"
        << bo;
    // The cell is closed after Ann, so " Marie" belongs neither to it nor to the next one.
    QTest::newRow("text after a closing quote")
        << QByteArray("\"Ann\" Marie,Lee,1,5,1970\r\n") << int(SomeDamaged)
        << "line 2 skipped as damaged: text after the closing quote of a field" << bo;
    // A cut-off UTF-8 character spoils its own cell, not the file.
    QTest::newRow("a cell that is not UTF-8")
        << QByteArray("Ann,M\xc3\xbcller \xf0\x9f,1,5,1970\r\n") << int(Success)
        << Utf8Text(
               "line 2: column \"LastName\" holds \"M\u00fcller \ufffd\ufffd\", which is not valid "
               "UTF-8; it is left out")
        << RecordsHex({Entry("Ann", "", 1, 5, 1970), Entry("Bo", "Ek", 4, 7, 0)});
}

void TestNatportForeign::csvDamagedRowsSkippedAlone()
{
    QFETCH(QByteArray, row);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(QString, expected);
    const Imported i =
        Import("csv", "FirstName,LastName,Day,Month,Year\r\n" + row + "Bo,Ek,4,7,\r\n");
    QCOMPARE(i.run.status, status);
    // The line on the damaged row must be the first one; natport's own header brings no note
    // before it.
    QCOMPARE(i.run.messages().first(), message);
    QCOMPARE(RecordsHex(i.records), expected);
}

// The dates 3/4 can be read both ways, so the place of the single telling row decides the outcome:
// within the part read ahead it settles the whole file, beyond it the file is refused. The
// expectations follow the user's language, so the test holds for either order.
void TestNatportForeign::csvDateOrderFromALaterRow()
{
    // The rows are read ahead until one shows the order of day and month,
    // here the other than the user's language has.
    const bool dayFirst = LocaleDateOrder() == DateOrder::DayFirst;
    // The one date that shows an order, and the one the language does not have: with the day first
    // by default, 12/20 has its 20 in second place and so proves the month first.
    const QString other = dayFirst ? "12/20/1970" : "20/12/1970";
    const QByteArray header = "First Name,Last Name,Birthday\r\n";
    QByteArray rows;
    // Each name has its number, A0 to A2999, as rows with the same names and birthday would be
    // left out as duplicates and spoil the count.
    for (int i = 0; i < 3000; ++i)
        rows += "A" + QByteArray::number(i) + ",Lee,3/4/1970\r\n";
    const Imported near = Import("csv", header + rows + "Zed,Lee," + other.toUtf8() + "\r\n");
    QCOMPARE(near.run.status, int(Success));
    // 3000 numbered rows and Zed.
    QCOMPARE(near.records.size(), 3001);
    // The last row has to change the reading of the first. With a language that puts the day
    // first, the file is month first, so 3/4 is 4 March: day 4, month 3.
    QCOMPARE(near.records.first().Day, dayFirst ? 4.0 : 3.0);
    QCOMPARE(near.records.first().Month, dayFirst ? 3.0 : 4.0);

    // Beyond what is read ahead, a row that shows the other order than the
    // one the rows before it were read in refuses the whole file: they may
    // all be wrong.
    QByteArray many;
    for (int i = 0; i < 20001; ++i)
        many += "A" + QByteArray::number(i) + ",Lee,3/4/1970\r\n";
    const Imported far = Import("csv", header + many + "Zed,Lee," + other.toUtf8() + "\r\n");
    QCOMPARE(far.run.status, int(FileFailure));
    // The reason stands before the closing line. The two orders are given crosswise: first the one
    // Zed's date shows, then the one of the language.
    QCOMPARE(far.run.messages().value(far.run.messages().size() - 2),
             QString("in.csv: line 20003: its birthday \"%1\" shows that the dates are %2, but the "
                     "20000 rows before it were read as %3, the order of the user's language")
                 .arg(other, dayFirst ? "month/day/year" : "day/month/year",
                      dayFirst ? "day/month/year" : "month/day/year"));
    // None of the rows read before the contradiction may have reached the data file.
    QVERIFY(far.records.isEmpty());
}

// The same person in three formats, which must all give the same two numbers: cleaning a number
// may not depend on the reader it came through.
void TestNatportForeign::numbersAsDialledInEveryFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("input");
    // Bidi marks around the home number, a trunk prefix in the business one.
    const QByteArray home = "\xe2\x80\xaa+966 50 123 4567\xe2\x80\xac";
    // The 0 in brackets is dialled within the country alone. After +44 it must go, with its
    // brackets and the blanks: +442079460958.
    const QByteArray work = "+44 (0)20 7946 0958";
    QTest::newRow("vcf") << "vcf"
                         << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nBDAY:1970-12-20\r\n"
                            "TEL;TYPE=HOME:" +
                                home + "\r\nTEL;TYPE=WORK:" + work + "\r\nEND:VCARD\r\n";
    // Plain + joins the bytes of the numbers to the row, so neither of them may contain a comma or
    // a quote.
    QTest::newRow("csv") << "csv"
                         << "FirstName,LastName,Day,Month,Year,HomePhone,BusinessPhone\r\n"
                            "Ann,Lee,20,12,1970," +
                                home + "," + work + "\r\n";
    // LDIF marks a Base64 value with two colons, and the home number needs it because the marks
    // around it are not ASCII. The business number is plain and has one colon. The empty line at
    // the end closes the entry.
    QTest::newRow("ldif") << "ldif"
                          << "dn: cn=Ann Lee\nobjectclass: person\ngivenName: Ann\nsn: Lee\n"
                             "birthyear: 1970\nbirthmonth: 12\nbirthday: 20\nhomePhone:: " +
                                 home.toBase64() + "\ntelephoneNumber: " + work + "\n\n";
}

// One expected record for all rows, written without blanks, brackets or marks.
void TestNatportForeign::numbersAsDialledInEveryFormat()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, input);
    const Imported i = Import(format, input);
    QCOMPARE(i.run.status, int(Success));
    QCOMPARE(RecordsHex(i.records),
             RecordsHex({Entry("Ann", "Lee", 20, 12, 1970, "+966501234567", "+442079460958")}));
}

// Covers what each value of --date-order does to dates with slashes, hyphens and points. Most rows
// aim at 3 April or 4 March 1970, so that a swap of day and month changes the record and cannot
// pass unseen.
void TestNatportForeign::csvDateOrderChosen_data()
{
    QTest::addColumn<QByteArray>("date");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message"); // a line import says
    QTest::addColumn<double>("day");      // 0: the row is skipped
    QTest::addColumn<double>("month");
    // Asked of the same function that the tests above use, so that the row without an option holds
    // whatever order the language has.
    const bool dayFirst = LocaleDateOrder() == DateOrder::DayFirst;
    const QString locale = QString("the dates of column Birthday are read as %1, the order of the "
                                   "user's language, as none of them shows the order (a first or "
                                   "second number above 12); --date-order dmy, mdy or ymd says it")
                               .arg(dayFirst ? "day/month/year" : "month/day/year");
    // Expected where the option settles the order and there is nothing else to say; some line must
    // be given, as the test looks for one in each row.
    const QString added = "1 entry added to Birthday.bdy, which now holds 1";
    // 3/4 shows no order, so the language decides: 3 April with the day first, 4 March otherwise.
    QTest::newRow("no option: the user's language")
        << QByteArray("3/4/1970") << QStringList() << locale << (dayFirst ? 3.0 : 4.0)
        << (dayFirst ? 4.0 : 3.0);
    // The option's value is a separate argument here and joined by "=" in the next row; both
    // spellings must work.
    QTest::newRow("dmy") << QByteArray("3/4/1970") << QStringList{"--date-order", "dmy"} << added
                         << 3.0 << 4.0;
    QTest::newRow("mdy") << QByteArray("3/4/1970") << QStringList{"--date-order=mdy"} << added
                         << 4.0 << 3.0;
    // Hyphens with the year last follow the option just as slashes do.
    QTest::newRow("mdy, hyphens") << QByteArray("3-4-1970") << QStringList{"--date-order=mdy"}
                                  << added << 4.0 << 3.0;
    // The year first, then month 4 and day 3, which is again 3 April.
    QTest::newRow("ymd") << QByteArray("1970/4/3") << QStringList{"--date-order", "ymd"} << added
                         << 3.0 << 4.0;
    // The option is a statement about all dates of the column. One that breaks it is skipped, and
    // neither of the other orders is tried.
    QTest::newRow("ymd, a date with its year last")
        << QByteArray("3/4/1970") << QStringList{"--date-order", "ymd"}
        << "line 2 (Ann Lee) skipped: its birthday \"3/4/1970\" does not begin with its year, "
           "as --date-order ymd says the dates do"
        << 0.0 << 0.0;
    // A date the option cannot read is never read the other way round.
    QTest::newRow("dmy, a date of the other order")
        << QByteArray("12/20/1970") << QStringList{"--date-order", "dmy"}
        << "line 2 (Ann Lee) skipped: its birthday \"12/20/1970\" cannot be stored: month 20 is "
           "not a whole number from 1 to 12"
        << 0.0 << 0.0;
    // Points are read as day, month, year whatever the option says, so 3.4.1970 is 3 April even
    // under mdy.
    QTest::newRow("mdy, points stay day first")
        << QByteArray("3.4.1970") << QStringList{"--date-order", "mdy"} << added << 3.0 << 4.0;
}

// Day 0 in the table stands for a row that must be skipped. The year is 1970 in all dates and is
// therefore not a column.
void TestNatportForeign::csvDateOrderChosen()
{
    QFETCH(QByteArray, date);
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    QFETCH(double, day);
    QFETCH(double, month);
    const Imported i =
        Import("csv", "First Name,Last Name,Birthday\r\nAnn,Lee," + date + "\r\n", options);
    // Searched for in the complete output, since the line on Outlook's columns comes as well for
    // this header.
    QVERIFY2(i.run.messages().contains(message), qPrintable(i.run.messages().join('\n')));
    if (day == 0) {
        QVERIFY(i.records.isEmpty());
        return;
    }
    QCOMPARE(i.run.status, int(Success));
    QCOMPARE(RecordsHex(i.records), RecordsHex({Entry("Ann", "Lee", day, month, 1970)}));
}

// Four imports into one folder, each resting on the data file the one before it left. The steps
// cannot be reordered: 2 records after the first, still 2 after the second, 3 after the third and
// 6 after the last.
void TestNatportForeign::duplicatesAreLeftOut()
{
    DataFolder folder;
    // The third card repeats the first, though with blanks around its names: " Lee " and "Ann "
    // have to be compared after trimming. Bob's birthday has no year, which must not keep it from
    // being recognised in the second run.
    folder.write("in.vcf", "BEGIN:VCARD\r\nN:Lee;Ann;;;\r\nBDAY:1970-12-20\r\nEND:VCARD\r\n"
                           "BEGIN:VCARD\r\nN:Marsh;Bob;;;\r\nBDAY:--0229\r\nEND:VCARD\r\n"
                           "BEGIN:VCARD\r\nN: Lee ;Ann ;;;\r\nBDAY:1970-12-20\r\nEND:VCARD\r\n");
    const QList<BirthdayRecord> once = {Entry("Ann", "Lee", 20, 12, 1970),
                                        Entry("Bob", "Marsh", 29, 2, 0)};

    RunResult r = RunNatportOn({"import", "--format", "vcf", "in.vcf"});
    QCOMPARE(r.status, int(Success));
    QCOMPARE(r.messages(),
             QStringList({"1 entry that repeats an earlier one of in.vcf is not imported again "
                          "(same names and birthday; --keep-duplicates imports them)",
                          "2 entries added to Birthday.bdy, which now holds 2"}));
    QCOMPARE(RecordsHex(folder.readRecords("Birthday.bdy")), RecordsHex(once));

    // The same file again: nothing new, and the data file is left alone,
    // stray bytes and all.
    folder.write("Birthday.bdy", folder.read("Birthday.bdy") + "stray");
    // Taken after the bytes were added, so that the comparison below includes them.
    const QByteArray before = folder.read("Birthday.bdy");
    // Now all 3 cards count as present in the data file. The third one also repeats the first, but
    // it is counted once, under the data file.
    r = RunNatportOn({"import", "--format", "vcf", "in.vcf"});
    QCOMPARE(r.status, int(Success));
    QCOMPARE(r.messages(),
             QStringList({"3 entries already in Birthday.bdy are not imported again (same names "
                          "and birthday; --keep-duplicates imports them)",
                          "in.vcf holds no new entry; Birthday.bdy is unchanged"}));
    // Byte for byte: with nothing to add, the file must not even be tidied.
    QCOMPARE(folder.read("Birthday.bdy"), before);

    // Another year is another birthday.
    folder.write("more.csv", "FirstName,LastName,Day,Month,Year\r\nAnn,Lee,20,12,1970\r\n"
                             "Ann,Lee,20,12,1971\r\nAnn,Lee,20,12,1971\r\n");
    r = RunNatportOn({"import", "--format", "csv", "more.csv"});
    // Both counts share one line. As the file is written this time, the stray bytes go, and a line
    // says so; then 2 and 1 make 3.
    QCOMPARE(r.messages(),
             QStringList({"1 entry already in Birthday.bdy and 1 entry that repeats an earlier "
                          "one of more.csv are not imported again (same names and birthday; "
                          "--keep-duplicates imports them)",
                          "the 5 stray bytes after the last whole record of Birthday.bdy are "
                          "dropped",
                          "1 entry added to Birthday.bdy, which now holds 3"}));

    // With the option nothing is compared, neither with the data file nor within the input: all 3
    // cards are added to the 3 records there are.
    r = RunNatportOn({"import", "--format", "vcf", "in.vcf", "--keep-duplicates"});
    QCOMPARE(r.status, int(Success));
    QCOMPARE(r.messages(), QStringList{"3 entries added to Birthday.bdy, which now holds 6"});
    QCOMPARE(folder.readRecords("Birthday.bdy").size(), 6);
}

// The table gives a first name and what must be stored of it. The characters of Windows-1252 are
// kept as they are; what lies outside is replaced by the nearest form inside. The flag in the last
// column tells whether the message must also explain the "?".
void TestNatportForeign::nearFormsOfCharacters_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("lost"); // some have no near form and are stored as "?"
    // The ó stays, as the data file has it; Ł, Ż and ł lose their strokes and dots. Each character
    // is judged alone, not the name as a whole.
    QTest::newRow("Polish") << Utf8Text("\u0141ukasz \u017b\u00f3\u0142w")
                            << Utf8Text("Lukasz Z\u00f3lw") << false;
    // Covers the dotless ı, which becomes an ordinary i.
    QTest::newRow("Turkish") << Utf8Text("\u015eeyma I\u015f\u0131k") << Utf8Text("Seyma Isik")
                             << false;
    QTest::newRow("Romanian, comma below")
        << Utf8Text("\u021aepe\u0219") << Utf8Text("Tepes") << false;
    // ễ carries a circumflex and a tilde. Dropping just the tilde leaves ê, which can be stored
    // and is nearer than a bare e.
    QTest::newRow("Vietnamese, two marks")
        << Utf8Text("Nguy\u1ec5n") << Utf8Text("Nguy\u00ean") << false;
    QTest::newRow("Croatian") << Utf8Text("\u0110uro") << Utf8Text("Duro") << false;
    // One character becomes two, so the stored name can be longer than the given one.
    QTest::newRow("ligature") << Utf8Text("\ufb01nn") << Utf8Text("finn") << false;
    // These letters lie above U+00FF and yet have a place in Windows-1252, between 80 and 9F.
    // Nothing is replaced, so no note may appear.
    QTest::newRow("Windows-1252 has it") << Utf8Text("\u0152uvre \u0160ime \u017d")
                                         << Utf8Text("\u0152uvre \u0160ime \u017d") << false;
    // Letters and their accents apart, as some systems write names.
    QTest::newRow("decomposed, Windows-1252 has it")
        << Utf8Text("Jose\u0301") << Utf8Text("Jos\u00e9") << false;
    QTest::newRow("decomposed, no composed form") << Utf8Text("Ay\u0073\u0327e") << "Ayse" << false;
    // Other scripts in their Latin spelling.
    QTest::newRow("Cyrillic") << Utf8Text("\u0418\u0432\u0430\u043d") << "Ivan" << false;
    // A single letter, Щ, gives the four letters Shch.
    QTest::newRow("Russian") << Utf8Text("\u0429\u0443\u043a\u0438\u043d") << "Shchukin" << false;
    QTest::newRow("Ukrainian") << Utf8Text("\u041a\u0438\u0457\u0432") << "Kiiv" << false;
    // Each character becomes a word of its own, parted by blanks; the Korean row below comes out
    // without any.
    QTest::newRow("Chinese") << Utf8Text("\u674e\u5c0f\u9f99") << "Li Xiao Long" << false;
    QTest::newRow("Chinese name") << Utf8Text("\u738b\u5c0f\u660e") << "Wang Xiao Ming" << false;
    // The accent on έ goes along with the change of script.
    QTest::newRow("Greek") << Utf8Text("\u0395\u03bb\u03ad\u03bd\u03b7") << "Elene" << false;
    QTest::newRow("Korean") << Utf8Text("\uae40\ubbfc\uc900") << "Gimminjun" << false;
    // Both ways in one name: Ł loses its stroke, И is spelled in Latin.
    QTest::newRow("both") << Utf8Text("\u0141ada \u0418") << "Lada I" << false;
    // The sign stands between words, so a "?" holds its place.
    QTest::newRow("no Latin form") << Utf8Text("Ann \u2603 Bo") << "Ann ? Bo" << true;
    // At the end the sign goes completely, together with the blank before it. It still counts as
    // lost, so the longer message is expected although no "?" is stored.
    QTest::newRow("no Latin form, alone at the end") << Utf8Text("Ann \u2603") << "Ann" << true;
    // The mark is invisible but is a character the data file cannot hold, so dropping it is
    // reported like any other change.
    QTest::newRow("byte order mark inside") << Utf8Text("An\ufeffn") << "Ann" << false;
    // Only the input's first character can be its byte order mark.
    QTest::newRow("byte order mark opening a line") << Utf8Text("\ufeffAnn") << "Ann" << false;
}

void TestNatportForeign::nearFormsOfCharacters()
{
    QFETCH(QString, given);
    QFETCH(QString, stored);
    QFETCH(bool, lost);
    // The last name X and the birthday 1 January are fillers; X also appears in the message, after
    // the given name.
    const Imported i =
        Import("csv", "FirstName,LastName,Day,Month\r\n" + given.toUtf8() + ",X,1,1\r\n");
    QCOMPARE(i.run.status, int(Success));
    // Both arguments go into a single arg() call, which fills the places in one pass: %1 twice
    // with the name as given, %2 with the stored one.
    QString note = QString("line 2 (%1 X): the first name \"%1\" holds characters the data "
                           "file cannot store; it is stored as \"%2\"")
                       .arg(given, stored);
    if (lost)
        note += " (a sign with no form there, such as an emoji or a flag, is one \"?\", or left "
                "out where it stands alone at the start or end)";
    QStringList notes{"1 entry added to Birthday.bdy, which now holds 1"};
    // Letters and accents that merely stand apart are no loss. "Jose" with a combining accent
    // composes to José, which is what is stored, so no note is due; "An", a mark and "n" stays
    // different after composing and gets one. The note comes before the count.
    if (stored != given.normalized(QString::NormalizationForm_C))
        notes.prepend(note);
    QCOMPARE(i.run.messages(), notes);
    QCOMPARE(i.records.size(), 1);
    QCOMPARE(i.records[0].FirstName, FitField(stored, 30));
}

// Calls the reader without the program around it: no arguments, no data file, no exit status. What
// the other tests see as output is here a return value with an error text or a list of notes.
void TestNatportForeign::readsBytesFromMemory()
{
    // As a card fetched from a server arrives: bytes, no file.
    const QByteArray card = "BEGIN:VCARD\r\nVERSION:2.1\r\n"
                            "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Gro=C3=9F;Ann;;;\r\n"
                            "BDAY;X-APPLE-OMIT-YEAR=1604:1604-12-20\r\n"
                            "TEL;WORK:555 2\r\nEND:VCARD\r\n";
    // Both are reused for all calls below, so each check looks at what the call just before it
    // left.
    ImportReading reading;
    QString error;
    // The empty third argument stands for the reader's default options.
    QVERIFY2(ReadImport("vcf", card, {}, reading, error), qPrintable(error));
    QCOMPARE(reading.entries.size(), 1);
    QCOMPARE(reading.entries[0].lastName, Utf8Text("Gro\u00df"));
    QCOMPARE(reading.entries[0].day, 20.0);
    QCOMPARE(reading.entries[0].year, 0.0);
    // A card of version 2.1 may write the type bare, WORK without TYPE=.
    QCOMPARE(reading.entries[0].businessPhone, "555 2");
    QVERIFY(reading.notes.isEmpty());

    // Without BEGIN:VCARD there is no card to skip, so the reading as a whole fails.
    QVERIFY(!ReadImport("vcf", "N:Lee;Ann\r\n", {}, reading, error));
    QCOMPARE(error, "line 1: text outside a card (BEGIN:VCARD ... END:VCARD)");
    // An error quotes the file in its own characters.
    QVERIFY(!ReadImport("vcf", "BEGIN:VCARD\r\nJ\xc3\xb6rg\r\nEND:VCARD\r\n", {}, reading, error));
    // Two positions again: the card's first line and the damaged line within the file. The ö
    // arrives as two bytes and must be quoted as one character.
    QCOMPARE(error,
             Utf8Text("card 1 on line 1 skipped as damaged: line 2: \"J\u00f6rg\" is no vCard "
                      "property (no colon)"));
    // The very card that was read at the start fails here: the format the caller names is used,
    // and the bytes are not examined for a better one.
    QVERIFY(!ReadImport("ldif", card, {}, reading, error));
}

// All rows are mistakes in the command line. The files they name are not created, which is part of
// the test: the arguments must be judged before a file is looked for, or another message would
// come first.
void TestNatportForeign::badOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // Rests on a name that no converter of the platform's Qt knows. The message gives it back in
    // the user's spelling.
    QTest::newRow("unknown encoding")
        << QStringList{"import", "--format", "csv", "--encoding", "EBCDIC", "in.csv"}
        << "--encoding takes the name of a character set, such as UTF-8, Windows-1252, "
           "ISO-8859-2 or KOI8-R; no converter knows \"EBCDIC\"";
    QTest::newRow("--columns with vcf")
        << QStringList{"import", "--format", "vcf", "--columns", "FirstName=A", "in.vcf"}
        << "--columns goes with --format csv";
    QTest::newRow("--columns, unknown field")
        << QStringList{"import", "--format", "csv", "--columns", "Nick=A", "in.csv"}
        << "--columns takes FIELD=Header pairs parted by commas, FIELD one of FirstName, "
           "LastName, Day, Month, Year, Birthday, HomePhone, BusinessPhone, Email; not \"Nick=A\"";
    // Names of fields are compared without regard to case, so firstname is FirstName again. The
    // message shows the second spelling, the one to be removed.
    QTest::newRow("--columns, a field twice")
        << QStringList{"import", "--format", "csv", "--columns", "FirstName=A,firstname=B",
                       "in.csv"}
        << "--columns names firstname twice";
    // The right letters in an order that is not on offer: the value is compared as a whole.
    QTest::newRow("--date-order, another order")
        << QStringList{"import", "--format", "csv", "--date-order", "dym", "in.csv"}
        << "--date-order takes dmy, mdy or ymd, not \"dym\"";
    // LDIF gives day, month and year as separate values, so there is no order to choose. The
    // wording names the format that the option belongs to.
    QTest::newRow("--date-order with ldif")
        << QStringList{"import", "--format", "ldif", "--date-order", "dmy", "in.ldif"}
        << "--date-order goes with --format csv";
    // The option is refused because of another option, not because of a format, hence the other
    // wording.
    QTest::newRow("--date-order with --from")
        << QStringList{"import", "--from", "https://h/b/", "--date-order", "dmy"}
        << "option --date-order does not go with import --from";
    // An option that is a plain switch must not accept a value silently: "=no" would otherwise
    // switch it on.
    QTest::newRow("--keep-duplicates with a value")
        << QStringList{"import", "--format", "csv", "--keep-duplicates=yes", "in.csv"}
        << "option --keep-duplicates takes no value";
    // UTF-8 is a good value, so it is the command that is refused and not the name of the set.
    QTest::newRow("--encoding with export")
        << QStringList{"export", "--format", "csv", "--encoding", "UTF-8"}
        << "option --encoding does not go with export";
}

void TestNatportForeign::badOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    DataFolder folder;
    // The folder is empty, and nothing is to be read from it or written to it.
    const RunResult r = RunNatportOn(arguments);
    QCOMPARE(r.status, int(UsageError));
    // Needed before first(), which may not be called on an empty list.
    QVERIFY(!r.messages().isEmpty());
    // Lines after the first are left open.
    QCOMPARE(r.messages().first(), message);
}

// The main function made here sets up no windows, so the tests can run where there is no display.
// As the class with Q_OBJECT is declared in a .cpp file, moc's output has to be included below it,
// where the class is already known.
QTEST_GUILESS_MAIN(TestNatportForeign)
#include "tst_natport_foreign.moc"
