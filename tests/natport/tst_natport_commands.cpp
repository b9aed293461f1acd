// The commands through the program's entry point: what goes to standard
// output, what to standard error, and the exit status.

#include "NatportRun.h"
#include "TestDoubles.h"
#include "commands/CommandHelp.h"
#include "commands/CommandRegistry.h"
#include "console/ExitStatus.h"
#include "text/TextForm.h"
#include "text/TextTable.h"

#include <QFile>
#include <QtTest>

#include <limits>

using namespace natport;

// Runs natport's commands inside the test process on small data files and compares exit status,
// output and messages with exact expected text. A typical test sets up a DataFolder, puts records
// or raw bytes into Birthday.bdy there, runs a command line and checks the RunResult. The folder
// has to stand before the run, as the commands look up relative file names in it. Slots ending in
// _data fill rows for the slot of the same name, which fetches the cells by column name, so both
// sides must agree on names and types. Failing reads and writes come from substitutes handed to
// the run.
class TestNatportCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listTable();
    void listEmptyFile();
    void listTableShowsControlsAsBlanks();
    void checkFindsEverything();
    void listColumnsAsAWholeTable_data();
    void listColumnsAsAWholeTable();
    void checkTellsAlikeEntries_data();
    void checkTellsAlikeEntries();
    void checkCleanFile_data();
    void checkCleanFile();
    void checkBirthInTheFuture_data();
    void checkBirthInTheFuture();
    void missingDataFile_data();
    void missingDataFile();
    void dataFileThatIsNoDataFile_data();
    void dataFileThatIsNoDataFile();
    void unreadableDataFile();
    void usageErrors_data();
    void usageErrors();
    void help_data();
    void help();
    void everyCommandShowsItsOptions();
    void outputThatCannotBeWritten();
};

// Fixes the table's layout on three entries: blanks around a name are dropped, numbers stand to
// the right and text to the left, and a line ends at its last filled cell. Entry 2 has no phone or
// e-mail, so its line stops after the year 0 with no blanks behind it.
void TestNatportCommands::listTable()
{
    DataFolder folder;
    BirthdayRecord ann =
        Entry("  Ann", "Lee  ", 20, 12, 1970, "555-1234", "555-9876", "ann@example.org");
    // Odd numbers are shown as stored: list prints 1.5, -2 and 0 without judging them, and an
    // entry with no name still gets its number.
    folder.writeRecords(
        "Birthday.bdy",
        {ann, Entry(QString::fromUtf8("C\u00e4cilie"), "", 1.5, -2, 0), Entry("", "", 1, 1, 1900)});
    const RunResult r = RunNatportOn({"list"});
    QCOMPARE(r.status, int(Success));
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(
        r.text(),
        QString::fromUtf8(
            "No  First name  Last name   Day  Month   Year  Home phone  Business phone  E-mail\n"
            " 1  Ann         Lee          20     12   1970  555-1234    555-9876        "
            "ann@example.org\n"
            " 2  C\u00e4cilie                 1.5     -2      0\n"
            " 3                            1      1   1900\n"));
}

// An empty file is a valid data file with no entries, so the run succeeds and prints the headings
// alone.
void TestNatportCommands::listEmptyFile()
{
    DataFolder folder;
    folder.write("Birthday.bdy", QByteArray());
    const RunResult r = RunNatportOn({"list"});
    QCOMPARE(r.status, int(Success));
    QCOMPARE(r.text(), QString("No  First name  Last name  Day  Month  Year  Home phone  Business "
                               "phone  E-mail\n"));
    // The CSV headings are written for an empty file too, and their line ends in CR LF where the
    // table's ends in LF.
    QCOMPARE(
        RunNatportOn({"list", "--csv"}).out,
        QByteArray("Number,FirstName,LastName,Day,Month,Year,HomePhone,BusinessPhone,Email\r\n"));
}

void TestNatportCommands::listTableShowsControlsAsBlanks()
{
    // A tab or a line break would break the table's columns and lines; CSV
    // keeps the text as it is, a line break inside quotes.
    DataFolder folder;
    // A CR LF pair counts as one break and turns into one blank, so the cell reads "Line break":
    // ten characters, one more than its heading "Last name".
    folder.writeRecords("Birthday.bdy", {Entry("Tab\there", "Line\r\nbreak", 1, 2, 1970, "55\n5"),
                                         Entry("Ann", "Lee", 20, 12, 1970)});
    const RunResult r = RunNatportOn({"list"});
    QCOMPARE(r.status, int(Success));
    QCOMPARE(r.text(),
             QString("No  First name  Last name   Day  Month   Year  Home phone  Business phone  "
                     "E-mail\n"
                     " 1  Tab here    Line break    1      2   1970  55 5\n"
                     " 2  Ann         Lee          20     12   1970\n"));
    // The two fields with line breaks are quoted, the one with a tab is not. The commas before the
    // line end belong to the empty business phone and e-mail.
    QVERIFY(RunNatportOn({"list", "--csv"})
                .out.contains("1,Tab\there,\"Line\r\nbreak\",1,2,1970,\"55\n5\",,\r\n"));
}

// Fixes the order of the report as well as its wording: stray bytes first, then single entries by
// number, then groups of alike entries. A group counts as one problem however many entries it has,
// so the stray bytes, entries 2 to 6 and one group make 7.
void TestNatportCommands::checkFindsEverything()
{
    DataFolder folder;
    QByteArray bytes;
    // Entries 8 and 9 must stay out of the report: 29 February passes when the year is 0, and the
    // Ann Lee of 1971 has another birthday than entries 1, 7 and 10. Entry 7 joins those in spite
    // of its capitals and leading blanks.
    for (const BirthdayRecord& r :
         {Person("Ann", "Lee", 20, 12, 1970), Person("Dan", "Odd", 31, 4, 1980),
          Person("", "", 1, 1, 1900), Person("Fra", "", 1.5, 1, 0),
          Person("Yr", "Small", 1, 1, 999), Person("Leap", "Less", 29, 2, 1990),
          Person("ann", "  LEE", 20, 12, 1970), Person("Ok", "Fine", 29, 2, 0),
          Person("Ann", "Lee", 20, 12, 1971), Person("Ann", "Lee", 20, 12, 1970)})
        bytes += r.encode();
    // Ten records of 164 bytes and 7 bytes more make the 1647 of the report; the remainder of 1647
    // / 164 is the stray part.
    folder.write("Birthday.bdy", bytes + QByteArray(7, 'z'));
    const RunResult r = RunNatportOn({"check"});
    QCOMPARE(r.status, int(ProblemsFound));
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.text(),
             QString("Birthday.bdy: 1647 bytes, 10 records\n"
                     "7 stray bytes after the last whole record (record 10): they are no entry\n"
                     "Entry 2 (Dan Odd): day 31, month 4 is no calendar day\n"
                     "Entry 3: the name is empty\n"
                     "Entry 4 (Fra): day 1.5, month 1 is no calendar day\n"
                     "Entry 5 (Yr Small): the year 999 is neither 0 (not known) nor a year from "
                     "1000 to 9999\n"
                     "Entry 6 (Leap Less): 1990 has no 29 February\n"
                     "Entries 1, 7 and 10 have the same name and birthday: Ann Lee, day 20, month "
                     "12, year 1970\n"
                     "7 problems found.\n"));
}

// The rows hold raw file bytes instead of records, so that a field can carry NULs, control
// characters and bytes that stand for no character.
void TestNatportCommands::listColumnsAsAWholeTable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Appends a full width of blanks and then cuts, which serves short and long text alike: "Ann"
    // at width 5 becomes "Ann" and two blanks, and a text longer than the field loses its end.
    const auto field = [](const QByteArray& text, int width) {
        return (text + QByteArray(width, ' ')).left(width);
    };
    const auto record = [&](const QByteArray& first, const QByteArray& last, double day,
                            double month, double year, const QByteArray& home,
                            const QByteArray& work, const QByteArray& email) {
        BirthdayRecord r;
        r.Day = day;
        r.Month = month;
        r.Year = year;
        // encode supplies the numbers, then the text fields are overwritten in place. Each piece
        // is exactly as long as the range it replaces, or the later offsets would shift. The names
        // fill bytes 0 to 59, the phones and e-mail 84 to 163; bytes 60 to 83 stay as encode wrote
        // them.
        QByteArray bytes = r.encode();
        bytes.replace(0, 30, field(first, 30));
        bytes.replace(30, 30, field(last, 30));
        bytes.replace(84, 15, field(home, 15));
        bytes.replace(99, 15, field(work, 15));
        bytes.replace(114, 50, field(email, 50));
        return bytes;
    };
    QTest::newRow("plain") << record("Ann", "Lee", 20, 12, 1970, "555", "", "a@b") +
                                  record("Bob", "Marsh", 1, 1, 0, "", "12", "");
    // The lengths are passed because QByteArray would otherwise stop at the first NUL: "Lee" would
    // lose its two NULs, and the home phone would be empty.
    QTest::newRow("blanks and NULs around")
        << record("  Ann", QByteArray("Lee\0\0", 5), 1, 1, 0, QByteArray("\0 5", 3), "   ", "") +
               record("A", "B", 1, 1, 0, "", "", "");
    QTest::newRow("line breaks and controls")
        << record("Tab\there", "Line\r\nbreak\r\r\n", 1, 1, 0, "5\n5", "\x01\x7f", "") +
               record("A", "B", 1, 1, 0, "", "", "");
    // Read as Windows-1252, the first name is an OE ligature, a euro sign and an e acute, which
    // take 2, 3 and 2 bytes in UTF-8. A width counted in those bytes would be 7 for 3 characters.
    // The bytes 0x81 and 0x9d have no character assigned in that code page.
    QTest::newRow("Windows-1252 beyond ASCII")
        << record("\x8c\x80\xe9", "\x81\x9d", 1, 1, 0, "\xa0", "", "\xff") +
               record("A", "B", 1, 1, 0, "", "", "");
    // The widest number of a column can stand in any of the three records, so the widths must take
    // in all of them, with NaN, negative zero and infinity measured just as they are printed.
    QTest::newRow("numbers of every width")
        << record("A", "B", 1.5, -2, std::numeric_limits<double>::quiet_NaN(), "", "", "") +
               record("A", "B", -0.0, 1e20, -std::numeric_limits<double>::infinity(), "", "", "") +
               record("A", "B", 123456789012345.0, 0.1, 1e-7, "", "", "");
    // Entries 10 to 12 fill the two characters of the heading "No"; 1 to 9 are set to the right
    // below it.
    QByteArray many;
    for (int i = 0; i < 12; ++i)
        many += record("A", "B", i, 1, 1900 + i, "", "", "");
    QTest::newRow("two-digit entry numbers") << many;
}

// The columns, measured from the records' bytes, are those of the whole
// table held in memory.
void TestNatportCommands::listColumnsAsAWholeTable()
{
    QFETCH(QByteArray, bytes);
    DataFolder folder;
    folder.write("Birthday.bdy", bytes);
    using A = TextTable::Align;
    // Six alignments are given, for "No" to "Year"; the phones and the e-mail fall to the table's
    // default.
    TextTable table({"No", "First name", "Last name", "Day", "Month", "Year", "Home phone",
                     "Business phone", "E-mail"},
                    {A::Right, A::Left, A::Left, A::Right, A::Right, A::Right});
    QList<QStringList> rows;
    // Steps from record to record: offset 164 gives 164 / 164 + 1, entry 2. The rows are made of
    // whole records, so decode never gets a short piece here.
    for (qsizetype at = 0; at < bytes.size(); at += RecordLength) {
        const BirthdayRecord r = BirthdayRecord::decode(bytes.mid(at, RecordLength));
        rows.append({QString::number(at / RecordLength + 1), TrimmedField(r.FirstName),
                     TrimmedField(r.LastName), NumberText(r.Day), NumberText(r.Month),
                     NumberText(r.Year), TrimmedField(r.HomePhone), TrimmedField(r.BusinessPhone),
                     TrimmedField(r.Email)});
    }
    const RunResult r = RunNatportOn({"list"});
    QCOMPARE(r.status, int(Success));
    // All rows widen the table before the first line is made, since the heading is padded to the
    // final widths too. as_const keeps the loop from detaching the list.
    for (const QStringList& row : std::as_const(rows))
        table.widen(row);
    QByteArray expected = table.headerLine();
    for (const QStringList& row : std::as_const(rows))
        expected += table.line(row);
    QCOMPARE(r.out, expected);
}

// Capitals and the number or kind of blanks do not tell two entries apart; accents, the split
// between first and last name, the month and the year do.
void TestNatportCommands::checkTellsAlikeEntries_data()
{
    QTest::addColumn<BirthdayRecord>("a");
    QTest::addColumn<BirthdayRecord>("b");
    QTest::addColumn<bool>("alike");
    QTest::newRow("same") << Person("Ann", "Lee", 20, 12) << Person("Ann", "Lee", 20, 12) << true;
    QTest::newRow("capitals") << Person("Ann", "Lee", 20, 12) << Person("ANN", "lEE", 20, 12)
                              << true;
    QTest::newRow("blanks and a tab")
        << Person("Ann  Marie", "Lee", 20, 12) << Person(" Ann\tMarie ", "Lee", 20, 12) << true;
    QTest::newRow("no-break space")
        << Person("Ann\u00a0Marie", "Lee", 20, 12) << Person("Ann Marie", "Lee", 20, 12) << true;
    QTest::newRow("accented capitals")
        << Person("Zo\u00eb", "\u00c5se", 1, 5) << Person("ZO\u00cb", "\u00e5SE", 1, 5) << true;
    // The OE ligature and the S with caron lie outside Latin-1, so ignoring capitals must not stop
    // at ASCII or Latin-1 letters.
    QTest::newRow("capitals beyond Latin-1")
        << Person("\u0152uvre", "\u0160ik", 1, 5) << Person("\u0153UVRE", "\u0161IK", 1, 5) << true;
    // A first name of blanks equals an empty one, and a last name alone is enough for an entry to
    // count as named: the pair is the only problem reported.
    QTest::newRow("last name only")
        << Person("", "Lee", 1, 5, 0) << Person(" ", "lee", 1, 5, 0) << true;
    QTest::newRow("accent or none")
        << Person("Zo\u00eb", "Lee", 1, 5) << Person("Zoe", "Lee", 1, 5) << false;
    QTest::newRow("names swapped")
        << Person("Ann", "Lee", 1, 5) << Person("Lee", "Ann", 1, 5) << false;
    // Joined, both names read "Ann M Lee", so comparing full names would call them alike; first
    // and last name have to be compared apart.
    QTest::newRow("blank between names")
        << Person("Ann M", "Lee", 1, 5) << Person("Ann", "M Lee", 1, 5) << false;
    // Year 0, not known, is no wildcard: it does not match 1970.
    QTest::newRow("another year") << Person("Ann", "Lee", 1, 5, 1970)
                                  << Person("Ann", "Lee", 1, 5, 0) << false;
    QTest::newRow("another month")
        << Person("Ann", "Lee", 1, 5) << Person("Ann", "Lee", 1, 6) << false;
}

// Entries twice are found however their names are written, and only they.
void TestNatportCommands::checkTellsAlikeEntries()
{
    QFETCH(BirthdayRecord, a);
    QFETCH(BirthdayRecord, b);
    QFETCH(bool, alike);
    DataFolder folder;
    // The unrelated entry in the middle keeps the pair apart, so a check that compared only
    // neighbours would miss it. Three records of 164 bytes give the 492 expected below.
    folder.write("Birthday.bdy",
                 a.encode() + Person("Bob", "Marsh", 1, 1, 1960).encode() + b.encode());
    const RunResult r = RunNatportOn({"check"});
    // Encoding and decoding gives the names as the file holds them. The report words a group after
    // its first entry: for "Ann Lee" and "ANN lEE" it says "Ann Lee".
    const BirthdayRecord first = BirthdayRecord::decode(a.encode());
    // Chained arg calls also replace place markers in text put in earlier, so a test name holding
    // "%2" would spoil the expected line. The double 20.0 is written as "20".
    const QString twice =
        QStringLiteral("Entries 1 and 3 have the same name and birthday: %1, day %2, month %3, "
                       "year %4\n")
            .arg(FullName(first))
            .arg(first.Day)
            .arg(first.Month)
            .arg(first.Year);
    QCOMPARE(r.status, int(alike ? ProblemsFound : Success));
    QCOMPARE(r.text(), QStringLiteral("Birthday.bdy: 492 bytes, 3 records\n") +
                           (alike ? twice + QStringLiteral("1 problem found.\n")
                                  : QStringLiteral("No problems found.\n")));
}

// The last row does have a problem: its single stray byte pins the singular forms and the wording
// for a file too short for one record.
void TestNatportCommands::checkCleanFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("report");
    QTest::newRow("empty") << QByteArray()
                           << "Birthday.bdy: 0 bytes, 0 records\nNo problems found.\n";
    QTest::newRow("one entry") << Person("Ann", "Lee", 20, 12, 0).encode()
                               << "Birthday.bdy: 164 bytes, 1 record\nNo problems found.\n";
    QTest::newRow("one stray byte")
        << QByteArray(1, 'x')
        << "Birthday.bdy: 1 byte, 0 records\n1 stray byte after the last whole record (the file "
           "holds no whole record): they are no entry\n1 problem found.\n";
}

void TestNatportCommands::checkCleanFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, report);
    DataFolder folder;
    folder.write("Birthday.bdy", bytes);
    const RunResult r = RunNatportOn({"check"});
    QCOMPARE(r.text(), report);
    // The status is derived from the expected report, so a row needs no column for it, but a
    // report of problems must not contain the words "No problems".
    QCOMPARE(r.status, int(report.contains("No problems") ? Success : ProblemsFound));
}

void TestNatportCommands::checkBirthInTheFuture_data()
{
    QTest::addColumn<double>("day");
    QTest::addColumn<double>("month");
    QTest::addColumn<double>("year");
    QTest::addColumn<QString>("problem"); // empty: none
    // Today is 20 December 2026.
    QTest::newRow("a year ahead") << 1.0 << 1.0 << 2098.0
                                  << "Entry 1 (A B): the date of birth 1 January 2098 is in the "
                                     "future";
    // One day after the clock's date is the nearest birth that must be reported; 20 December
    // itself, in the next row, passes.
    QTest::newRow("later this year") << 21.0 << 12.0 << 2026.0
                                     << "Entry 1 (A B): the date of birth 21 December 2026 is in "
                                        "the future";
    QTest::newRow("today") << 20.0 << 12.0 << 2026.0 << "";
    QTest::newRow("earlier this year") << 1.0 << 1.0 << 2026.0 << "";
    // Without a year the date cannot be placed in time, so 21 December is no problem although it
    // is still to come.
    QTest::newRow("year not known") << 21.0 << 12.0 << 0.0 << "";
}

void TestNatportCommands::checkBirthInTheFuture()
{
    QFETCH(double, day);
    QFETCH(double, month);
    QFETCH(double, year);
    QFETCH(QString, problem);
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Person("A", "B", day, month, year)});
    // The date is handed to the run, so the result does not depend on the day the tests are run.
    const RunResult r = RunNatportOn({"check"}, QDate(2026, 12, 20));
    QCOMPARE(r.text(), problem.isEmpty() ? QString("Birthday.bdy: 164 bytes, 1 record\n"
                                                   "No problems found.\n")
                                         : QString("Birthday.bdy: 164 bytes, 1 record\n%1\n"
                                                   "1 problem found.\n")
                                               .arg(problem));
    QCOMPARE(r.status, int(problem.isEmpty() ? Success : ProblemsFound));
}

// A missing file is named just as the command line gave it, or as Birthday.bdy when --file is left
// out.
void TestNatportCommands::missingDataFile_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("list") << QStringList{"list"} << "there is no data file Birthday.bdy";
    QTest::newRow("upcoming") << QStringList{"upcoming"} << "there is no data file Birthday.bdy";
    QTest::newRow("export") << QStringList{"export", "--format", "ics"}
                            << "there is no data file Birthday.bdy";
    QTest::newRow("check --file") << QStringList{"check", "--file", "elsewhere/B.bdy"}
                                  << "there is no data file elsewhere/B.bdy";
    // The dot is the current folder. It exists, so the message is about the kind of file, but the
    // status is the same as for a missing one.
    QTest::newRow("a folder")
        << QStringList{"list", "--file", "."}
        << "cannot read the data file .: it is no ordinary file (a folder, a device or a pipe)";
}

void TestNatportCommands::missingDataFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    DataFolder folder;
    const RunResult r = RunNatportOn(arguments);
    QCOMPARE(r.status, int(FileFailure));
    QCOMPARE(r.out, QByteArray());
    QCOMPARE(r.messages(), QStringList{message});
    // Reading never creates the file.
    QVERIFY(!folder.exists("Birthday.bdy"));
}

void TestNatportCommands::dataFileThatIsNoDataFile_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("reason");
    const QString device = "it is no ordinary file (a folder, a device or a pipe)";
    const QString loop = "its symbolic links lead round in a loop";
    // 32,767 entries of 164 bytes come to 5,373,788 bytes, far below the size refused here.
    const QString large = "it is too large to be a data file (more than 2 GB, where a data file "
                          "holds at most 32,767 entries of 164 bytes)";
    // Crosses three commands with four setups, 12 rows. addRow formats the row's name like printf,
    // and a const char* cell is stored as a QString, which fits the columns declared above.
    for (const char* command : {"check", "list", "upcoming"}) {
        QTest::addRow("%s on a device", command) << "device" << command << device;
        QTest::addRow("%s through a link to a device", command)
            << "device link" << command << device;
        QTest::addRow("%s on a loop of links", command) << "loop" << command << loop;
        QTest::addRow("%s on a file of 2.2 GB", command) << "large" << command << large;
    }
}

void TestNatportCommands::dataFileThatIsNoDataFile()
{
    QFETCH(QString, setup);
    QFETCH(QString, command);
    QFETCH(QString, reason);
    DataFolder folder;
    QString file = "Birthday.bdy";
    if (setup == "device") {
        file = "/dev/null";
    } else if (setup == "device link") {
        // /dev/zero never comes to an end, so the kind of file has to be found out through the
        // link before its content is read. The message still names the link, not its target.
        QVERIFY(QFile::link("/dev/zero", folder.file(file)));
    } else if (setup == "loop") {
        // link takes the target first and the new link's name second. Birthday.bdy leads to
        // other.bdy and that one back; relative targets are looked up in the folder that holds the
        // link.
        QVERIFY(QFile::link("other.bdy", folder.file(file)));
        QVERIFY(QFile::link(file, folder.file("other.bdy")));
    } else {
        // Any setup other than the three above ends here, so a new one needs its own branch.
        QFile big(folder.file(file));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // The first factor is a qint64 because 2,200,000,000 is above 2,147,483,647, the largest
        // 32-bit int.
        QVERIFY(big.resize(qint64(2200) * 1000 * 1000)); // sparse: no room taken
    }
    const RunResult r = RunNatportOn({command, "--file", file});
    QCOMPARE(r.status, int(FileFailure));
    QCOMPARE(r.out, QByteArray());
    QCOMPARE(r.messages(),
             QStringList{QString("cannot read the data file %1: %2").arg(file, reason)});
}

// The errors come from substitute file calls and not from permissions on disk, which would not
// stop a test run as root.
void TestNatportCommands::unreadableDataFile()
{
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Person("Ann", "Lee", 20, 12, 1970)});
    FaultyFileCalls calls;
    const FixedClock clock;
    calls.fail(FaultyFileCalls::Op::Open, FileError::PermissionDenied);
    RunResult r = RunNatportWith({"list"}, clock, calls);
    QCOMPARE(r.status, int(FileFailure));
    QCOMPARE(r.out, QByteArray());
    QCOMPARE(r.messages(),
             QStringList{"cannot read the data file Birthday.bdy: permission denied (error 70)"});

    // The same substitute serves again, now failing a read: the message with error 57 shows that
    // this run got past opening. Standard output stays empty, with no half-written export.
    calls.fail(FaultyFileCalls::Op::ReadAt, FileError::DeviceIO);
    r = RunNatportWith({"export", "--format", "vcf"}, clock, calls);
    QCOMPARE(r.status, int(FileFailure));
    QCOMPARE(r.out, QByteArray());
    QCOMPARE(r.messages(), QStringList{"cannot read the data file Birthday.bdy: device "
                                       "input/output error (error 57)"});
}

// Numbers lie just past their limits, 367 above 366 and -1 below 0. 2027 is no leap year, so a
// date in the right form is still refused when the calendar lacks it.
void TestNatportCommands::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing") << QStringList{} << "no command given";
    QTest::newRow("unknown option") << QStringList{"list", "--colour"} << "unknown option --colour";
    QTest::newRow("bad days") << QStringList{"upcoming", "--days", "2w"}
                              << "--days takes a whole number of days from 0 to 3660, not \"2w\"";
    QTest::newRow("bad from") << QStringList{"upcoming", "--from", "20.12.2026"}
                              << "--from takes a date as YYYY-MM-DD, not \"20.12.2026\"";
    QTest::newRow("no such day") << QStringList{"upcoming", "--from", "2027-02-29"}
                                 << "--from takes a date as YYYY-MM-DD, not \"2027-02-29\"";
    QTest::newRow("from on export")
        << QStringList{"export", "--format", "ics", "--from", "2026-01-01"}
        << "option --from does not go with export";
    QTest::newRow("csv on export") << QStringList{"export", "--format", "ics", "--csv"}
                                   << "option --csv does not go with export";
    QTest::newRow("alarm on vcf") << QStringList{"export", "--format", "vcf", "--alarm", "1"}
                                  << "option --alarm goes with --format ics";
    QTest::newRow("warn on ics") << QStringList{"export", "--format", "ics", "--warn", "1"}
                                 << "option --warn goes with --format remind or birthdays";
    QTest::newRow("alarm too far") << QStringList{"export", "--format", "ics", "--alarm", "367"}
                                   << "--alarm takes a whole number of days from 0 to 366, not "
                                      "\"367\"";
    // The value is joined to the option with "=", so its minus sign cannot be taken for the start
    // of another option.
    QTest::newRow("warn below 0") << QStringList{"export", "--format", "remind", "--warn=-1"}
                                  << "--warn takes a whole number of days from 0 to 366, not "
                                     "\"-1\"";
    // For publish and sync the range is the only complaint expected, with no message about a
    // failed connection.
    QTest::newRow("publish alarm too far")
        << QStringList{"publish", "http://127.0.0.1:1/c/", "--alarm", "367"}
        << "--alarm takes a whole number of days from 0 to 366, not \"367\"";
    QTest::newRow("sync alarm no number")
        << QStringList{"sync", "http://127.0.0.1:1/c/", "--alarm", "never"}
        << "--alarm takes a whole number of days from 0 to 366, not \"never\"";
    QTest::newRow("alarm on upcoming")
        << QStringList{"upcoming", "--alarm", "1"} << "option --alarm does not go with upcoming";
}

void TestNatportCommands::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    DataFolder folder;
    // A good data file is in place, so the arguments alone decide the result.
    folder.writeRecords("Birthday.bdy", {Person("Ann", "Lee", 20, 12, 1970)});
    const RunResult r = RunNatportOn(arguments);
    QCOMPARE(r.status, int(UsageError));
    QCOMPARE(r.out, QByteArray());
    // The whole list is compared, so a second complaint about the same command line would fail the
    // test.
    QCOMPARE(r.messages(), QStringList({message, "Try \"natport --help\"."}));
}

// Help can be asked for before or after the command's name or through the help command, and it
// goes ahead of the complaint about a missing --format.
void TestNatportCommands::help_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("topic"); // empty: the program
    QTest::newRow("--help") << QStringList{"--help"} << QString();
    QTest::newRow("-h") << QStringList{"-h"} << QString();
    QTest::newRow("help") << QStringList{"help"} << QString();
    QTest::newRow("help list") << QStringList{"help", "list"} << QString("list");
    QTest::newRow("upcoming --help") << QStringList{"upcoming", "--help"} << QString("upcoming");
    QTest::newRow("export --help, format missing")
        << QStringList{"export", "--help"} << QString("export");
    QTest::newRow("import -h") << QStringList{"import", "-h"} << QString("import");
    QTest::newRow("check --help") << QStringList{"--help", "check"} << QString("check");
}

void TestNatportCommands::help()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, topic);
    DataFolder folder; // no data file: help needs none
    const RunResult r = RunNatportOn(arguments);
    QCOMPARE(r.status, int(Success));
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(r.text(), HelpText(topic));
    // The comparison above would also hold if HelpText gave the text of a wrong topic; the usage
    // line ties it to the command.
    if (!topic.isEmpty())
        QVERIFY(r.text().startsWith("Usage: natport " + topic));
}

void TestNatportCommands::everyCommandShowsItsOptions()
{
    // The help is made from the same declarations the line is read with: a
    // command's help names each option it takes, and the program's help
    // names each command.
    const QString program = HelpText();
    for (const CommandSpec* c : RegisteredCommands()) {
        // The indent before the name and the blank behind it make this a line of the command list,
        // not a mention in running text or the start of a longer name.
        QVERIFY2(program.contains("\n  " + c->name + " "), qPrintable(c->name));
        const QString help = HelpText(c->name);
        QVERIFY2(help.startsWith("Usage: natport " + c->name), qPrintable(c->name));
        for (const OptionSpec& o : c->options) {
            // A short form may stand in front, as in "-h, --help". The name is escaped to be
            // matched literally, and the blank or line break after it keeps "--day" from being
            // found in "--days".
            QVERIFY2(help.contains(QRegularExpression(
                         "\n  (-., )?" + QRegularExpression::escape(o.name) + "[ \n]")),
                     qPrintable(c->name + " " + o.name));
        }
        QVERIFY2(help.contains("\n  --file PATH "), qPrintable(c->name));
    }
}

// A command whose output is lost must not report success, even though it read its data file
// without trouble.
void TestNatportCommands::outputThatCannotBeWritten()
{
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Person("Ann", "Lee", 20, 12, 1970)});
    QBuffer out; // not open: every write fails
    QBuffer err;
    err.open(QIODevice::WriteOnly);
    const FixedClock clock;
    Console console(nullptr, out, err, clock);
    // ignoreMessage swallows one such warning and fails the test if it never comes, so it has to
    // be set before the run.
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QBuffer): device not open");
    QCOMPARE(RunNatport({"list"}, console), int(FileFailure));
    QCOMPARE(QString::fromUtf8(err.data()), QString("natport: cannot write to standard output\n"));
}

// Makes a main with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestNatportCommands)
#include "tst_natport_commands.moc"
