// vCard import of what goes wrong in real files: telephone types, numbers
// that do not fit, a value in the wrong character set, damaged cards, line
// ends of classic Mac programs, and the stream reader's line handling.

#include "NatportRun.h"
#include "RecordText.h"
#include "console/ExitStatus.h"
#include "formats/ImportFormats.h"
#include "formats/ImportInput.h"

#include <QBuffer>
#include <QtTest>

using namespace natport;

namespace {

// Runs vCard imports in a scratch folder and compares the exit status, the messages and the stored
// records with what is expected. Most tests build their input as raw bytes, often with Card, and
// hand it to ImportVcf, which returns the outcome as an Imported. Tests that need an older data
// file or a second run work on a DataFolder themselves. The last test leaves the program out and
// reads lines from ImportInput directly. Messages are compared as exact text, so a change of
// wording in the import has to be followed here.
struct Imported
{
    RunResult run;
    // Stays empty when the run left no data file, so tests check its size or the whole list before
    // they rely on an entry.
    QList<BirthdayRecord> records;
};

// Imports the bytes as in.vcf with the options of more added at the end. The folder lives no
// longer than this call, so whatever a test needs from it has to be copied into the result here.
Imported ImportVcf(const QByteArray& input, const QStringList& more = {})
{
    DataFolder folder;
    folder.write("in.vcf", input);
    Imported i;
    i.run = RunNatportOn(QStringList{"import", "--format", "vcf", "in.vcf"} + more);
    // A refused import into an empty folder makes no data file, and then there is nothing to read.
    if (folder.exists("Birthday.bdy"))
        i.records = folder.readRecords("Birthday.bdy");
    return i;
}

QByteArray Card(const QByteArray& lines, const QByteArray& version = "3.0")
{
    return "BEGIN:VCARD\r\nVERSION:" + version + "\r\nN:Lee;Ann;;;\r\nBDAY:1970-12-20\r\n" + lines +
           "END:VCARD\r\n";
}

} // namespace

// Qt Test runs a test once for each row its _data function adds. QFETCH finds a column by its name
// and needs the same type as in addColumn, so the two have to change together.
class TestNatportImportCards : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void typesDecideTheField_data();
    void typesDecideTheField();
    void numbersAreNeverStoredCut();
    void charactersSetsPerValue_data();
    void charactersSetsPerValue();
    void damagedCardsAreSkipped_data();
    void damagedCardsAreSkipped();
    void nothingReadableIsRefused();
    void reimportAddsNothing();
    void lineEnds_data();
    void lineEnds();
    void inputLinesAcrossBlocks();
};

// The column leftOut counts the numbers of a row that reach neither field. The rows keep Card's
// VERSION:3.0, so the 2.1 and 4.0 spellings are tried inside a 3.0 card.
void TestNatportImportCards::typesDecideTheField_data()
{
    QTest::addColumn<QByteArray>("tels");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("business");
    QTest::addColumn<int>("leftOut");

    // The mobile number takes the home field because no home number competes with it; 111 and 222
    // are the two left out.
    QTest::newRow("fax and pager fill neither")
        << QByteArray("TEL;TYPE=FAX:111\r\nTEL;TYPE=PAGER:222\r\nTEL;TYPE=CELL:333\r\n") << "333"
        << "" << 2;
    // All three could be the home number. The one typed HOME wins though it comes last, and the
    // other two are left out rather than moved to the empty business field.
    QTest::newRow("home before mobile before untyped, whatever the order")
        << QByteArray("TEL:111\r\nTEL;TYPE=CELL:222\r\nTEL;TYPE=HOME,VOICE:333\r\n") << "333"
        << "" << 2;
    QTest::newRow("mobile is not business")
        << QByteArray("TEL;TYPE=CELL:111\r\nTEL;TYPE=WORK:222\r\n") << "111"
        << "222" << 0;
    // The first untyped number takes the home field. The second is counted as left out even though
    // the business field is free.
    QTest::newRow("untyped only as home") << QByteArray("TEL:111\r\nTEL:222\r\n") << "111"
                                          << "" << 1;
    // FAX outweighs WORK: 111 is left out although it comes first, and 222 becomes the business
    // number.
    QTest::newRow("2.1 bare types")
        << QByteArray("TEL;WORK;FAX:111\r\nTEL;WORK;VOICE:222\r\n") << ""
        << "222" << 1;
    // The quoted list has to be split at its comma to find work, and the tel: prefix must go. The
    // remaining 11 characters fit the field, so the dashes stay.
    QTest::newRow("4.0 quoted type list")
        << QByteArray("TEL;VALUE=uri;TYPE=\"voice,work\":tel:+1-555-0100\r\n") << ""
        << "+1-555-0100" << 0;
    // iOS: the label of the item names what the number is.
    QTest::newRow("iOS labels")
        << QByteArray("item1.TEL;type=pref:111\r\nitem1.X-ABLABEL:_$!<Mobile>!$_\r\n"
                      "item2.TEL:222\r\nitem2.X-ABLABEL:_$!<HomeFAX>!$_\r\n"
                      "item3.TEL:333\r\nitem3.X-ABLABEL:Work\r\n")
        << "111"
        << "333" << 1;
}

void TestNatportImportCards::typesDecideTheField()
{
    QFETCH(QByteArray, tels);
    QFETCH(QString, home);
    QFETCH(QString, business);
    QFETCH(int, leftOut);
    const Imported i = ImportVcf(Card(tels));
    QCOMPARE(i.run.status, int(Success));
    QCOMPARE(i.records.size(), 1);
    // Stored fields are padded with blanks to their full width, so the expected number is brought
    // to 15 characters before the comparison.
    QCOMPARE(i.records[0].HomePhone, FitField(home, 15));
    QCOMPARE(i.records[0].BusinessPhone, FitField(business, 15));
    // The summary is the last message; notes that come before it are not checked here.
    const QString summary = i.run.messages().last();
    if (leftOut == 0)
        QCOMPARE(summary, "1 entry added to Birthday.bdy, which now holds 1");
    else
        QCOMPARE(summary, QString("1 entry added to Birthday.bdy, which now holds 1; %1 left out")
                              .arg(leftOut == 1 ? QString("1 telephone number")
                                                : QString("%1 telephone numbers").arg(leftOut)));
}

void TestNatportImportCards::numbersAreNeverStoredCut()
{
    // The home number has 17 characters, and 12 without its blanks, so it fits 15. The business
    // number has 24, and still 19 without blanks. The address has 45 + 12 = 57 characters for a
    // field of 50.
    const Imported i = ImportVcf(Card("TEL;TYPE=HOME:+33 1 42 68 53 00\r\n"
                                      "TEL;TYPE=WORK:+49 (0) 30 1234 5678 901\r\n"
                                      "EMAIL:" +
                                      QByteArray(45, 'a') + "@example.org\r\n"));
    QCOMPARE(i.run.status, int(Success));
    QCOMPARE(i.records.size(), 1);
    // Twelve characters and three blanks of padding.
    QCOMPARE(i.records[0].HomePhone, QString("+33142685300   "));
    // A value that does not fit leaves its field all blank; no shortened part of it may be stored.
    QCOMPARE(i.records[0].BusinessPhone, QString(15, u' '));
    QCOMPARE(i.records[0].Email, QString(50, u' '));
    const QString who = "card 1 on line 1 (Ann Lee)";
    // The messages follow the order home, business, e-mail, summary. The number stored without its
    // blanks gets a note but does not count as left out.
    QCOMPARE(i.run.messages(),
             QStringList({who + ": the home phone \"+33 1 42 68 53 00\" is stored as "
                                "\"+33142685300\" to fit its field",
                          who + ": the business phone \"+49 (0) 30 1234 5678 901\" is left out: it "
                                "is longer than its field (15 characters) even without blanks "
                                "and dashes",
                          who + ": the e-mail address \"" + QString(45, u'a') +
                              "@example.org\" is left out: it is longer than its field (50 "
                              "characters)",
                          "1 entry added to Birthday.bdy, which now holds 1; 1 telephone number "
                          "and 1 e-mail address left out"}));
}

// An empty second means that the input holds one card. The notes are the messages expected before
// the summary.
void TestNatportImportCards::charactersSetsPerValue_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QStringList>("notes");

    // A sound card in UTF-8 that follows the odd one in three rows. It shows that trouble in one
    // card does not change how the next is read.
    const QByteArray second = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:M\xc3\xbcller;J\xc3\xbcrgen;;;\r\n"
                              "BDAY:1970-01-02\r\nEND:VCARD\r\n";
    // A cut-off emoji in a value natport does not read spoils nothing.
    QTest::newRow("stray bytes in a NOTE")
        << Card("NOTE:party \xf0\x9f\x8e\r\n") + second << QStringList() << "Ann"
        << Utf8Text("J\u00fcrgen") << QStringList();
    // One card of a UTF-8 file says what its own values are.
    QTest::newRow("one card in ISO-8859-1")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-1:Ren\xe9;Zo\xeb;;;\r\n"
                      "FN:Zo\xeb Ren\xe9\r\nBDAY:1970-12-20\r\nEND:VCARD\r\n") +
               second
        << QStringList() << Utf8Text("Zo\u00eb") << Utf8Text("J\u00fcrgen") << QStringList();
    // UTF-8 with a byte that is none: that name alone is left out, FN stands in.
    QTest::newRow("damaged UTF-8 in one name")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nN:M\xc3\xbcl\xfcr;J\xc3\xbcrgen;;;\r\n"
                      "FN:J\xc3\xbcrgen M\xc3\xbcller\r\nBDAY:1970-12-20\r\nEND:VCARD\r\n") +
               second
        << QStringList() << Utf8Text("J\u00fcrgen") << Utf8Text("J\u00fcrgen")
        << QStringList{Utf8Text("card 1 on line 1: its N on line 3 is not valid UTF-8 text "
                                "(\"M\u00fcl\ufffdr;J\u00fcrgen;;;\"); it is left out")};
    // The byte 9F is a u with diaeresis in Mac Roman. The card does not name its character set, so
    // the option has to supply it.
    QTest::newRow("Mac Roman chosen")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nN:M\x9fller;J\x9frgen;;;\r\n"
                      "BDAY:1970-12-20\r\nEND:VCARD\r\n")
        << QStringList{"--encoding", "macintosh"} << Utf8Text("J\u00fcrgen") << QString()
        << QStringList();
}

void TestNatportImportCards::charactersSetsPerValue()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, options);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QStringList, notes);
    const Imported i = ImportVcf(input, options);
    QCOMPARE(i.run.status, int(Success));
    const int count = second.isEmpty() ? 1 : 2;
    QStringList expected = notes;
    // The first arg fills both places marked %1, the second completes the word: "1 entry" or "2
    // entries".
    expected.append(QString("%1 entr%2 added to Birthday.bdy, which now holds %1")
                        .arg(count)
                        .arg(count == 1 ? "y" : "ies"));
    // The whole list is compared, so a row without notes also proves that the import said nothing
    // about the stray bytes.
    QCOMPARE(i.run.messages(), expected);
    QCOMPARE(i.records.size(), count);
    QCOMPARE(i.records[0].FirstName, FitField(first, 30));
    if (count == 2)
        QCOMPARE(i.records[1].FirstName, FitField(second, 30));
}

void TestNatportImportCards::damagedCardsAreSkipped_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("damage");

    const QByteArray good = Card("");
    // An older phone's photo whose base64 lines are not indented.
    QTest::newRow("2.1 photo not folded")
        << "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Marsh;Bob;;;\r\nBDAY:1980-01-01\r\n"
           "PHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQSkZJRgABAQ\r\nAAAQABAAD/2wBDAAMCAgMCAgMD\r\n"
           "\r\nEND:VCARD\r\n" +
               good
        << "card 1 on line 1 skipped as damaged: line 6: \"AAAQABAAD/2wBDAAMCAgMCAgMD\" is no "
           "vCard property (no colon)";
    QTest::newRow("last card not closed")
        << good + "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Marsh;Bob;;;\r\nBDAY:1980-01-01\r\n"
        << "card 2 on line 6 skipped as damaged: it has no END:VCARD";
    QTest::newRow("a card begins inside another")
        << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Marsh;Bob;;;\r\n" + good
        << "card 1 on line 1 skipped as damaged: it has no END:VCARD before the card of line 4";
}

void TestNatportImportCards::damagedCardsAreSkipped()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, damage);
    const Imported i = ImportVcf(input);
    // One good card is enough for the import to go ahead, but the status still tells that
    // something was skipped.
    QCOMPARE(i.run.status, int(SomeDamaged));
    QCOMPARE(i.run.messages(),
             QStringList({damage, "1 entry added to Birthday.bdy, which now holds 1; 1 skipped"}));
    // Bob Marsh must be missing although his name and birthday stand complete before the damage: a
    // damaged card is dropped as a whole.
    QCOMPARE(i.records, QList<BirthdayRecord>{Person("Ann", "Lee", 20, 12, 1970)});
}

// When the only card is damaged, the status is FileFailure and not SomeDamaged, and a data file
// that was there before keeps its records.
void TestNatportImportCards::nothingReadableIsRefused()
{
    DataFolder folder;
    const QList<BirthdayRecord> before = {Person("Cy", "Ng", 1, 1, 2000)};
    folder.writeRecords("Birthday.bdy", before);
    folder.write("in.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nBDAY:1970-12-20\r\n");
    const RunResult r = RunNatportOn({"import", "--format", "vcf", "in.vcf"});
    QCOMPARE(r.status, int(FileFailure));
    QCOMPARE(r.messages(), QStringList({"card 1 on line 1 skipped as damaged: it has no END:VCARD",
                                        "in.vcf: nothing in it could be read",
                                        "nothing imported; Birthday.bdy is unchanged"}));
    QCOMPARE(folder.readRecords("Birthday.bdy"), before);
    QVERIFY(!folder.exists("~~Tmp~~.Tmp"));
}

void TestNatportImportCards::reimportAddsNothing()
{
    // Names the data file holds only in their nearest form: the guard
    // compares what is stored, not what the file says.
    DataFolder folder;
    folder.write("in.vcf",
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nN:\xce\x9a\xcf\x89\xcf\x83\xcf\x84"
                 "\xce\xb1\xcf\x82;\xce\x95\xce\xbb\xce\xad\xce\xbd\xce\xb7;;;\r\n"
                 "BDAY:1970-12-20\r\nEND:VCARD\r\n"
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\xe7\x8e\x8b\xe5\xb0\x8f\xe6\x98\x8e\r\n"
                 "BDAY:1980-01-02\r\nEND:VCARD\r\n");
    RunResult r = RunNatportOn({"import", "--format", "vcf", "in.vcf"});
    QCOMPARE(r.status, int(Success));
    // The second card has no N, so its whole FN is stored as the first name and the last name
    // stays empty.
    QCOMPARE(folder.readRecords("Birthday.bdy"),
             (QList<BirthdayRecord>{Person("Elene", "Kostas", 20, 12, 1970),
                                    Person("Wang Xiao Ming", "", 2, 1, 1980)}));
    // Taken after the first import, so that the comparison at the end shows the second run left
    // every byte as it was.
    const QByteArray before = folder.read("Birthday.bdy");
    r = RunNatportOn({"import", "--format", "vcf", "in.vcf"});
    QCOMPARE(r.status, int(Success));
    // Just the last two messages matter here; the run may say other things before them.
    QCOMPARE(r.messages().mid(r.messages().size() - 2),
             QStringList({"2 entries already in Birthday.bdy are not imported again (same names "
                          "and birthday; --keep-duplicates imports them)",
                          "in.vcf holds no new entry; Birthday.bdy is unchanged"}));
    QCOMPARE(folder.read("Birthday.bdy"), before);
}

void TestNatportImportCards::lineEnds_data()
{
    QTest::addColumn<QByteArray>("end");
    QTest::newRow("CR LF") << QByteArray("\r\n");
    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("CR alone") << QByteArray("\r");
}

void TestNatportImportCards::lineEnds()
{
    QFETCH(QByteArray, end);
    // Folded, with a soft line break (padded with a blank) and a blank line.
    QByteArray input = "BEGIN:VCARD\r\nVERSION:2.1\r\n"
                       "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3= \r\n"
                       "=B6rg;;;\r\n\r\n"
                       "FN:J\xc3\xb6rg\r\n  M\xc3\xbcller\r\nBDAY:1970-03-15\r\nEND:VCARD\r\n";
    // Swaps every line end at once, including those inside the folded FN and the soft line break.
    // The break also parts the two bytes of one letter, C3 and B6, so the lines have to be joined
    // before the value is decoded.
    input.replace("\r\n", end);
    const Imported i = ImportVcf(input);
    QCOMPARE(i.run.status, int(Success));
    QCOMPARE(i.run.messages(), QStringList{"1 entry added to Birthday.bdy, which now holds 1"});
    QCOMPARE(i.records, QList<BirthdayRecord>{
                            Person(Utf8Text("J\u00f6rg"), Utf8Text("M\u00fcller"), 15, 3, 1970)});
}

// Calls the reader without the program, since line ends, cuts and line numbers can be checked
// directly only there. The calls build on each other: each nextLine goes on where the one before
// stopped.
void TestNatportImportCards::inputLinesAcrossBlocks()
{
    // A CR LF parted by the end of a block, a line longer than a block, and
    // one longer than any line is kept, which is cut and its rest passed over.
    QByteArray bytes = QByteArray(64 * 1024 - 1, 'a') + "\r\n" + QByteArray(200000, 'b') + "\r" +
                       QByteArray(ImportInput::MaxLine + 10, 'c') + "\nlast";
    // QBuffer works on the array itself and not on a copy, so bytes has to outlive it and stay
    // unchanged while it is read.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ImportInput input(buffer);
    QByteArray line;
    QVERIFY(input.nextLine(line));
    // The 65,535 letters and the CR fill exactly 64 KiB, which leaves the LF as the first byte of
    // the next block.
    QCOMPARE(line.size(), 64 * 1024 - 1);
    // Both bytes must be reported as one line end; taking the CR alone would give an empty line
    // before the next one.
    QCOMPARE(input.lineEnd(), QByteArray("\r\n"));
    QVERIFY(input.nextLine(line));
    QCOMPARE(line, QByteArray(200000, 'b'));
    // This CR is followed by a letter, so it is a line end by itself.
    QCOMPARE(input.lineEnd(), QByteArray("\r"));
    QVERIFY(input.nextLine(line));
    QVERIFY(input.lineCut());
    // Ten more bytes were in the input. They must not turn up as a line of their own, which the
    // next call shows by returning "last".
    QCOMPARE(line.size(), ImportInput::MaxLine);
    QVERIFY(input.nextLine(line));
    // The mark belongs to the line just read and has to be cleared for the next.
    QVERIFY(!input.lineCut());
    QCOMPARE(line, QByteArray("last"));
    QVERIFY(!input.nextLine(line));
    // nextLine returns false at the end of the input as well as on a failure; failed tells the two
    // apart.
    QVERIFY(!input.failed());

    // A last line without an end of its own, after a CR LF parted by a block.
    QByteArray tail = QByteArray(64 * 1024 - 1, 'a') + "\r\nlast";
    QBuffer tailBuffer(&tail);
    tailBuffer.open(QIODevice::ReadOnly);
    ImportInput tailInput(tailBuffer);
    QVERIFY(tailInput.nextLine(line));
    QCOMPARE(tailInput.lineEnd(), QByteArray("\r\n"));
    QVERIFY(tailInput.nextLine(line));
    QCOMPARE(line, QByteArray("last"));
    QCOMPARE(tailInput.lineNumber(), 2);
    // An empty line end says that the input stopped without one.
    QCOMPARE(tailInput.lineEnd(), QByteArray());
    QVERIFY(!tailInput.nextLine(line));
    QVERIFY(!tailInput.failed());
}

// Supplies main with an application object that needs no display. The moc file is included after
// it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestNatportImportCards)
#include "tst_natport_import_cards.moc"
