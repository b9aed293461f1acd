// Import: round trips through vCard and CSV, cuts and skips, and that the
// data file is replaced whole or not at all.

#include "DataFileHold.h"
#include "NatportRun.h"
#include "RecordText.h"
#include "TestDoubles.h"
#include "console/ExitStatus.h"
#include "formats/ImportDuplicates.h"
#include "store/DataFileWriting.h"

#include "Cp1252.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtTest>

#include <limits>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace natport;

namespace {

// What lies in the folder beside the data file: nothing the import leaves.
QStringList FilesIn(const DataFolder& folder)
{
    // Hidden files are listed too, so a leftover whose name starts with a dot would show up.
    // Subfolders are not listed. Sorting by name gives a fixed order, which the tests need because
    // they compare the result with a written-out list or with an earlier listing.
    return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

// QtTest runs the private slots as tests, and a slot ending in _data fills the table for the slot
// whose name it extends. Most tests follow one pattern: make a DataFolder, put files in it, run
// the command on bare file names, then compare exit status, messages and file bytes. The
// DataFolder must exist before the run, since the command is given bare names and the results are
// read back through the folder.
class TestNatportImport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void losslessRoundTripOfRandomEntries_data();
    void losslessRoundTripOfRandomEntries();
    void csvRefusesWhatIsNoBirthday();
    void cutsAreCutAndSaid();
    void longValuesAreCutInTheirMessages();
    void duplicateGuardKeepsItsBound();
    void cardsWithoutNameOrBirthdayAreSkipped();
    void cardsOfOtherTools();
    void csvRowsSkippedAndColumnsFound();
    void lineBreakInANameStaysOnOneMessageLine_data();
    void lineBreakInANameStaysOnOneMessageLine();
    void appendsAndDropsStrayBytes();
    void nothingWrittenOnUnreadableInput_data();
    void nothingWrittenOnUnreadableInput();
    void inputReadThroughTheFileCalls();
    void nothingWrittenWhenWritingFails_data();
    void nothingWrittenWhenWritingFails();
    void staleReplacementIsNotReused();
    void nothingToImport();
    void fromStandardInput();
    void refusedWhileHeld();
    void holdsTheFileWhileWriting();
    void fileReplacedWhileImportingIsLeftAlone_data();
    void fileReplacedWhileImportingIsLeftAlone();
    void folderSyncFailureIsTold();
    void fileOfNoWholeEntryIsLeftAlone();
    void keepsTheOwnerOfTheFile();
};

// The format value serves both as the argument of --format and as the extension of the exported
// file, so a new row must be valid as both.
void TestNatportImport::roundTrip_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("vcf") << "vcf";
    QTest::newRow("csv") << "csv";
}

// Exports the fixture and imports the result into a second data file, then compares the two files'
// records as bytes. No --keep-duplicates is given, so the fixture must not hold the same entry
// twice, or fewer entries would come back than went out.
void TestNatportImport::roundTrip()
{
    QFETCH(QString, format);
    DataFolder folder;
    const QList<BirthdayRecord> fixture = RoundTripFixture();
    folder.writeRecords("Birthday.bdy", fixture);
    const RunResult exported = RunNatportOn({"export", "--format", format, "-o", "out." + format});
    QCOMPARE(exported.status, int(Success));
    QCOMPARE(exported.err, QByteArray());

    // Into a data file that does not exist yet.
    const RunResult imported =
        RunNatportOn({"import", "--format", format, "out." + format, "--file", "copy.bdy"});
    QCOMPARE(imported.status, int(Success));
    QCOMPARE(imported.out, QByteArray());
    // Both %1 marks are filled by the one arg call. The number added and the number held are equal
    // because copy.bdy did not exist before the import.
    QCOMPARE(imported.messages(),
             QStringList{
                 QString("%1 entries added to copy.bdy, which now holds %1").arg(fixture.size())});
    QCOMPARE(RecordsHex(folder.readRecords("copy.bdy")), RecordsHex(fixture));
    // The record comparison looks at whole entries; the exact size also rules out bytes left over
    // behind the last one.
    QCOMPARE(folder.size("copy.bdy"), qint64(fixture.size()) * RecordLength);
    // The list is in the order FilesIn sorts. A temporary file left beside the copy would make it
    // longer and fail the test.
    QCOMPARE(FilesIn(folder), QStringList({"Birthday.bdy", "copy.bdy", "out." + format}));
}

namespace {

// Entries as the editor may hold them: any character of the data file's set
// but the control characters (which every format but CSV writes as blanks),
// blanks and no-break spaces (0xA0) at either end of any field, texts that
// a spreadsheet would take for formulas, fields filled to their width, and
// every kind of calendar day, with and without a year.
QList<BirthdayRecord> RandomEntries(int count, quint32 seed)
{
    // A fixed seed gives the same entries in each run, so a failure can be repeated. The order of
    // the draws counts as well: one more or one fewer call to random changes all the entries after
    // it.
    QRandomGenerator random(seed);
    // Collects the 218 bytes that stand for a printable character in code page 1252: 0x20 to 0x7e
    // gives 95, and 0x80 to 0xff gives 128 less the five that the code page leaves undefined. 0x7f
    // is a control character and stays out.
    QByteArray printable;
    for (int b = 0x20; b < 0x100; ++b) {
        if (b < 0x7f ||
            (b >= 0x80 && b != 0x81 && b != 0x8d && b != 0x8f && b != 0x90 && b != 0x9d))
            printable += char(b);
    }
    // The two bytes that may replace the first or last one of a text: a blank and a no-break
    // space. The draws below use bounded(2), so that bound must change if a byte is added here.
    const QByteArray ends = " \xa0";
    const QByteArray starts = "=+-@'";
    // Draws a text of 0 to width characters: bounded excludes its upper limit, hence width + 1.
    // For a field of 30 characters both an empty text and one that fills all 30 can come up. The
    // length is counted in bytes, which equals characters because the code page has one byte for
    // each.
    const auto text = [&](int width) {
        QByteArray bytes;
        const int length = random.bounded(width + 1);
        for (int i = 0; i < length; ++i)
            bytes += printable[random.bounded(int(printable.size()))];
        // The three replacements need at least three bytes. The last index is then 2 or more,
        // while the formula character goes to index 0 or 1, so it cannot overwrite a blank set at
        // the end. It may replace a blank at the start or come right behind it, which gives texts
        // such as " =x".
        if (length > 2 && random.bounded(4) == 0)
            bytes[0] = ends[random.bounded(2)];
        if (length > 2 && random.bounded(4) == 0)
            bytes[length - 1] = ends[random.bounded(2)];
        if (length > 2 && random.bounded(8) == 0)
            bytes[random.bounded(2)] = starts[random.bounded(int(starts.size()))];
        return cp1252::toUnicode(bytes);
    };
    QList<BirthdayRecord> records;
    // The loop runs on the number of entries kept and not on the number of tries, because an entry
    // without a name is dropped and drawn again. QString::trimmed also removes no-break spaces, so
    // a name made up of those alone counts as empty here.
    while (records.size() < count) {
        BirthdayRecord r;
        r.FirstName = text(BirthdayRecord::FirstNameWidth);
        r.LastName = text(BirthdayRecord::LastNameWidth);
        // An entry without a name is left out of the cards: not this test.
        if (r.FirstName.trimmed().isEmpty() && r.LastName.trimmed().isEmpty())
            continue;
        r.Month = 1 + random.bounded(12);
        // About one entry in three gets year 0, which stands for no year. The others lie between
        // 1000 and 9999, the same range the import accepts, so no entry is refused for its year.
        r.Year = random.bounded(3) == 0 ? 0 : 1000 + random.bounded(9000);
        // An entry without a year takes its month lengths from 2000, a leap year, so that 29
        // February without a year can come up. For February 1990 daysInMonth is 28, bounded gives
        // 0 to 27, and the day is 1 to 28.
        const int year = r.Year == 0 ? 2000 : int(r.Year);
        r.Day = 1 + random.bounded(QDate(year, int(r.Month), 1).daysInMonth());
        r.HomePhone = text(BirthdayRecord::HomePhoneWidth);
        r.BusinessPhone = text(BirthdayRecord::BusinessPhoneWidth);
        r.Email = text(BirthdayRecord::EmailWidth);
        records.append(r.fitted());
    }
    return records;
}

} // namespace

void TestNatportImport::losslessRoundTripOfRandomEntries_data()
{
    // vcf4 is a format of the export alone here: the import is asked for vcf in both card cases
    // and has to tell the versions apart by itself.
    QTest::addColumn<QString>("format");
    QTest::newRow("vcf") << "vcf";
    QTest::newRow("vcf4") << "vcf4";
    QTest::newRow("csv") << "csv";
}

// Sends random entries through export and import and compares the encoded records one by one at
// the same position, so a changed order fails as well as a changed byte.
void TestNatportImport::losslessRoundTripOfRandomEntries()
{
    QFETCH(QString, format);
    DataFolder folder;
    // The count 1000 is also written out in the expected message and in the failure text below;
    // the three must change together.
    const QList<BirthdayRecord> entries = RandomEntries(1000, 20261220);
    folder.writeRecords("Birthday.bdy", entries);
    const RunResult exported = RunNatportOn({"export", "--format", format, "-o", "out"});
    QCOMPARE(exported.status, int(Success));
    QCOMPARE(exported.err, QByteArray());
    // Duplicates are kept so that the expected count holds even if two random entries are alike.
    // Without the option the second of them would be left out and the positions after it would
    // shift.
    const RunResult imported =
        RunNatportOn({"import", "--format", format == "vcf4" ? "vcf" : format, "out", "--file",
                      "copy.bdy", "--keep-duplicates"});
    QCOMPARE(imported.status, int(Success));
    QCOMPARE(imported.messages(),
             QStringList{"1000 entries added to copy.bdy, which now holds 1000"});
    const QList<BirthdayRecord> copy = folder.readRecords("copy.bdy");
    // QCOMPARE leaves the test when it fails, so the loop below can index both lists by the same i
    // without running past the shorter one.
    QCOMPARE(copy.size(), entries.size());
    // Differences are counted to the end, but just the first is kept with its bytes in hex. The
    // failure text then shows how widespread a fault is without printing a thousand records.
    int differ = 0;
    QString first;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (copy[i].encode() != entries[i].encode()) {
            if (differ++ == 0)
                first = QString("entry %1:\n%2\nnot\n%3")
                            .arg(i + 1)
                            .arg(QString::fromLatin1(copy[i].encode().toHex()),
                                 QString::fromLatin1(entries[i].encode().toHex()));
        }
    }
    QVERIFY2(differ == 0, qPrintable(QString("%1 of 1000 differ; %2").arg(differ).arg(first)));
}

void TestNatportImport::csvRefusesWhatIsNoBirthday()
{
    // What the editor may hold and the CSV export writes as it is: none of it
    // is a birthday, so none of it comes back in; each row says why.
    DataFolder folder;
    // Day, month and year are passed as floating-point numbers, so fractions, NaN and infinity can
    // stand in a data file. The year 5e-324 is the smallest positive double: it is not 0, so it
    // must not pass as "no year". The valid entry comes last to show that the refused rows before
    // it do not stop the reading.
    const QList<BirthdayRecord> odd = {
        Person("Dan", "Odd", 31, 4, 1950),
        Person("Fra", "Ction", 1.5, 1, 1970),
        Person("Neg", "Ative", -3, 12, 1970),
        Person("Big", "Ones", 1, 1e308, 1970),
        Person("Tiny", "Year", 1, 1, 5e-324),
        Person("Not", "Number", std::numeric_limits<double>::quiet_NaN(), 1, 0),
        Person("Inf", "Inity", std::numeric_limits<double>::infinity(), 1, 0),
        Person("Far", "Off", 1, 1, 99999),
        Person("Leap", "Less", 29, 2, 1990),
        Person("Zero", "Zero", 0, 0, 0),
        Person("Ann", "Lee", 20, 12, 1970),
    };
    folder.writeRecords("Birthday.bdy", odd);
    // The export accepts the odd values and reports success; it is the import that refuses them.
    QCOMPARE(RunNatportOn({"export", "--format", "csv", "-o", "odd.csv"}).status, int(Success));
    const RunResult r = RunNatportOn({"import", "--format", "csv", "odd.csv", "--file", "x.bdy"});
    QCOMPARE(r.status, int(Success));
    QCOMPARE(
        r.messages(),
        QStringList({"line 2 (Dan Odd) skipped: its birthday \"31\", \"4\", \"1950\" cannot be "
                     "stored: month 4 has no day 31",
                     "line 3 (Fra Ction) skipped: its birthday \"1.5\", \"1\", \"1970\" cannot "
                     "be stored: month 1 has no day 1.5",
                     "line 4 (Neg Ative) skipped: its birthday \"-3\", \"12\", \"1970\" cannot "
                     "be stored: month 12 has no day -3",
                     "line 5 (Big Ones) skipped: its birthday \"1\", \"1e+308\", \"1970\" "
                     "cannot be stored: month 1e+308 is not a whole number from 1 to 12",
                     "line 6 (Tiny Year) skipped: its birthday \"1\", \"1\", \"5e-324\" cannot "
                     "be stored: the year 5e-324 is not a whole number from 1000 to 9999",
                     "line 7 (Not Number) skipped: its birthday \"NaN\", \"1\", \"0\" cannot be "
                     "stored: month 1 has no day NaN",
                     "line 8 (Inf Inity) skipped: its birthday \"Infinity\", \"1\", \"0\" "
                     "cannot be stored: month 1 has no day Infinity",
                     "line 9 (Far Off) skipped: its birthday \"1\", \"1\", \"99999\" cannot be "
                     "stored: the year 99999 is not a whole number from 1000 to 9999",
                     "line 10 (Leap Less) skipped: its birthday \"29\", \"2\", \"1990\" cannot "
                     "be stored: 1990 is no leap year, so it has no 29 February",
                     "line 11 (Zero Zero) skipped: its birthday \"0\", \"0\", \"0\" cannot be "
                     "stored: month 0 is not a whole number from 1 to 12",
                     "1 entry added to x.bdy, which now holds 1; 10 skipped"}));
    QCOMPARE(RecordsHex(folder.readRecords("x.bdy")),
             RecordsHex({Person("Ann", "Lee", 20, 12, 1970)}));
}

// Names that are too long are cut to their field, while a telephone number or e-mail address that
// is too long is left out whole, since a part of one would no longer reach anybody. The import
// still succeeds, and a message tells of each change.
void TestNatportImport::cutsAreCutAndSaid()
{
    DataFolder folder;
    folder.write("in.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\n"
                           "N:Featherstonehaugh-Cholmondeley-Smythe;Maximilian-Alexander-"
                           "Friedrich-Wilhelm;;;\r\n"
                           "BDAY:1970-12-20\r\n"
                           "TEL;TYPE=HOME:+44 20 7946 0958 ext 12\r\n"
                           "EMAIL:a.much.longer.address.than.fifty.characters@example.co.uk\r\n"
                           "END:VCARD\r\n");
    const RunResult r = RunNatportOn({"import", "--format", "vcf", "in.vcf"});
    QCOMPARE(r.status, int(Success));
    // The messages name the card by its full name and not by the cut one, so that it can be found
    // again in the input.
    const QString who = "card 1 on line 1 (Maximilian-Alexander-Friedrich-Wilhelm "
                        "Featherstonehaugh-Cholmondeley-Smythe)";
    // The telephone number has 18 characters once its blanks are gone, against a field of 15, and
    // the address has 57 against 50. Both names happen to be cut right before a hyphen: 10 + 1 + 9
    // + 1 + 9 makes 30 for the first name, and 17 + 1 + 12 makes 30 for the last.
    QCOMPARE(
        r.messages(),
        QStringList({who + ": the first name \"Maximilian-Alexander-Friedrich-Wilhelm\" is "
                           "cut to its first 30 characters: \"Maximilian-Alexander-Friedrich\"",
                     who + ": the last name \"Featherstonehaugh-Cholmondeley-Smythe\" is cut "
                           "to its first 30 characters: \"Featherstonehaugh-Cholmondeley\"",
                     who + ": the home phone \"+44 20 7946 0958 ext 12\" is left out: it is "
                           "longer than its field (15 characters) even without blanks and dashes",
                     who + ": the e-mail address "
                           "\"a.much.longer.address.than.fifty.characters@example.co.uk\" is "
                           "left out: it is longer than its field (50 characters)",
                     "1 entry added to Birthday.bdy, which now holds 1; 1 telephone number and 1 "
                     "e-mail address left out"}));
    const QList<BirthdayRecord> records = folder.readRecords("Birthday.bdy");
    QCOMPARE(records.size(), 1);
    // Entry is called without telephone numbers or an address, so the comparison also shows that
    // those fields stay empty and hold no cut value.
    QCOMPARE(records[0], Entry("Maximilian-Alexander-Friedrich", "Featherstonehaugh-Cholmondeley",
                               20, 12, 1970));
}

void TestNatportImport::longValuesAreCutInTheirMessages()
{
    // Every line on an entry names it: a card with a long name and many
    // numbers left out must not make each of those lines as long as the card.
    const QByteArray name(5000, 'N');
    QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + name + ";Ann;;;\r\nBDAY:1970-12-20\r\n";
    // Such a number has 16 characters with its blanks and 13 without, so its length alone would
    // not keep it out of a field of 15. There are just two telephone fields for 200 numbers, and
    // the rest are left out, which gives the many messages this test needs.
    for (int i = 0; i < 200; ++i)
        card += "TEL;TYPE=HOME:+44 20 7946 " + QByteArray::number(1000 + i) + "\r\n";
    card += "EMAIL:" + QByteArray(3000, 'e') + "@example.org\r\nEND:VCARD\r\n";
    DataFolder folder;
    folder.write("in.vcf", card);
    const RunResult r = RunNatportOn({"import", "--format", "vcf", "in.vcf"});
    QCOMPARE(r.status, int(Success));
    const QStringList messages = r.messages();
    QVERIFY(messages.size() > 200);
    // With the name at 5000 characters and the address at over 3000, a message that quoted either
    // in full would break the limit of 400. The failure text is itself cut to 120 characters to
    // keep the test log readable.
    for (const QString& m : messages)
        QVERIFY2(m.size() < 400, qPrintable(m.left(120)));
    // The name in a message is cut after 100 characters and marked with dots: "Ann " takes 4 of
    // them, which leaves 96 for the last name.
    QVERIFY(messages.first().contains("(Ann " + QString(name.left(96)) + "...)"));
    QCOMPARE(folder.readRecords("Birthday.bdy").size(), 1);
}

// Feeds the guard encoded records directly, without a file. Entries already in the data file go in
// through addExisting; admit then tells for an input entry whether it is new.
void TestNatportImport::duplicateGuardKeepsItsBound()
{
    DuplicateGuard guard(3);
    guard.addExisting(Entry("Ann", "Lee", 20, 12, 1970).encode());
    guard.addExisting(Entry("Bob", "Marsh", 1, 2, 0).encode());
    QVERIFY(!guard.admit(Entry("Ann", "Lee", 20, 12, 1970).encode()));
    QVERIFY(guard.admit(Entry("Cy", "Ng", 3, 4, 1990).encode()));
    // Ann, Bob and Cy are three different entries, which is the bound given to the guard, and it
    // does not count as full yet. It does so with Dee, the fourth, who is still admitted: reaching
    // the bound does not refuse an entry.
    QVERIFY(!guard.full());
    QVERIFY(!guard.admit(Entry("Cy", "Ng", 3, 4, 1990).encode()));
    QVERIFY(!guard.full()); // a repeat keeps nothing more
    QVERIFY(guard.admit(Entry("Dee", "Ox", 5, 6, 1980).encode()));
    QVERIFY(guard.full());
    // The two refusals are counted apart: Ann repeats an entry of the data file, the second Cy
    // repeats one of the input.
    QCOMPARE(guard.count().inFile, 1);
    QCOMPARE(guard.count().inInput, 1);
}

// Mixes good cards with bad ones to show that a bad card costs itself and not the import. The
// lines end in a bare line feed here, which the reader takes as well as CR LF.
void TestNatportImport::cardsWithoutNameOrBirthdayAreSkipped()
{
    DataFolder folder;
    folder.write("in.vcf", "BEGIN:VCARD\nVERSION:3.0\nN:Lee;Ann;;;\nBDAY:--1220\nEND:VCARD\n"
                           "BEGIN:VCARD\nVERSION:3.0\nN:;;;;\nFN:\nBDAY:1970-01-01\nEND:VCARD\n"
                           "BEGIN:VCARD\nVERSION:3.0\nN:Marsh;Bob;;;\nEND:VCARD\n"
                           "BEGIN:VCARD\nVERSION:3.0\nFN:Cy Ng\nBDAY:1990-02-29\nEND:VCARD\n"
                           "BEGIN:VCARD\nVERSION:3.0\nFN:Dee\nBDAY:circa 1800\nEND:VCARD\n"
                           "BEGIN:VCARD\nVERSION:3.0\nN:Ox;Eve;;;\nBDAY:2001-07-04\nEND:VCARD\n");
    const RunResult r = RunNatportOn({"import", "--format", "vcf", "in.vcf"});
    QCOMPARE(r.status, int(Success));
    QCOMPARE(r.messages(),
             QStringList({"card 2 on line 6 skipped: it has no name",
                          "card 3 on line 12 (Bob Marsh) skipped: it has no birthday",
                          "card 4 on line 16 (Cy Ng) skipped: its birthday \"1990-02-29\" is no "
                          "date",
                          "card 5 on line 21 (Dee) skipped: its birthday \"circa 1800\" is no date",
                          "2 entries added to Birthday.bdy, which now holds 2; 4 skipped"}));
    // The birthday --1220 has no year and is stored with year 0.
    QCOMPARE(RecordsHex(folder.readRecords("Birthday.bdy")),
             RecordsHex({Person("Ann", "Lee", 20, 12, 0), Person("Eve", "Ox", 4, 7, 2001)}));
}

// Reads one card each in vCard 4.0 and 2.1, written in ways the vCard export need not use: a name
// in FN alone, a time after the birthday, a tel: URI, a group prefix (item1.), types without
// TYPE=, and more numbers and addresses than an entry has fields for.
void TestNatportImport::cardsOfOtherTools()
{
    DataFolder folder;
    folder.write("in.vcf", "BEGIN:VCARD\r\n"
                           "VERSION:4.0\r\n"
                           "FN:Ann Marie Lee\r\n"
                           "BDAY:19701220T000000Z\r\n"
                           "TEL;VALUE=uri;TYPE=cell:tel:+1-555-0100\r\n"
                           "item1.TEL;type=WORK;type=pref:555-0199\r\n"
                           "TEL;TYPE=fax:555-0198\r\n"
                           "EMAIL;TYPE=work:ann@work.example\r\n"
                           "EMAIL;TYPE=home:ann@home.example\r\n"
                           "END:VCARD\r\n"
                           "BEGIN:VCARD\r\n"
                           "VERSION:2.1\r\n"
                           "N:Marsh;Bob;Q.;Dr.;\r\n"
                           "BDAY:--02-29\r\n"
                           "TEL;HOME;VOICE:555 1\r\n"
                           "END:VCARD\r\n");
    const RunResult r = RunNatportOn({"import", "--format", "vcf", "in.vcf"});
    QCOMPARE(r.status, int(Success));
    QCOMPARE(r.messages(),
             QStringList({"card 1 on line 1 (Ann Marie Lee): the telephone number 555-0198 (fax) "
                          "is left out: a fax or pager number goes in neither telephone field",
                          "card 1 on line 1 (Ann Marie Lee): the e-mail address ann@home.example "
                          "is not imported: the entry has one e-mail field",
                          "2 entries added to Birthday.bdy, which now holds 2; 1 telephone number "
                          "and 1 e-mail address left out"}));
    // FN is split at its last blank, which gives "Ann Marie" and "Lee". The mobile number lands in
    // the home field and the WORK number in the business field; the first address wins over the
    // second. In the second card the middle name joins the first name, and the title "Dr." is
    // dropped without a message.
    QCOMPARE(RecordsHex(folder.readRecords("Birthday.bdy")),
             RecordsHex({Entry("Ann Marie", "Lee", 20, 12, 1970, "+1-555-0100", "555-0199",
                               "ann@work.example"),
                         Entry("Bob Q.", "Marsh", 29, 2, 0, "555 1")}));
}

// Column names are matched without regard to case, blanks, hyphens and underscores, and their
// order is free. The last row has five fields under six headings and is still read, because the
// one it lacks is not needed.
void TestNatportImport::csvRowsSkippedAndColumnsFound()
{
    DataFolder folder;
    // Columns in another order, named as a person would, one unknown, no Year.
    folder.write("in.csv", "E-mail,Last name,first_name,Day,MONTH,Notes\r\n"
                           "ann@example.org,Lee,Ann,20,12,friend\r\n"
                           ",,,1,1,nobody\r\n"
                           "b@example.org,Marsh,Bob,,3,\r\n"
                           "c@example.org,Ng,Cy,twelve,3,\r\n"
                           "d@example.org,Ox,Dee,1,2\r\n");
    const RunResult r = RunNatportOn({"import", "--format", "csv", "in.csv"});
    QCOMPARE(r.status, int(Success));
    // Bob's row has a month but no day, and that counts as having no birthday, not as a wrong one.
    // In Cy's message the third value is empty because the file has no Year column; the rows that
    // are imported get year 0 for the same reason.
    QCOMPARE(r.messages(),
             QStringList({"line 1: column \"Notes\" is not read", "line 3 skipped: it has no name",
                          "line 4 (Bob Marsh) skipped: it has no birthday",
                          "line 5 (Cy Ng) skipped: its birthday \"twelve\", \"3\", \"\" is not "
                          "three numbers",
                          "2 entries added to Birthday.bdy, which now holds 2; 3 skipped"}));
    QCOMPARE(RecordsHex(folder.readRecords("Birthday.bdy")),
             RecordsHex({Entry("Ann", "Lee", 20, 12, 0, {}, {}, "ann@example.org"),
                         Entry("Dee", "Ox", 1, 2, 0, {}, {}, "d@example.org")}));
}

// The two formats give different stored names. The CSV field holds a real CR LF, and each of the
// two characters becomes a blank, hence two blanks in "Ann  Marie". The card holds the escape \n,
// a backslash and a letter in the file, which stands for one line break and gives one blank. In
// the messages both names have a single blank.
void TestNatportImport::lineBreakInANameStaysOnOneMessageLine_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("first");
    QTest::newRow("csv") << "csv"
                         << QByteArray(
                                "FirstName,LastName,Day,Month\r\n\"Ann\r\nMarie\",Lee,20,12\r\n")
                         << "line 2 (Ann Marie Lee)"
                         << "Ann  Marie";
    QTest::newRow("vcf") << "vcf"
                         << QByteArray("BEGIN:VCARD\r\nN:Lee;Ann\\nMarie;;;\r\nBDAY:--1220\r\n"
                                       "END:VCARD\r\n")
                         << "card 1 on line 1 (Ann Marie Lee)"
                         << "Ann Marie";
}

void TestNatportImport::lineBreakInANameStaysOnOneMessageLine()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, input);
    QFETCH(QString, who);
    QFETCH(QString, first);
    DataFolder folder;
    folder.write("in.txt", input);
    const RunResult r = RunNatportOn({"import", "--format", format, "in.txt"});
    QCOMPARE(r.status, int(Success));
    // Each message line starts with the program's prefix, so there must be as many prefixes as
    // line feeds. A line break let through from the name would add a line feed without a prefix.
    QCOMPARE(r.err.count('\n'), r.err.count("natport: "));
    QCOMPARE(r.messages(),
             QStringList({who + ": line breaks or control characters in the first name made blanks",
                          "1 entry added to Birthday.bdy, which now holds 1"}));
    QCOMPARE(RecordsHex(folder.readRecords("Birthday.bdy")),
             RecordsHex({Person(first, "Lee", 20, 12, 0)}));
}

// Appending must keep the existing records byte for byte and start the new one on a record
// boundary. Two records of 164 bytes end at 328; behind the 5 stray bytes the new record would
// start at 333 and could not be read as the third.
void TestNatportImport::appendsAndDropsStrayBytes()
{
    DataFolder folder;
    const QList<BirthdayRecord> existing = {Person("Ann", "Lee", 20, 12, 1970),
                                            Person("Bob", "Marsh", 29, 2, 1992)};
    QByteArray bytes;
    for (const BirthdayRecord& r : existing)
        bytes += r.encode();
    folder.write("Birthday.bdy", bytes + "stray");
    folder.write("in.csv", "FirstName,LastName,Day,Month,Year\r\nCy,Ng,1,1,2000\r\n");
    const RunResult r = RunNatportOn({"import", "--format", "csv", "in.csv"});
    QCOMPARE(r.status, int(Success));
    QCOMPARE(r.messages(),
             QStringList({"the 5 stray bytes after the last whole record of Birthday.bdy are "
                          "dropped",
                          "1 entry added to Birthday.bdy, which now holds 3"}));
    QCOMPARE(folder.read("Birthday.bdy"), bytes + Person("Cy", "Ng", 1, 1, 2000).encode());
}

// Collects inputs that make the import fail as a whole, in contrast to a bad row or card that is
// merely skipped. The test compares just the start of the first message, so a row may leave out
// the end of a text that depends on the system, as the one for a folder does.
void TestNatportImport::nothingWrittenOnUnreadableInput_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("content"); // written to the input file first
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "csv"
                             << "none.csv" << QByteArray()
                             << "cannot read none.csv: No such file or directory";
    QTest::newRow("a folder") << "vcf"
                              << "." << QByteArray() << "cannot read .: ";
    QTest::newRow("card not closed") << "vcf"
                                     << "in.vcf" << QByteArray("BEGIN:VCARD\nN:X;Y\nBDAY:--1220\n")
                                     << "card 1 on line 1 skipped as damaged: it has no END:VCARD";
    QTest::newRow("quote not closed")
        << "csv"
        << "in.csv" << QByteArray("FirstName,LastName,Day,Month\r\nA,B,1,1\r\n\"C,D,1,1\r\n")
        << "in.csv: line 3: a quoted field is never closed";
    // The missing columns listed are the ones the import cannot do without. Year is not among
    // them, since a birthday may have no year.
    QTest::newRow("header lacks columns")
        << "csv"
        << "in.csv" << QByteArray("Name,Birthday\r\nAnn Lee,1970-12-20\r\n")
        << "in.csv: line 1: the header row has no column FirstName, LastName, Day, Month";
    QTest::newRow("a CSV file read as vCard")
        << "vcf"
        << "in.csv" << QByteArray("FirstName,LastName,Day,Month\r\nA,B,1,1\r\n")
        << "in.csv: line 1: text outside a card (BEGIN:VCARD ... END:VCARD)";
    QTest::newRow("empty CSV") << "csv"
                               << "in.csv" << QByteArray("") << "in.csv: no header row";
}

// The data file already holds an entry, so the test can see that a failed import neither empties
// it nor replaces it.
void TestNatportImport::nothingWrittenOnUnreadableInput()
{
    QFETCH(QString, format);
    QFETCH(QString, input);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Person("Ann", "Lee", 20, 12, 1970)});
    const QByteArray before = folder.read("Birthday.bdy");
    // An empty content normally means that no input file is to be made, as for the missing file
    // and the folder. The empty CSV file is the exception: it must exist with no bytes in it, and
    // it is recognised by its name.
    if (!content.isEmpty() || input == "in.csv")
        folder.write(input, content);
    // The listing is taken after the input is written and before the run, so any difference
    // afterwards comes from the import itself.
    const QStringList files = FilesIn(folder);

    const RunResult r = RunNatportOn({"import", "--format", format, input});
    QCOMPARE(r.status, int(FileFailure));
    QCOMPARE(r.out, QByteArray());
    QVERIFY(!r.messages().isEmpty());
    QVERIFY2(r.messages().first().startsWith(message), qPrintable(r.messages().first()));
    QCOMPARE(folder.read("Birthday.bdy"), before);
    QCOMPARE(FilesIn(folder), files);
}

void TestNatportImport::inputReadThroughTheFileCalls()
{
    // The input file is opened and read through the same file calls as the
    // data file, so that its faults can be made on purpose.
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Person("Ann", "Lee", 20, 12, 1970)});
    const QByteArray before = folder.read("Birthday.bdy");
    folder.write("in.csv", "FirstName,LastName,Day,Month\r\nBob,Marsh,1,1\r\n");
    FaultyFileCalls calls;
    calls.failFor(FaultyFileCalls::Op::Open, "in.csv", FileError::PermissionDenied);
    const FixedClock clock;
    const RunResult r = RunNatportWith({"import", "--format", "csv", "in.csv"}, clock, calls);
    QCOMPARE(r.status, int(FileFailure));
    // value(0) gives an empty string when there is no message, so the comparison fails cleanly
    // where first() on an empty list would stop the program.
    QCOMPARE(r.messages().value(0), QString("cannot read in.csv: permission denied (error 70)"));
    QCOMPARE(folder.read("Birthday.bdy"), before);
    QCOMPARE(FilesIn(folder), QStringList({"Birthday.bdy", "in.csv"}));

    // With the fault removed, the same command on the same files succeeds. This shows that the
    // failure above came from the injected error and not from the input.
    calls.clear();
    const RunResult read = RunNatportWith({"import", "--format", "csv", "in.csv"}, clock, calls);
    QCOMPARE(read.status, int(Success));
    QCOMPARE(folder.read("Birthday.bdy"), before + Person("Bob", "Marsh", 1, 1, 0).encode());
}

// Has a failure at each stage of writing the new data file: making the temporary file, writing it,
// syncing it and renaming it. The operation is kept as an int in the table and cast back where the
// fault is set.
void TestNatportImport::nothingWrittenWhenWritingFails_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<FileErrorCode>("code");
    QTest::addColumn<QString>("message");
    using Op = FaultyFileCalls::Op;
    QTest::newRow("disk full") << int(Op::WriteAt) << FileErrorCode(FileError::DiskFull)
                               << "cannot write ~~Tmp~~.Tmp: the disk is full";
    QTest::newRow("sync fails") << int(Op::Sync) << FileErrorCode(FileError::DeviceIO)
                                << "cannot sync ~~Tmp~~.Tmp: the disk failed to read or write";
    QTest::newRow("rename refused")
        << int(Op::Replace) << FileErrorCode(FileError::PermissionDenied)
        << "cannot rename ~~Tmp~~.Tmp to Birthday.bdy: the folder cannot be written";
    QTest::newRow("temporary file not made")
        << int(Op::CreateNew) << FileErrorCode(FileError::PermissionDenied)
        << "cannot create ~~Tmp~~.Tmp: the folder cannot be written";
}

// Whatever stage fails, the old data file must keep its bytes and the temporary file must be gone.
// This works because the new content is built under another name and takes the data file's name as
// the last step.
void TestNatportImport::nothingWrittenWhenWritingFails()
{
    QFETCH(int, op);
    QFETCH(FileErrorCode, code);
    QFETCH(QString, message);
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Person("Ann", "Lee", 20, 12, 1970)});
    const QByteArray before = folder.read("Birthday.bdy");
    folder.write("in.csv", "FirstName,LastName,Day,Month\r\nBob,Marsh,1,1\r\nCy,Ng,2,2\r\n");
    FaultyFileCalls calls;
    calls.fail(FaultyFileCalls::Op(op), code);
    const FixedClock clock;
    const RunResult r = RunNatportWith({"import", "--format", "csv", "in.csv"}, clock, calls);
    QCOMPARE(r.status, int(FileFailure));
    QCOMPARE(r.messages(), QStringList({message, "nothing imported; Birthday.bdy is unchanged"}));
    QCOMPARE(folder.read("Birthday.bdy"), before);
    QCOMPARE(FilesIn(folder), QStringList({"Birthday.bdy", "in.csv"}));
}

void TestNatportImport::staleReplacementIsNotReused()
{
    DataFolder folder;
    // A file left under the replacement's name (by an earlier run that was
    // killed) must not lend its bytes to the new data file.
    folder.write(TemporaryFileNameFor("Birthday.bdy"), QByteArray(2000, 'x'));
    folder.write("in.csv", "FirstName,LastName,Day,Month\r\nBob,Marsh,1,1\r\n");
    const RunResult r = RunNatportOn({"import", "--format", "csv", "in.csv"});
    QCOMPARE(r.status, int(Success));
    // The leftover of 2000 bytes is longer than the one record of 164 that is written. Had it been
    // opened and written over without being emptied, 1836 bytes of it would follow the record.
    QCOMPARE(folder.read("Birthday.bdy"), Person("Bob", "Marsh", 1, 1, 0).encode());
    QCOMPARE(FilesIn(folder), QStringList({"Birthday.bdy", "in.csv"}));
}

// An input that is read well but yields no entry is a success. No data file is written, and where
// there was none before, none is made.
void TestNatportImport::nothingToImport()
{
    DataFolder folder;
    folder.write("in.csv", "FirstName,LastName,Day,Month\r\n,,1,1\r\n");
    const RunResult r = RunNatportOn({"import", "--format", "csv", "in.csv"});
    QCOMPARE(r.status, int(Success));
    QCOMPARE(r.messages(), QStringList({"line 2 skipped: it has no name",
                                        "in.csv holds no entry to import; Birthday.bdy is "
                                        "unchanged"}));
    QVERIFY(!folder.exists("Birthday.bdy"));
}

void TestNatportImport::fromStandardInput()
{
    DataFolder folder;
    const FixedClock clock;
    // The input name "-" stands for standard input, whose content is the last argument here. The
    // data file is still written through the system's file calls.
    const RunResult r = RunNatportWith({"import", "--format", "vcf", "-"}, clock, SystemFileCalls(),
                                       "BEGIN:VCARD\nN:Lee;Ann;;;\nBDAY:1970-12-20\nEND:VCARD\n");
    QCOMPARE(r.status, int(Success));
    QCOMPARE(RecordsHex(folder.readRecords("Birthday.bdy")),
             RecordsHex({Person("Ann", "Lee", 20, 12, 1970)}));
}

void TestNatportImport::refusedWhileHeld()
{
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Person("Ann", "Lee", 20, 12, 1970)});
    const QByteArray before = folder.read("Birthday.bdy");
    folder.write("in.csv", "FirstName,LastName,Day,Month\r\nBob,Marsh,1,1\r\n");

    // The editor's hold, taken as the editor takes it.
    DataFileHold editor;
    QCOMPARE(editor.take("Birthday.bdy"), FileError::None);
    QVERIFY(editor.held());
    // The listing is taken while the hold is in place, so anything the hold itself may put in the
    // folder is in both lists and does not count against the import.
    const QStringList files = FilesIn(folder);
    const RunResult refused = RunNatportOn({"import", "--format", "csv", "in.csv"});
    // A held file has an exit status of its own, apart from FileFailure, so a script can tell "try
    // again later" from a real fault.
    QCOMPARE(refused.status, int(FileHeld));
    QCOMPARE(refused.out, QByteArray());
    QCOMPARE(refused.messages(),
             QStringList{"Birthday.bdy is in use by the editor (Natdesk) or another import; "
                         "nothing imported. Close the editor and import again."});
    QCOMPARE(folder.read("Birthday.bdy"), before);
    QCOMPARE(FilesIn(folder), files);
    // Reading is never stopped by the hold.
    QCOMPARE(RunNatportOn({"list"}).status, int(Success));

    // Once the editor has ended, the same import goes through.
    editor.release();
    const RunResult done = RunNatportOn({"import", "--format", "csv", "in.csv"});
    QCOMPARE(done.status, int(Success));
    // The file holds Ann from before and Bob from the import; the refused run added nothing.
    QCOMPARE(folder.readRecords("Birthday.bdy").size(), 2);
}

namespace {

// The system's file calls, asking at the rename whether the data file is held.
class HoldWitness final : public ForwardingFileCalls
{
public:
    // The hold is asked for before the call is passed on, while the name still means the old data
    // file. The three overrides cover the ways in which a new file can be put in place, so the
    // test does not depend on which of them the import uses.
    FileErrorCode replace(const QString& from, const QString& to) override
    {
        heldAtReplace = DataFileIsHeld(to);
        return ForwardingFileCalls::replace(from, to);
    }
    FileErrorCode exchange(const QString& first, const QString& second) override
    {
        // In an exchange the data file is the second name; in the other two calls it is the
        // target.
        heldAtReplace = DataFileIsHeld(second);
        return ForwardingFileCalls::exchange(first, second);
    }
    FileErrorCode placeNew(const QString& from, const QString& to) override
    {
        heldAtReplace = DataFileIsHeld(to);
        return ForwardingFileCalls::placeNew(from, to);
    }

    // Starts as false and is set by the three calls above alone, so true at the end also shows
    // that one of them was made.
    bool heldAtReplace = false;
};

} // namespace

void TestNatportImport::holdsTheFileWhileWriting()
{
    DataFolder folder;
    // There is no data file yet, so the test covers the hold on a name that has no file behind it.
    folder.write("in.csv", "FirstName,LastName,Day,Month\r\nBob,Marsh,1,1\r\n");
    HoldWitness calls;
    const FixedClock clock;
    const RunResult r = RunNatportWith({"import", "--format", "csv", "in.csv"}, clock, calls);
    QCOMPARE(r.status, int(Success));
    QVERIFY(calls.heldAtReplace);
    // And lets go of it afterwards.
    QVERIFY(!DataFileIsHeld("Birthday.bdy"));
}

// The two flags give three cases that make sense; removing a file that never existed would be the
// fourth and has no row.
void TestNatportImport::fileReplacedWhileImportingIsLeftAlone_data()
{
    QTest::addColumn<bool>("existed");
    QTest::addColumn<bool>("removed");
    QTest::newRow("a file renamed over the data file") << true << false;
    QTest::newRow("the data file removed") << true << true;
    QTest::newRow("a data file made where there was none") << false << false;
}

void TestNatportImport::fileReplacedWhileImportingIsLeftAlone()
{
    // Another program (a restore, a sync tool, which take no hold) puts its
    // file at the name between the import's reading and its rename: the
    // import changes nothing, so nobody's entries are lost.
    QFETCH(bool, existed);
    QFETCH(bool, removed);
    DataFolder folder;
    if (existed)
        folder.writeRecords("Birthday.bdy", {Person("Ann", "Lee", 20, 12, 1970)});
    folder.writeRecords("restored.bdy", {Person("Zed", "Ray", 1, 2, 1980)});
    // The bytes are read now because the rename in the hook takes restored.bdy away.
    const QByteArray restored = folder.read("restored.bdy");
    folder.write("in.csv", "FirstName,LastName,Day,Month\r\nBob,Marsh,1,1\r\n");
    FaultyFileCalls calls;
    // Right before the import puts its file in place: as late as it can come.
    using Op = FaultyFileCalls::Op;
    // Acts once, right before the first call that would put the new file in place: the three
    // counts must still add up to 0 then. A second run would find restored.bdy gone, or would
    // remove what the import has just put back.
    calls.beforeCall = [&](Op op) {
        if ((op != Op::Exchange && op != Op::PlaceNew && op != Op::Replace) ||
            calls.calls(Op::Exchange) + calls.calls(Op::PlaceNew) + calls.calls(Op::Replace) > 0)
            return;
        // The rename goes through ::rename because it replaces an existing target in one step,
        // whereas QFile::rename refuses when the target exists.
        if (removed)
            QFile::remove(folder.file("Birthday.bdy"));
        else
            ::rename(qPrintable(folder.file("restored.bdy")),
                     qPrintable(folder.file("Birthday.bdy")));
    };
    const FixedClock clock;
    const RunResult r = RunNatportWith({"import", "--format", "csv", "in.csv"}, clock, calls);
    QCOMPARE(r.status, int(FileFailure));
    QCOMPARE(r.messages(), QStringList({"cannot replace Birthday.bdy: another program replaced or "
                                        "removed it after it was read",
                                        "nothing imported; Birthday.bdy is unchanged"}));
    // A plain replace would overwrite the other program's file without noticing it, so the import
    // must not fall back on it here.
    QCOMPARE(calls.calls(FaultyFileCalls::Op::Replace), 0);
    // When the data file was removed, the import leaves the name empty and does not bring the old
    // entries back. Otherwise the other program's file must stand there byte for byte.
    QCOMPARE(folder.exists("Birthday.bdy"), !removed);
    if (!removed)
        QCOMPARE(folder.read("Birthday.bdy"), restored);
    QVERIFY(!folder.exists("~~Tmp~~.Tmp"));
}

namespace {

// The rename is made, then the folder's sync fails.
class FolderSyncFails final : public ForwardingFileCalls
{
public:
    // Changes this one call and leaves the rest to the base class, so the new data file is already
    // in place when the error comes.
    FileErrorCode syncFolder(const QString&) override { return FileError::DeviceIO; }
};

} // namespace

// A failure after the rename cannot be reported as "nothing imported". The entries are there and
// stay there, the first message counts them as usual, and the exit status with the second message
// tells that a power cut might still undo the change.
void TestNatportImport::folderSyncFailureIsTold()
{
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Person("Ann", "Lee", 20, 12, 1970)});
    folder.write("in.csv", "FirstName,LastName,Day,Month\r\nBob,Marsh,1,1\r\n");
    FolderSyncFails calls;
    const FixedClock clock;
    const RunResult r = RunNatportWith({"import", "--format", "csv", "in.csv"}, clock, calls);
    QCOMPARE(r.status, int(FileFailure));
    QCOMPARE(r.messages(),
             QStringList({"1 entry added to Birthday.bdy, which now holds 2",
                          "but the change may not be on the disk yet: the disk failed to write "
                          "its folder"}));
    QCOMPARE(folder.readRecords("Birthday.bdy").size(), 2);
}

// Stray bytes are dropped when at least one whole record stands before them. Here the whole file
// is one byte short of a record, so dropping the remainder would throw away all it holds, and the
// import refuses instead.
void TestNatportImport::fileOfNoWholeEntryIsLeftAlone()
{
    // 163 bytes may be a record cut short: they are not the import's to drop.
    DataFolder folder;
    const QByteArray cut = Person("Ann", "Lee", 20, 12, 1970).encode().left(163);
    folder.write("Birthday.bdy", cut);
    folder.write("in.csv", "FirstName,LastName,Day,Month\r\nBob,Marsh,1,1\r\n");
    const RunResult r = RunNatportOn({"import", "--format", "csv", "in.csv"});
    QCOMPARE(r.status, int(FileFailure));
    QCOMPARE(r.messages(),
             QStringList({"cannot import into the data file Birthday.bdy: it holds no "
                          "whole entry (it is 163 bytes long, and an entry takes "
                          "164)",
                          "nothing imported; Birthday.bdy is unchanged"}));
    QCOMPARE(folder.read("Birthday.bdy"), cut);
    QCOMPARE(FilesIn(folder), QStringList({"Birthday.bdy", "in.csv"}));
}

// The import puts a new file in the place of the old one, and a file made by root belongs to root.
// Owner, group and mode must therefore be carried over from the old file, which this test checks
// one by one.
void TestNatportImport::keepsTheOwnerOfTheFile()
{
#ifdef Q_OS_UNIX
    // Run by root on another account's file: the file stays that account's,
    // so its owner can still write it.
    if (::geteuid() != 0)
        QSKIP("Needs root to hand a file to another account");
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Person("Ann", "Lee", 20, 12, 1970)});
    QCOMPARE(::chown(qPrintable(folder.file("Birthday.bdy")), 65534, 65534), 0);
    QCOMPARE(::chmod(qPrintable(folder.file("Birthday.bdy")), 0640), 0);
    folder.write("in.csv", "FirstName,LastName,Day,Month\r\nBob,Marsh,1,1\r\n");
    const RunResult r = RunNatportOn({"import", "--format", "csv", "in.csv"});
    QCOMPARE(r.status, int(Success));
    // The word struct is needed because stat is also the name of the function called on the next
    // line.
    struct stat st;
    QCOMPARE(::stat(qPrintable(folder.file("Birthday.bdy")), &st), 0);
    QCOMPARE(st.st_uid, uid_t(65534));
    QCOMPARE(st.st_gid, gid_t(65534));
    // st_mode also holds the file type; the mask keeps the permission bits so that they can be
    // compared with 0640.
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
    QCOMPARE(folder.readRecords("Birthday.bdy").size(), 2);
#else
    QSKIP("Owners are Unix ones here");
#endif
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included at the
// end because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestNatportImport)
#include "tst_natport_import.moc"
