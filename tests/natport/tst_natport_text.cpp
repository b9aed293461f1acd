// The text forms natport reads and writes: numbers, CSV, vCard lines, the
// fitting of imported text into fields, and the command line.

#include "commands/CommandLine.h"
#include "formats/Csv.h"
#include "formats/CsvImport.h"
#include "formats/ImportInput.h"
#include "formats/ImportReport.h"
#include "formats/ImportedEntry.h"
#include "formats/VCard.h"
#include "formats/VCardImport.h"
#include "text/InputText.h"
#include "text/TextForm.h"

#include <QBuffer>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace natport;

// Checks the text natport reads and writes by comparing exact strings, bytes and messages, mostly
// from tables of rows. Qt Test runs each private slot as a test and pairs it with the slot of the
// same name ending in _data; the test then runs once per row and fetches the row's columns by
// name, so a column name must match in both slots. The CSV reading tests share ReadCsvRows, which
// joins the line reader and the record reader as import does. The fitting tests fill an
// ImportedEntry, pass it to FitImported, and collect the report's lines in a local list through a
// callback. The test object has no fields, so nothing carries over from one row or slot to the
// next.
class TestNatportText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void numbers_data();
    void numbers();
    void numbersThatAreNot_data();
    void numbersThatAreNot();
    void otherNumberForms_data();
    void otherNumberForms();

    void csvQuoting_data();
    void csvQuoting();
    void csvReadsWhatItWrites();
    void csvLineEndsAndEmptyLines();
    void csvCrOnlyLineEnds_data();
    void csvCrOnlyLineEnds();
    void spreadsheetCells_data();
    void spreadsheetCells();
    void csvFaults_data();
    void csvFaults();

    void vcardEscapes();
    void vcardFoldsAt75Octets_data();
    void vcardFoldsAt75Octets();
    void vcardParsesFoldedGroupedAndParameters();
    void vcardFaults_data();
    void vcardFaults();
    void vcardDates_data();
    void vcardDates();

    void importedTextIsFitted();
    void percentSignsInValuesStayInMessages();
    void compactPhoneNumbers_data();
    void compactPhoneNumbers();
    void phoneNumbersAsDialled_data();
    void phoneNumbersAsDialled();
    void signsWithoutFormAreOneSign_data();
    void signsWithoutFormAreOneSign();
    void lettersOfOtherScriptsAreNoSigns();
    void importedTextWithinWidthsHasNoNotes();

    void commandLine_data();
    void commandLine();
    void commandLineDaysAhead_data();
    void commandLineDaysAhead();
    void commandLineFaults_data();
    void commandLineFaults();
};

// "shown" is what NumberText gives, with a blank where a minus sign would stand, so 1900 becomes "
// 1900" and -3 becomes "-3". "plain" is what PlainNumber gives, without that blank.
void TestNatportText::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("plain");
    QTest::newRow("whole") << 1900.0 << " 1900"
                           << "1900";
    QTest::newRow("zero") << 0.0 << " 0"
                          << "0";
    // The sign of a negative zero is dropped in both forms. Reading "0" back still compares equal,
    // since 0.0 and -0.0 are equal.
    QTest::newRow("negative zero") << -0.0 << " 0"
                                   << "0";
    QTest::newRow("negative") << -3.0 << "-3"
                              << "-3";
    QTest::newRow("fraction") << 1.5 << " 1.5"
                              << "1.5";
    QTest::newRow("tenth") << 0.1 << " 0.1"
                           << "0.1";
    // This is the double that 0.1 + 0.2 yields. With fewer digits it would read back as 0.3, which
    // is a neighbouring double.
    QTest::newRow("needs 17 digits") << 0.30000000000000004 << " 0.30000000000000004"
                                     << "0.30000000000000004";
    // Shown in plain digits, as the editor's boxes read them back.
    QTest::newRow("huge") << 1e300 << QString(" 1" + QString(300, '0')) << "1e+300";
    // The smallest double above zero: 323 zeros after the point and then the 5 make 5e-324. Only
    // the shown form is written out; the plain form keeps the exponent.
    QTest::newRow("tiny") << 5e-324 << QString(" 0." + QString(323, '0') + "5") << "5e-324";
    // NaN takes the sign blank like a number that is not negative, and its name must be readable
    // again by ReadPlainNumber.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << " NaN"
                                  << "NaN";
    QTest::newRow("point first") << 0.5 << " 0.5"
                                 << "0.5";
    QTest::newRow("infinite") << -std::numeric_limits<double>::infinity() << "-Infinity"
                              << "-Infinity";
}

void TestNatportText::numbers()
{
    QFETCH(double, value);
    QFETCH(QString, shown);
    QFETCH(QString, plain);
    QCOMPARE(NumberText(value), shown);
    QCOMPARE(PlainNumber(value), plain);
    // What PlainNumber writes reads back to the very same value.
    double back = 12345;
    // back starts at a value that no row uses, so a reader that returned true without storing
    // anything would fail the comparison below.
    QVERIFY(ReadPlainNumber(plain, back));
    // NaN is not equal even to itself, so it needs a check of its own.
    if (std::isnan(value))
        QVERIFY(std::isnan(back));
    else
        QCOMPARE(back, value);
}

// The whole text has to be a number. "12th" and "1 2" begin with one and are still refused, and so
// is a decimal comma, whatever the user's locale.
void TestNatportText::numbersThatAreNot_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("word") << "twelve";
    QTest::newRow("trailing text") << "12th";
    QTest::newRow("two points") << "1.2.3";
    QTest::newRow("comma decimal") << "1,5";
    // The largest double is about 1.8e308. A text beyond it is refused and does not become
    // infinity.
    QTest::newRow("too large") << "1e999";
    QTest::newRow("sign alone") << "-";
    QTest::newRow("point alone") << ".";
    QTest::newRow("blank inside") << "1 2";
}

// A refused text must also leave the caller's variable alone: value is still the 7 it was set to
// before the call.
void TestNatportText::numbersThatAreNot()
{
    QFETCH(QString, text);
    double value = 7;
    QVERIFY(!ReadPlainNumber(text, value));
    QCOMPARE(value, 7.0);
}

// Forms that PlainNumber does not write but people type. ".5" is read although 0.5 is written as
// "0.5", and blanks are accepted around a number, while a blank inside one is refused above.
void TestNatportText::otherNumberForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("point first") << ".5" << 0.5;
    QTest::newRow("point last") << "3." << 3.0;
    QTest::newRow("plus sign") << "+12" << 12.0;
    QTest::newRow("blanks around") << " 20 " << 20.0;
    QTest::newRow("exponent") << "1.5E3" << 1500.0;
    QTest::newRow("leading zeros") << "007" << 7.0;
}

void TestNatportText::otherNumberForms()
{
    QFETCH(QString, text);
    double value = 0;
    QVERIFY(ReadPlainNumber(text, value));
    QTEST(value, "value");
}

// A field is put in double quotes only when it holds a comma, a double quote or a line break. The
// record ends in CR LF.
void TestNatportText::csvQuoting_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QByteArray>("line");
    // The empty last field shows only as the comma before the line end: three fields, two commas.
    QTest::newRow("plain") << QStringList{"a", "b c", ""} << QByteArray("a,b c,\r\n");
    QTest::newRow("comma") << QStringList{"O'Neil, Jr."} << QByteArray("\"O'Neil, Jr.\"\r\n");
    // Each inner quote is doubled and then the field is quoted, so the line ends in three quotes:
    // two for the one after Dee, and one that closes the field.
    QTest::newRow("quote") << QStringList{"Dora \"Dee\""} << QByteArray("\"Dora \"\"Dee\"\"\"\r\n");
    // A line break inside a field is kept as it is: the LF stays an LF and the CR LF stays a CR
    // LF, whatever ends the record.
    QTest::newRow("line break") << QStringList{"a\nb", "c\r\nd"}
                                << QByteArray("\"a\nb\",\"c\r\nd\"\r\n");
    QTest::newRow("utf-8") << QStringList{QString::fromUtf8("Gro\u00df")}
                           << QByteArray("Gro\xc3\x9f\r\n");
    // The writer separates by commas, so a semicolon is plain text here, although the reader can
    // be told to split at semicolons.
    QTest::newRow("semicolon needs nothing") << QStringList{"a;b"} << QByteArray("a;b\r\n");
}

void TestNatportText::csvQuoting()
{
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, line);
    QCOMPARE(CsvRecord(fields), line);
}

namespace {

// One record as the tests compare it, with its fields already decoded from UTF-8 bytes to text.
struct CsvRow
{
    int line = 0; // the line on which the record starts, from 1
    QStringList fields;
};

// The records of an input as import reads them: its lines from ImportInput,
// the records from CsvRecords, each field as UTF-8. False, with `error`, at
// the first record that cannot be read.
bool ReadCsvRows(const QByteArray& bytes, QList<CsvRow>& rows, QString& error, char separator = ',')
{
    // The data must be set before the buffer is opened, since QBuffer ignores setData while it is
    // open.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    ImportInput input(buffer);
    // CsvRecords pulls its lines through this callback, so a quoted field can ask for further
    // lines until it is closed. The callback holds a reference to input, which therefore has to
    // live as long as records does.
    CsvRecords records(
        [&input](QByteArray& line, QByteArray& end, bool& cut) {
            // False stands for the end of the input as well as for a failure to read it. The End
            // case below tells the two apart.
            if (!input.nextLine(line))
                return false;
            // The line end is handed over apart from the line, because inside a quoted field it is
            // part of the text and must come back as it was, be it CR, LF or CR LF.
            end = input.lineEnd();
            cut = input.lineCut();
            return true;
        },
        separator);
    // Callers use one list for several inputs, so what an earlier call left there has to go first.
    rows.clear();
    CsvRawRecord record;
    while (true) {
        switch (records.next(record, error)) {
        case CsvRecords::Got::Record: {
            CsvRow row;
            row.line = record.line;
            // std::as_const keeps the range loop from detaching the shared list, which would copy
            // it.
            for (const QByteArray& f : std::as_const(record.fields))
                row.fields.append(Utf8Text(f));
            rows.append(row);
            // Goes on with the while loop. A break here would only leave the switch.
            continue;
        }
        // The records also end when the input could not be read on, so success depends on the
        // input and not on having reached the end.
        case CsvRecords::Got::End: error = input.error(); return !input.failed();
        // In both cases error keeps what next() put there, and rows keeps the records read before
        // the fault.
        case CsvRecords::Got::Damaged:
        case CsvRecords::Got::Failed: return false;
        }
    }
}

} // namespace

// Writes records with CsvRecord and reads them back, so a change to the quoting on one side alone
// shows up here.
void TestNatportText::csvReadsWhatItWrites()
{
    // The values that quoting can spoil: quotes within and at both ends of a field, a line break,
    // an empty field between two others, and a field that is only a comma.
    const QList<QStringList> records = {
        {"Number", "Name", "Note"},
        {"1", "Dora \"Dee\"", "two\r\nlines"},
        {"2", "", "O'Neil, Jr."},
        {"3", "\"\"", ","},
    };
    QByteArray text;
    for (const QStringList& r : records)
        text += CsvRecord(r);
    QList<CsvRow> rows;
    QString error;
    QVERIFY2(ReadCsvRows(text, rows, error), qPrintable(error));
    // The count comes first, since a failed QCOMPARE leaves the test and the loop below uses the
    // same index in both lists.
    QCOMPARE(rows.size(), records.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        QCOMPARE(rows[i].fields, records[i]);
    // The record after the one with a line break inside starts a line later.
    QCOMPARE(rows[2].line, 4);
}

void TestNatportText::csvLineEndsAndEmptyLines()
{
    QList<CsvRow> rows;
    QString error;
    QVERIFY(ReadCsvRows("a,b\n\nc,d\r\n\r\ne,f", rows, error));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].fields, QStringList({"a", "b"}));
    QCOMPARE(rows[1].fields, QStringList({"c", "d"}));
    QCOMPARE(rows[1].line, 3);
    QCOMPARE(rows[2].fields, QStringList({"e", "f"}));
    QCOMPARE(rows[2].line, 5);
    // A last empty field is a field.
    QVERIFY(ReadCsvRows("a,\r\n", rows, error));
    QCOMPARE(rows.first().fields, QStringList({"a", ""}));
}

// Each text holds the same three records with an empty line before the last, so one set of
// expectations serves all the rows.
void TestNatportText::csvCrOnlyLineEnds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    // As classic Mac OS programs and Excel for Mac write them.
    QTest::newRow("CR only") << "a,b\rc,d\r\re,f\r"
                             << ",";
    QTest::newRow("CR only, semicolons") << "a;b\rc;d\r\re;f"
                                         << ";";
    QTest::newRow("mixed") << "a,b\r\nc,d\n\re,f"
                           << ",";
}

void TestNatportText::csvCrOnlyLineEnds()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    // The separator must be found in the text itself, even where no LF marks the end of its first
    // line.
    QCOMPARE(SniffedCsvSeparator(text), separator.front());
    QList<CsvRow> rows;
    QString error;
    QVERIFY2(ReadCsvRows(text.toUtf8(), rows, error, char(separator.front().unicode())),
             qPrintable(error));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].fields, QStringList({"a", "b"}));
    QCOMPARE(rows[1].fields, QStringList({"c", "d"}));
    QCOMPARE(rows[2].fields, QStringList({"e", "f"}));
    QCOMPARE(rows[2].line, 4);

    // A CR inside quotes is text, and counts as a line.
    QVERIFY2(ReadCsvRows("\"a\rb\",c\rd,e", rows, error), qPrintable(error));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].fields, QStringList({"a\rb", "c"}));
    QCOMPARE(rows[1].line, 3);
}

// A spreadsheet takes a cell that begins with one of these signs for a formula, so an apostrophe
// is put before it. The rule must be reversible, since import takes the apostrophe off again.
void TestNatportText::spreadsheetCells_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell");
    QTest::newRow("formula") << "=HYPERLINK(\"http://x.example\")"
                             << "'=HYPERLINK(\"http://x.example\")";
    QTest::newRow("plus") << "+49 170 1234567"
                          << "'+49 170 1234567";
    QTest::newRow("minus") << "-Dash"
                           << "'-Dash";
    QTest::newRow("at") << "@home"
                        << "'@home";
    QTest::newRow("tab") << "\tx"
                         << "'\tx";
    QTest::newRow("CR") << "\rx"
                        << "'\rx";
    // An apostrophe followed by an ordinary letter is the text's own. Writing adds nothing, and
    // reading must not remove it.
    QTest::newRow("own apostrophe") << "'t Hooft"
                                    << "'t Hooft";
    // This text looks like a cell that already has its added apostrophe. Written unchanged, it
    // would be read back as "=1+1", so it gets one more, and reading takes off just that one.
    QTest::newRow("apostrophe before a formula") << "'=1+1"
                                                 << "''=1+1";
    // The same holds for a run of apostrophes before such a sign: two become three, and three are
    // read back as two.
    QTest::newRow("two before a formula") << "''-x"
                                          << "'''-x";
    QTest::newRow("lone apostrophe") << "'"
                                     << "'";
    QTest::newRow("sign inside") << "Ann-Marie"
                                 << "Ann-Marie";
    // The sign counts only at the very start or after apostrophes, so a blank before it leaves the
    // text as it is.
    QTest::newRow("blank first") << " =x"
                                 << " =x";
    QTest::newRow("empty") << ""
                           << "";
}

// Checks both directions on one pair, so no two of these texts can end up as the same cell
// unnoticed.
void TestNatportText::spreadsheetCells()
{
    QFETCH(QString, text);
    QFETCH(QString, cell);
    QCOMPARE(SpreadsheetCell(text), cell);
    QCOMPARE(FromSpreadsheetCell(cell), text);
}

void TestNatportText::csvFaults_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("never closed") << "a,b\r\n\"c,d\r\ne"
                                  << "line 2: a quoted field is never closed";
    // After a closing quote only a separator, a line end or a second quote can follow.
    QTest::newRow("text after quote") << "a\r\n\"b\"c\r\n"
                                      << "line 2: text after the closing quote of a field";
    QTest::newRow("bare quote")
        << "a,b\"c\r\n"
        << "line 1: a double quote inside a field that is not in double quotes";
}

void TestNatportText::csvFaults()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QList<CsvRow> rows;
    QString got;
    QVERIFY(!ReadCsvRows(text.toUtf8(), rows, got));
    QCOMPARE(got, error);
}

// CR LF and LF are both written as \n, and \n and \N are both read as LF. A CR LF in a value
// therefore comes back as a plain LF.
void TestNatportText::vcardEscapes()
{
    QCOMPARE(VCardEscaped("a,b;c\\d\ne\r\nf"), QString("a\\,b\\;c\\\\d\\ne\\nf"));
    QCOMPARE(VCardUnescaped("a\\,b\\;c\\\\d\\ne\\Nf"), QString("a,b;c\\d\ne\nf"));
    // Only semicolons without a backslash divide the parts. There are four of them, so there are
    // five parts, the last three empty, and the escapes are resolved after the split.
    QCOMPARE(VCardParts("O\\;Neil;Ann\\, Jr.;;;"), QStringList({"O;Neil", "Ann, Jr.", "", "", ""}));
}

// The limit is in octets, not characters, and the name counts too: "FN:" takes 3 octets, so 72
// letters fill the line to exactly 75 and 73 need a second line.
void TestNatportText::vcardFoldsAt75Octets_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("short") << QString("short");
    QTest::newRow("exactly 75") << QString(75 - 3, u'x');
    QTest::newRow("76") << QString(76 - 3, u'x');
    QTest::newRow("long ascii") << QString(400, u'y');
    // Two-octet and three-octet characters must not be split across lines.
    QTest::newRow("two-octet") << QString(120, QChar(0x00DF));
    // The first line holds "FN:" and 24 characters, exactly 75 octets. A continuation line holds
    // its blank and 24 characters, 73 octets; a 25th would make 76, so the line has to end short
    // of the limit.
    QTest::newRow("three-octet") << QString(90, QChar(0x20AC));
    QTest::newRow("mixed") << QString::fromUtf8("a\u00df\u20ac").repeated(30);
}

// Takes the folded line apart by hand to check the limit, the line ends and the character bounds,
// and then has ParseVCards read the same bytes.
void TestNatportText::vcardFoldsAt75Octets()
{
    QFETCH(QString, value);
    const QByteArray folded = VCardLine("FN", value);
    QVERIFY(folded.endsWith("\r\n"));
    // The final CR LF is taken off first, so the split gives no empty last element. The other
    // lines keep their CR, which the loop checks and removes.
    const QList<QByteArray> lines = folded.chopped(2).split('\n');
    QByteArray joined;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (i + 1 < lines.size()) {
            QVERIFY2(line.endsWith('\r'), "every line ends in CR LF");
            line.chop(1);
        }
        // The 75 octets leave out the line end but include the blank that starts a continuation
        // line, so that blank is removed only after this check.
        QVERIFY2(line.size() <= 75, line.constData());
        // Each line is whole UTF-8 on its own.
        QStringDecoder utf8(QStringDecoder::Utf8);
        // The decoder does its work when its result is turned into a QString, so this has to come
        // before hasError. A new decoder for each line remembers nothing of the line before: the
        // rest of a split character would be invalid at the start of the next line.
        const QString decoded = utf8(line);
        QVERIFY(!utf8.hasError());
        Q_UNUSED(decoded);
        // Exactly one blank belongs to the fold. Removing more would eat blanks of the value.
        if (i > 0) {
            QVERIFY(line.startsWith(' '));
            line.remove(0, 1);
        }
        joined += line;
    }
    QCOMPARE(QString::fromUtf8(joined), "FN:" + value);

    // And the reader unfolds it back.
    QList<VCardCard> cards;
    QString error;
    QVERIFY(
        ParseVCards(QString::fromUtf8("BEGIN:VCARD\r\n" + folded + "END:VCARD\r\n"), cards, error));
    QCOMPARE(cards.size(), 1);
    QCOMPARE(VCardUnescaped(cards[0].first("FN")->value), value);
}

void TestNatportText::vcardParsesFoldedGroupedAndParameters()
{
    // Mixes the ways vCards are written: a group before the name, lower case names, types with and
    // without TYPE=, a quoted parameter, lines folded with a blank and with a tab, LF and CR LF,
    // and a last line without an end.
    const QString text = "BEGIN:VCARD\n"
                         "VERSION:3.0\n"
                         "item1.TEL;type=home,voice;PREF=1:555\n"
                         "tel;WORK:556\n"
                         "EMAIL;TYPE=\"internet,x;y:z\":a@b\n"
                         "NOTE:first\n"
                         " second\n"
                         "\tthird\n"
                         "end:vcard\n"
                         "BEGIN:VCARD\r\nEND:VCARD";
    QList<VCardCard> cards;
    QString error;
    QVERIFY2(ParseVCards(text, cards, error), qPrintable(error));
    QCOMPARE(cards.size(), 2);
    const VCardCard& card = cards[0];
    QCOMPARE(card.line, 1);
    // Both numbers are found although one is written "item1.TEL" and the other "tel": the group is
    // set aside, and case does not matter.
    const QList<const VCardProperty*> tels = card.all("TEL");
    QCOMPARE(tels.size(), 2);
    // "type=home,voice" gives two types, and they are found in either case.
    QVERIFY(tels[0]->hasType("HOME"));
    QVERIFY(tels[0]->hasType("voice"));
    QCOMPARE(tels[0]->parameter("PREF"), QStringList{"1"});
    QCOMPARE(tels[0]->value, QString("555"));
    QCOMPARE(tels[0]->line, 3);
    // A parameter without a name, as vCard 2.1 writes it, counts as a type.
    QVERIFY(tels[1]->hasType("work"));
    // Within double quotes a comma, semicolon or colon is text. The parameter stays one value, and
    // the property's value starts only after the colon behind the closing quote.
    QCOMPARE(card.first("EMAIL")->parameter("TYPE"), QStringList{"internet,x;y:z"});
    QCOMPARE(card.first("EMAIL")->value, QString("a@b"));
    // Unfolding removes the line break and the one blank or tab after it, so the words run
    // together. A blank meant for the text would have to be written in addition.
    QCOMPARE(card.first("NOTE")->value, QString("firstsecondthird"));
    QCOMPARE(cards[1].line, 10);
    // BEGIN and END mark the card's bounds and are not kept as properties.
    QVERIFY(cards[1].properties.isEmpty());
}

void TestNatportText::vcardFaults_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    // Names the line where the card begins, since the end of the input would not tell which card
    // is open.
    QTest::newRow("no end") << "BEGIN:VCARD\nFN:A\n"
                            << "line 1: the card that begins here has no END:VCARD";
    QTest::newRow("nested") << "BEGIN:VCARD\nBEGIN:VCARD\n"
                            << "line 2: a card begins inside the card of line 1";
    QTest::newRow("outside") << "FN:A\n"
                             << "line 1: text outside a card (BEGIN:VCARD ... END:VCARD)";
    QTest::newRow("stray end") << "END:VCARD\n"
                               << "line 1: END:VCARD without BEGIN:VCARD";
    QTest::newRow("no colon") << "BEGIN:VCARD\nhello there\nEND:VCARD\n"
                              << "line 2: \"hello there\" is no vCard property (no colon)";
    // A CSV file given as vCard. The missing colon is reported before the missing BEGIN:VCARD,
    // while "FN:A" above has its colon and is reported as text outside a card.
    QTest::newRow("not a vcard at all") << "Number,FirstName\r\n1,Ann\r\n"
                                        << "line 1: \"Number,FirstName\" is no vCard property "
                                           "(no colon)";
}

void TestNatportText::vcardFaults()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QList<VCardCard> cards;
    QString got;
    QVERIFY(!ParseVCards(text, cards, got));
    QCOMPARE(got, error);
}

// A year of 0 stands for a birthday without a year. The zeros in the refused rows only fill the
// columns and are not compared.
void TestNatportText::vcardDates_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("day");
    QTest::addColumn<double>("month");
    QTest::addColumn<double>("year");
    QTest::newRow("extended") << "1970-12-20" << true << 20.0 << 12.0 << 1970.0;
    QTest::newRow("basic") << "19701220" << true << 20.0 << 12.0 << 1970.0;
    QTest::newRow("with time") << "1970-12-20T00:00:00Z" << true << 20.0 << 12.0 << 1970.0;
    QTest::newRow("no year") << "--1220" << true << 20.0 << 12.0 << 0.0;
    QTest::newRow("no year, hyphen") << "--12-20" << true << 20.0 << 12.0 << 0.0;
    // Without a year 29 February has to be accepted, since the year of birth may have been a leap
    // year. With a year the day must exist in it: 1992 passes and 1990 does not.
    QTest::newRow("leap day, no year") << "--0229" << true << 29.0 << 2.0 << 0.0;
    QTest::newRow("leap day, leap year") << "1992-02-29" << true << 29.0 << 2.0 << 1992.0;
    QTest::newRow("leap day, other year") << "1990-02-29" << false << 0.0 << 0.0 << 0.0;
    // The length of the month is checked even when there is no year.
    QTest::newRow("31 April") << "--0431" << false << 0.0 << 0.0 << 0.0;
    QTest::newRow("month 13") << "2000-13-01" << false << 0.0 << 0.0 << 0.0;
    QTest::newRow("text") << "circa 1800" << false << 0.0 << 0.0 << 0.0;
    QTest::newRow("empty") << "" << false << 0.0 << 0.0 << 0.0;
}

// y starts at -1, so the rows without a year prove that the reader itself sets it to 0.
void TestNatportText::vcardDates()
{
    QFETCH(QString, value);
    QFETCH(bool, ok);
    double d = 0;
    double m = 0;
    double y = -1;
    QCOMPARE(ReadVCardDate(value, d, m, y), ok);
    if (!ok)
        return;
    QTEST(d, "day");
    QTEST(m, "month");
    QTEST(y, "year");
}

void TestNatportText::importedTextIsFitted()
{
    // The first name is 35 characters: 2 blanks, 31 letters, 2 blanks. The blanks at the end go,
    // and the remaining 33 are cut to 30, which leaves the 2 blanks in front and 28 letters.
    ImportedEntry e;
    e.source = "card 1 (X)";
    e.firstName = "  " + QString(31, u'f') + "  ";
    e.lastName = "Two\nLines";
    e.day = 1;
    e.month = 2;
    e.year = 1990;
    // A number too long as written, that fits without its blanks.
    e.homePhone = "+33 1 42 68 53 00";
    // One that fits in no way: never stored cut, which would be another number.
    e.businessPhone = "1234567890123456";
    e.email = QString(51, u'e');
    QStringList notes;
    // The report hands each message to this callback as it arises. The callback refers to notes,
    // so notes has to be declared first.
    ImportReport report([&](const QString& line) { notes.append(line); });
    const BirthdayRecord r = FitImported(e, report);
    // Blanks at the start stay (readers of other tools' files trim); those
    // at the end are the field's padding.
    QCOMPARE(r.FirstName, "  " + QString(28, u'f'));
    QCOMPARE(r.LastName, FitField("Two Lines", 30));
    // As written the number has 17 characters for a field of 15. Without its blanks it has 12, and
    // 3 blanks pad the field.
    QCOMPARE(r.HomePhone, QString("+33142685300   "));
    // A number or address that does not fit leaves its field blank, while a name is cut: part of a
    // name is still of use, part of a number is not.
    QCOMPARE(r.BusinessPhone, QString(15, u' '));
    QCOMPARE(r.Email, QString(50, u' '));
    QCOMPARE(r.Day, 1.0);
    QCOMPARE(r.Year, 1990.0);
    // The texts and their order are both fixed: first name, last name, home phone, business phone,
    // e-mail address.
    QCOMPARE(
        notes,
        QStringList({"card 1 (X): the first name \"  " + QString(31, u'f') +
                         "\" is cut to its first 30 characters: \"  " + QString(28, u'f') + "\"",
                     "card 1 (X): line breaks or control characters in the last name made "
                     "blanks",
                     "card 1 (X): the home phone \"+33 1 42 68 53 00\" is stored as "
                     "\"+33142685300\" to fit its field",
                     "card 1 (X): the business phone \"1234567890123456\" is left out: it is "
                     "longer than its field (15 characters) even without blanks and dashes",
                     "card 1 (X): the e-mail address \"" + QString(51, u'e') +
                         "\" is left out: it is longer than its field (50 characters)"}));
    // Two fields of this entry are left out and the count is still 1, so it is not a count of
    // fields.
    QCOMPARE(report.leftOutCount(), 1);
}

void TestNatportText::percentSignsInValuesStayInMessages()
{
    // A value is put into its message once: a "%4" in it is no place for
    // the field's width.
    ImportedEntry e;
    // Chained calls of QString::arg would look for markers in text already put in, so a "%4" or
    // "%5" from the file could swallow a later value. The source, the phone number and the address
    // each carry one to show that this does not happen.
    e.source = "card 1 (Ann %5)";
    e.firstName = "Ann";
    e.day = 1;
    e.month = 1;
    e.email = "%4" + QString(50, u'e');
    // Without its blank this is 18 characters, still over 15, so the message that quotes the value
    // is certain to appear.
    e.businessPhone = "%4 1234567890123456";
    QStringList notes;
    ImportReport report([&](const QString& line) { notes.append(line); });
    FitImported(e, report);
    QCOMPARE(notes,
             QStringList({"card 1 (Ann %5): the business phone \"%4 1234567890123456\" is left "
                          "out: it is longer than its field (15 characters) even without blanks "
                          "and dashes",
                          "card 1 (Ann %5): the e-mail address \"%4" + QString(50, u'e') +
                              "\" is left out: it is longer than its field (50 characters)"}));
}

void TestNatportText::compactPhoneNumbers_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("compact");
    QTest::newRow("blanks") << "+48 22 123 45 67"
                            << "+48221234567";
    QTest::newRow("brackets, dashes") << "(030) 123-45-67"
                                      << "0301234567";
    QTest::newRow("dots") << "+1.555.867.5309"
                          << "+15558675309";
    QTest::newRow("no-break space") << QString::fromUtf8("06\u00a012\u00a034") << "061234";
    // Only the marks go: what else a number holds is part of it.
    QTest::newRow("extension kept") << "555 1234 ext 5"
                                    << "5551234ext5";
    // After a country code the trunk prefix is not dialled; within the
    // country it is.
    QTest::newRow("trunk after +44") << "+44 (0)20 7946 0958"
                                     << "+442079460958";
    // Blanks inside the brackets do not hide the trunk prefix, and 00 begins a country code just
    // as + does.
    QTest::newRow("trunk after 0049") << "0049 ( 0 ) 30 1234567"
                                      << "0049301234567";
    QTest::newRow("trunk of a national number") << "(0)30 1234567"
                                                << "0301234567";
    // Only a 0 alone in its brackets is taken for a trunk prefix. Here the brackets hold a whole
    // area code, so they go and the 0 stays.
    QTest::newRow("area code in brackets") << "+49 (030) 123"
                                           << "+49030123";
}

void TestNatportText::compactPhoneNumbers()
{
    QFETCH(QString, given);
    QTEST(CompactPhoneNumber(given), "compact");
}

// "stored" is the field with its padding, 15 characters in each row. The invisible marks go in any
// case; blanks and brackets go only when the number would not fit otherwise.
void TestNatportText::phoneNumbersAsDialled_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("stored");
    // What phones with a right-to-left interface write around a number.
    QTest::newRow("bidi embedding")
        << QString::fromUtf8("\u202a+966 50 123 4567\u202c") << "+966501234567  ";
    QTest::newRow("right-to-left mark")
        << QString::fromUtf8("\u200f+972 52 123 4567") << "+972521234567  ";
    // Without the invisible sign "030 1234" has 8 characters and fits, so its blank stays.
    QTest::newRow("zero-width space, fits")
        << QString::fromUtf8("030\u200b 1234") << "030 1234       ";
    QTest::newRow("word joiner, isolates")
        << QString::fromUtf8("\u2068+1 555\u2060 0100\u2069") << "+1 555 0100    ";
    // 19 characters as written, so the number is shortened to 13 and padded with 2 blanks. The
    // next row has 12 characters, fits, and keeps its "(0)".
    QTest::newRow("trunk prefix, shortened") << "+44 (0)20 7946 0958"
                                             << "+442079460958  ";
    QTest::newRow("trunk prefix, fits as written") << "+44 (0)20 79"
                                                   << "+44 (0)20 79   ";
}

void TestNatportText::phoneNumbersAsDialled()
{
    QFETCH(QString, given);
    ImportedEntry e;
    e.source = "line 2";
    e.firstName = "Ann";
    e.day = 1;
    e.month = 2;
    // Both phone fields get the same text, as both must follow the same rules.
    e.homePhone = given;
    e.businessPhone = given;
    QStringList notes;
    ImportReport report([&](const QString& line) { notes.append(line); });
    const BirthdayRecord r = FitImported(e, report);
    QTEST(r.HomePhone, "stored");
    QTEST(r.BusinessPhone, "stored");
    // A note about shortening is allowed, but a "?" in one would mean that an invisible mark was
    // taken for a character that cannot be stored.
    for (const QString& line : notes)
        QVERIFY2(!line.contains(u'?'), qPrintable(line));
    QCOMPARE(report.leftOutCount(), 0);
}

// What a reader sees as one sign can be several code points, and it must become one "?", not one
// for each of them.
void TestNatportText::signsWithoutFormAreOneSign_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("stored");
    // Three emoji held together by two zero-width joiners, five code points in all. The flag below
    // is a pair of regional indicators, and the thumb is followed by a skin tone modifier.
    const QString family = QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString flag = QString::fromUtf8("\U0001F1E9\U0001F1EA");
    const QString thumb = QString::fromUtf8("\U0001F44D\U0001F3FD");
    QTest::newRow("family at the start") << family + " Familie"
                                         << "Familie";
    // A sign that stands alone at the end goes together with the blanks before it, however many
    // there are.
    QTest::newRow("family at the end, two blanks") << "Familie  " + family << "Familie";
    QTest::newRow("flag inside") << "Ann " + flag + " Lee"
                                 << "Ann ? Lee";
    // Joined to a word the sign does not stand alone, so its "?" stays even at the start.
    QTest::newRow("modifier, joined to the name") << thumb + "Ann"
                                                  << "?Ann";
    QTest::newRow("two at the start") << flag + " " + thumb + " Ann"
                                      << "Ann";
    QTest::newRow("blanks before the name stay") << "  Ann " + flag << "  Ann";
    // Leaving out both signs would leave no name at all, so here the question marks stay.
    QTest::newRow("nothing but signs") << family + " " + flag << "? ?";
    // The digit is part of the keycap sign and is replaced with it, so no "1" remains.
    QTest::newRow("keycap inside") << QString::fromUtf8("Ann 1\uFE0F\u20E3 Lee") << "Ann ? Lee";
}

void TestNatportText::signsWithoutFormAreOneSign()
{
    QFETCH(QString, given);
    QFETCH(QString, stored);
    ImportedEntry e;
    e.source = "line 2";
    e.firstName = given;
    e.day = 1;
    e.month = 2;
    QStringList notes;
    ImportReport report([&](const QString& line) { notes.append(line); });
    const BirthdayRecord r = FitImported(e, report);
    // UnpaddedField takes off the padding at the end only. The row with two blanks before the name
    // relies on that.
    QCOMPARE(UnpaddedField(r.FirstName), stored);
    // Comparing the whole list also proves that there is just one note, however many signs the
    // name held.
    QCOMPARE(
        notes,
        QStringList({"line 2: the first name \"" + given +
                     "\" holds characters the data file cannot store; it is stored as \"" + stored +
                     "\" (a sign with no form there, such as an emoji or a flag, is one "
                     "\"?\", or left out where it stands alone at the start or end)"}));
}

void TestNatportText::lettersOfOtherScriptsAreNoSigns()
{
    // Text that has a Latin form is transliterated as before, with no word
    // about signs.
    ImportedEntry e;
    e.source = "line 2";
    e.firstName = QString::fromUtf8("\u738b\u5c0f\u660e");
    e.lastName = QString::fromUtf8("\u0429\u0443\u043a\u0438\u043d");
    e.day = 1;
    e.month = 2;
    QStringList notes;
    ImportReport report([&](const QString& line) { notes.append(line); });
    const BirthdayRecord r = FitImported(e, report);
    QCOMPARE(UnpaddedField(r.FirstName), QString("Wang Xiao Ming"));
    QCOMPARE(UnpaddedField(r.LastName), QString("Shchukin"));
    // One note for each of the two names, since neither is stored as it was given.
    QCOMPARE(notes.size(), 2);
    for (const QString& line : notes)
        QVERIFY2(!line.contains("emoji"), qPrintable(line));
}

// The first name, home phone and e-mail address fill their fields of 30, 15 and 50 characters
// exactly, so a limit that is off by one would cut or report them.
void TestNatportText::importedTextWithinWidthsHasNoNotes()
{
    ImportedEntry e;
    e.source = "line 2";
    e.firstName = QString(30, u'a');
    // The sharp s and the euro sign lie outside ASCII but can be stored, so they cause no note
    // either.
    e.lastName = QString::fromUtf8("Gro\u00df \u20ac");
    e.homePhone = QString(15, u'1');
    e.email = QString(50, u'e');
    QStringList notes;
    ImportReport report([&](const QString& line) { notes.append(line); });
    const BirthdayRecord r = FitImported(e, report);
    QVERIFY2(notes.isEmpty(), qPrintable(notes.join('\n')));
    QCOMPARE(r.FirstName, QString(30, u'a'));
    QCOMPARE(r.HomePhone, QString(15, u'1'));
}

// Where a row does not give them, the data file is "Birthday.bdy" and the days are 14. These are
// the defaults the reader has to fill in.
void TestNatportText::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("dataFile");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("help");
    const QString list = "list";
    const QString upcoming = "upcoming";
    const QString exporting = "export";
    const QString importing = "import";
    QTest::newRow("list") << QStringList{"list"} << list << "Birthday.bdy" << 14 << ""
                          << ""
                          << "" << false;
    // An option may stand before the command, so the first argument is not necessarily the
    // command.
    QTest::newRow("file before") << QStringList{"--file", "x.bdy", "list", "--csv"} << list
                                 << "x.bdy" << 14 << ""
                                 << ""
                                 << "" << false;
    QTest::newRow("file with =") << QStringList{"list", "--file=/a b/x.bdy"} << list << "/a b/x.bdy"
                                 << 14 << ""
                                 << ""
                                 << "" << false;
    // 0 and the 3660 of the next row are the two ends of the accepted range; -1 and 3661 are
    // refused in commandLineFaults_data.
    QTest::newRow("days") << QStringList{"upcoming", "--days", "0"} << upcoming << "Birthday.bdy"
                          << 0 << ""
                          << ""
                          << "" << false;
    QTest::newRow("days=") << QStringList{"upcoming", "--days=3660"} << upcoming << "Birthday.bdy"
                           << 3660 << ""
                           << ""
                           << "" << false;
    QTest::newRow("export -o") << QStringList{"export", "-o", "out.ics", "--format", "ics"}
                               << exporting << "Birthday.bdy" << 14 << "ics"
                               << "out.ics"
                               << "" << false;
    QTest::newRow("import") << QStringList{"import", "--format=csv", "in.csv"} << importing
                            << "Birthday.bdy" << 14 << "csv"
                            << ""
                            << "in.csv" << false;
    // A lone "-" is an argument and not an option, and it is passed on as it is.
    QTest::newRow("import stdin") << QStringList{"import", "-", "--format", "vcf"} << importing
                                  << "Birthday.bdy" << 14 << "vcf"
                                  << ""
                                  << "-" << false;
    // After "--" what follows is an argument, which is the way to name a file that begins with a
    // dash.
    QTest::newRow("import dash file") << QStringList{"import", "--format", "vcf", "--", "-x.vcf"}
                                      << importing << "Birthday.bdy" << 14 << "vcf"
                                      << ""
                                      << "-x.vcf" << false;
    // Help wins over whatever else is missing.
    QTest::newRow("export help") << QStringList{"export", "--help"} << exporting << "Birthday.bdy"
                                 << 14 << ""
                                 << ""
                                 << "" << true;
    // The help command sets help just as --help does, and its argument becomes the topic, not an
    // input file.
    QTest::newRow("help command") << QStringList{"help", "upcoming"} << QString("help")
                                  << "Birthday.bdy" << 14 << ""
                                  << ""
                                  << "" << true;
}

void TestNatportText::commandLine()
{
    QFETCH(QStringList, arguments);
    Invocation inv;
    QString error;
    QVERIFY2(ReadCommandLine(arguments, inv, error), qPrintable(error));
    QTEST(inv.command, "command");
    QTEST(inv.dataFile, "dataFile");
    QTEST(inv.days, "days");
    QTEST(inv.format, "format");
    QTEST(inv.output, "output");
    QTEST(inv.input, "input");
    QTEST(inv.help, "help");
    // csv and helpTopic have no column, so they are checked only in the rows that use them.
    if (arguments.contains("--csv"))
        QVERIFY(inv.csv);
    if (arguments.first() == "help")
        QCOMPARE(inv.helpTopic, QString("upcoming"));
}

void TestNatportText::commandLineDaysAhead_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("alarm"); // -1: not given
    QTest::addColumn<int>("warn");
    QTest::newRow("upcoming from") << QStringList{"upcoming", "--from", "2027-02-01", "--csv"}
                                   << QDate(2027, 2, 1) << -1 << -1;
    QTest::newRow("from=") << QStringList{"upcoming", "--from=2028-02-29"} << QDate(2028, 2, 29)
                           << -1 << -1;
    // A null date means that none was given, which leaves the choice of today to the command.
    QTest::newRow("today by default") << QStringList{"upcoming"} << QDate() << -1 << -1;
    // An alarm of 0 days is a given value and must stay distinct from no alarm, hence the -1 for
    // "not given".
    QTest::newRow("alarm 0") << QStringList{"export", "--format", "ics", "--alarm", "0"} << QDate()
                             << 0 << -1;
    QTest::newRow("alarm=366") << QStringList{"export", "--alarm=366", "--format=ics"} << QDate()
                               << 366 << -1;
    QTest::newRow("no alarm") << QStringList{"export", "--format", "ics"} << QDate() << -1 << -1;
    QTest::newRow("warn remind") << QStringList{"export", "--format", "remind", "--warn", "7"}
                                 << QDate() << -1 << 7;
    // The option comes before the command it goes with, so whether the two match can only be
    // judged once the command is known.
    QTest::newRow("warn birthdays")
        << QStringList{"--warn", "0", "export", "--format", "birthdays"} << QDate() << -1 << 0;
}

void TestNatportText::commandLineDaysAhead()
{
    QFETCH(QStringList, arguments);
    QFETCH(QDate, from);
    QFETCH(int, alarm);
    QFETCH(int, warn);
    Invocation inv;
    QString error;
    QVERIFY2(ReadCommandLine(arguments, inv, error), qPrintable(error));
    QCOMPARE(inv.from, from);
    // alarmDays and warnDays are optional values; value_or turns an empty one into the -1 of the
    // table.
    QCOMPARE(inv.alarmDays.value_or(-1), alarm);
    QCOMPARE(inv.warnDays.value_or(-1), warn);
}

void TestNatportText::commandLineFaults_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::newRow("nothing") << QStringList{} << "no command given";
    QTest::newRow("unknown command") << QStringList{"lst"} << "unknown command \"lst\"";
    QTest::newRow("unknown option") << QStringList{"list", "--all"} << "unknown option --all";
    // A known option with the wrong command gets its own message, so the user is not told that
    // --days does not exist.
    QTest::newRow("option of another command")
        << QStringList{"list", "--days", "3"} << "option --days does not go with list";
    // The message names both spellings, whichever of them was typed.
    QTest::newRow("-o on import") << QStringList{"import", "--format", "csv", "-o", "x", "in"}
                                  << "option -o/--output does not go with import";
    QTest::newRow("value missing")
        << QStringList{"list", "--file"} << "option --file needs a value";
    QTest::newRow("twice") << QStringList{"list", "--csv", "--csv"}
                           << "option --csv is given twice";
    QTest::newRow("csv value") << QStringList{"list", "--csv=yes"} << "option --csv takes no value";
    QTest::newRow("days word") << QStringList{"upcoming", "--days", "ten"}
                               << "--days takes a whole number of days from 0 to 3660, not "
                                  "\"ten\"";
    // Written with "=", the -1 is surely the option's value, so what is tested is the range and
    // not the reading of a further option.
    QTest::newRow("days negative") << QStringList{"upcoming", "--days=-1"}
                                   << "--days takes a whole number of days from 0 to 3660, not "
                                      "\"-1\"";
    QTest::newRow("days too many") << QStringList{"upcoming", "--days", "3661"}
                                   << "--days takes a whole number of days from 0 to 3660, not "
                                      "\"3661\"";
    QTest::newRow("no format") << QStringList{"export"}
                               << "export needs --format ics|vcf|vcf4|csv|remind|birthdays";
    QTest::newRow("bad format")
        << QStringList{"export", "--format", "pdf"}
        << "export --format takes ics, vcf, vcf4, csv, remind, birthdays, not \"pdf\"";
    // Import takes fewer formats than export: ics can be written but not read.
    QTest::newRow("import ics") << QStringList{"import", "--format", "ics", "x.ics"}
                                << "import --format takes vcf, csv, ldif, not \"ics\"";
    QTest::newRow("import without file")
        << QStringList{"import", "--format", "csv"} << "import needs the file to read";
    QTest::newRow("extra argument") << QStringList{"check", "now"} << "unexpected argument \"now\"";
    QTest::newRow("empty file name")
        << QStringList{"list", "--file="} << "option --file needs a file name";
    // The topic of help is checked against the commands, with the same message as for an unknown
    // command.
    QTest::newRow("help for nothing") << QStringList{"help", "me"} << "unknown command \"me\"";
}

void TestNatportText::commandLineFaults()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    Invocation inv;
    QString got;
    QVERIFY(!ReadCommandLine(arguments, inv, got));
    QCOMPARE(got, error);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file has to be included
// below because the class with Q_OBJECT is declared in a .cpp file and not in a header.
QTEST_GUILESS_MAIN(TestNatportText)
#include "tst_natport_text.moc"
