/*
 * Drives the scanner's window from start-up to end: each test prepares a data file, a clock date
 * or scripted failures, calls start(), and then compares the labels, the window states, the
 * scanner's counters and what the doubles recorded. start() already runs the scan up to the first
 * match or the end, so the file, date and failures have to be in place before it. Each press of
 * ">>" resumes the scan behind the record on show until ended() turns true. CurrentRecord counts
 * from 1 and stands one past RecordCount when a scan has run through the whole file.
 */
#include "Application.h"
#include "ScannerScene.h"
#include "Twips.h"

#include <QFile>
#include <QRandomGenerator>
#include <QScreen>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

using desktop::TwipsRect;
using natwatch::Mainform;

// Natwatch from its start-up to its end: the missing data file, the scan for
// today's birthdays (20 December 2026 unless a test says otherwise), ">>", the
// texts shown, and the failures.
class TestScanner : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once before the first test, so the application is prepared before any
    // scene creates a window.
    void initTestCase()
    {
        desktop::PrepareApplication(Mainform::ProgramTitle());
        QuietOffscreenRaise();
    }
    // Qt Test pairs a test with the slot of the same name plus "_data" and runs it once for each
    // row. Both have to stay private slots to be found.
    void missingDataFile_data();
    void missingDataFile();
    void noBirthdayTodayEndsMinimized_data();
    void noBirthdayTodayEndsMinimized();
    void matchesShownOneAtATime_data();
    void matchesShownOneAtATime();
    void leapDayAmongThe28th();
    void restoredAtEveryMatch();
    void dayAndMonthCompareExactly_data();
    void dayAndMonthCompareExactly();
    void textsOfAMatch_data();
    void textsOfAMatch();
    void textsShownAsTheyAre();
    void longLineGrowsTheWindow_data();
    void longLineGrowsTheWindow();
    void partialRecordAtTheEndIsNeverRead();
    void fileCutDuringTheScanIsAFailure();
    void matchesAtTheEdgesOfBlocks_data();
    void matchesAtTheEdgesOfBlocks();
    void dateReadAfreshPastMidnight();
    void fileFailuresEndTheProgram_data();
    void fileFailuresEndTheProgram();
    void closingTheWindowEnds();
    void readsTheFileWhileTheEditorHoldsIt();
    void anyBytesNeverCrash();
};

namespace {

// Leaves the year to Person's default. fitted() comes last, so that it works on the phones and the
// e-mail as well as on the names.
BirthdayRecord Full(const QString& first, const QString& last, double day, double month,
                    const QString& home, const QString& business, const QString& email)
{
    BirthdayRecord r = Person(first, last, day, month);
    r.HomePhone = home;
    r.BusinessPhone = business;
    r.Email = email;
    return r.fitted();
}

// A failed QVERIFY returns from this helper only; the failure is recorded, but the calling test
// goes on.
void makeExecutable(const QString& path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The content hardly matters: the tests check which path the launcher double was asked to
    // start, so the file only has to exist and be executable.
    f.write("#!/bin/sh\n");
    f.close();
    // setPermissions() replaces the whole set, so the present permissions are kept by combining
    // them with the execute bits.
    QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser));
}

} // namespace

void TestScanner::missingDataFile_data()
{
    QTest::addColumn<bool>("editorThere");
    QTest::addColumn<bool>("editorStarts");
    // The number of message boxes expected: one for the missing data file, and a second when the
    // editor cannot be started.
    QTest::addColumn<int>("boxes");

    QTest::newRow("editor started") << true << true << 1;
    // With no editor in the program's folder nothing is launched, so the value of editorStarts has
    // no effect in this row.
    QTest::newRow("editor missing") << false << true << 2;
    QTest::newRow("editor refuses to start") << true << false << 2;
}

void TestScanner::missingDataFile()
{
    QFETCH(bool, editorThere);
    QFETCH(bool, editorStarts);
    QFETCH(int, boxes);

    ScannerScene scene;
    // A data file and an editor in the folder the program was started from
    // do not count: both are looked for in the program's own folder.
    scene.folder.writeRecords("Birthday.bdy", {Person("Ann", "Lee", 20, 12)});
    makeExecutable(scene.folder.file("Natdesk"));
    if (editorThere)
        makeExecutable(scene.programFolder + "/Natdesk");
    // Has to be set before start(), because the launch happens during the window's start-up.
    scene.doubles.launcher.succeed = editorStarts;

    Mainform& form = scene.start();

    // The program moves from the folder it was started in to its own folder.
    QCOMPARE(QDir::currentPath(), scene.programFolder);
    // Checking the count first also protects the first() below: a failed QCOMPARE leaves the test
    // before an empty list is accessed.
    QCOMPARE(scene.doubles.boxes.boxes.size(), boxes);
    const ScriptedMessageBoxes::Box& box = scene.doubles.boxes.boxes.first();
    QCOMPARE(box.code, 0);
    QCOMPARE(box.title, "Korvane : Database not created !");
    QCOMPARE(box.text, "        Please run Korvane Birthdays to create a database.\r\n\r\n"
                       "                        Vigilar will then check the file.");
    if (editorThere) {
        // The double lists the attempt even when it refuses: the row "editor refuses to start"
        // expects the path here too.
        QCOMPARE(scene.doubles.launcher.started, QStringList{scene.programFolder + "/Natdesk"});
        QCOMPARE(scene.doubles.launcher.folders, QStringList{scene.programFolder});
    } else {
        QVERIFY(scene.doubles.launcher.started.isEmpty());
    }
    if (boxes == 2) {
        // The unexpected failure: a stop box under the program's title.
        const ScriptedMessageBoxes::Box& failure = scene.doubles.boxes.boxes.last();
        QCOMPARE(failure.code, 16);
        QVERIFY2(failure.text.contains("Natdesk"), qPrintable(failure.text));
        QCOMPARE(scene.doubles.end.exitCode, 1);
    } else {
        QCOMPARE(scene.doubles.end.exitCode, 0);
    }
    QVERIFY(scene.ended());
    // Not even a minimized window appears, unlike a run that finds a data file without a birthday,
    // which shows the window once.
    QCOMPARE(scene.watch->shows, 0);
    QVERIFY(!form.isVisible());
    // Natwatch only reports the missing file; it does not create one.
    QVERIFY(!scene.folder.exists("prog/Birthday.bdy"));
}

void TestScanner::noBirthdayTodayEndsMinimized_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QByteArray six;
    // The days run from 21 to 26 December, so the nearest record misses the scene's 20 December by
    // one day.
    for (int i = 1; i <= 6; ++i)
        six += Person(QString("P%1").arg(i), "X", 20 + i, 12).encode();
    QByteArray thousands;
    // The day is 1 + i % 19, which stays within 1 to 19 and never reaches 20, whatever the month.
    for (int i = 0; i < 5000; ++i)
        thousands += Person("Many", "Records", 1 + i % 19, 1 + i % 12).encode();

    QTest::newRow("six records") << six;
    QTest::newRow("5000 records") << thousands;
    QTest::newRow("empty file") << QByteArray();
    // The field widths add up to 164 bytes: 60 for the names, 24 for three doubles and 80 for the
    // phones and the e-mail. The file is thus one byte short of a record that would match today,
    // and must count as empty.
    QTest::newRow("163 bytes") << Person("Ann", "Lee", 20, 12).encode().left(163);
}

void TestScanner::noBirthdayTodayEndsMinimized()
{
    QFETCH(QByteArray, bytes);
    ScannerScene scene;
    scene.writeData(bytes);

    Mainform& form = scene.start();

    QVERIFY(scene.ended());
    QCOMPARE(scene.doubles.end.exitCode, 0);
    QVERIFY(scene.doubles.boxes.boxes.isEmpty());
    // One Show event, with the window minimized: it is shown even though there is nothing to read
    // in it.
    QCOMPARE(scene.watch->shows, 1);
    QVERIFY(form.isMinimized());
    // This looks at every state change, so a window restored for a moment and minimized again
    // would fail here although isMinimized() above is true.
    QVERIFY(!scene.watch->everNormal());
    QCOMPARE(scene.text("TodayLabel"), "20 December, 2026.");
    // Five empty strings: without a match not even the fixed words of the lines are filled in.
    QCOMPARE(scene.shownTexts(), QStringList(5, QString()));
    // The division drops a partial record, so 163 bytes give 0.
    QCOMPARE(form.scanner().state().RecordCount, bytes.size() / RecordLength);
    // The pass reads the file in blocks, not a record at a time.
    const qsizetype perBlock = RecordStore::ReadAheadBytes / RecordLength;
    // The number of blocks, rounded up. If a block held 100 records, 5000 records would need (5000
    // + 99) / 100 = 50 reads, six would need 1, and an empty file 0, so no read is made at all.
    QCOMPARE(scene.calls.calls(FaultyFileCalls::Op::ReadAt),
             (bytes.size() / RecordLength + perBlock - 1) / perBlock);
    // Ending closes the data file.
    QCOMPARE(scene.calls.calls(FaultyFileCalls::Op::Close), 1);
}

void TestScanner::matchesShownOneAtATime_data()
{
    QTest::addColumn<QString>("press");
    QTest::newRow("click") << "click";
    QTest::newRow("Space") << "space";
    QTest::newRow("Enter") << "enter";
    QTest::newRow("keypad Enter") << "keypad";
}

void TestScanner::matchesShownOneAtATime()
{
    QFETCH(QString, press);
    ScannerScene scene;
    // Only records 2 and 5 match. The others miss by one day (19 and 21), by one month (November),
    // or have day and month swapped (12 and 20), and the years of the two matches differ to show
    // that the year plays no part.
    scene.writeRecords({Person("Ann", "One", 19, 12), Person("Bea", "Two", 20, 12, 1950),
                        Person("Cid", "Three", 20, 11), Person("Dot", "Four", 12, 20),
                        Person("Eve", "Five", 20, 12, 2001), Person("Fay", "Six", 21, 12)});
    Mainform& form = scene.start();
    // Keys are sent to the window and not to the button, so they take the way of real key presses
    // and depend on the focus that the window has set.
    const auto step = [&] {
        if (press == "click")
            QTest::mouseClick(scene.nextButton(), Qt::LeftButton);
        else if (press == "space")
            QTest::keyClick(form.windowHandle(), Qt::Key_Space);
        else if (press == "enter")
            QTest::keyClick(form.windowHandle(), Qt::Key_Return);
        else
            QTest::keyClick(form.windowHandle(), Qt::Key_Enter, Qt::KeypadModifier);
    };

    QVERIFY(!scene.ended());
    QVERIFY(form.isVisible());
    QVERIFY(!form.isMinimized());
    QCOMPARE(form.scanner().state().CurrentRecord, 2);
    QCOMPARE(scene.shownTexts(), ExpectedTexts("Bea", "Two", "", "", ""));
    // Space presses the button that has the focus, so the window must give it to ">>" without help
    // from the test.
    QCOMPARE(form.focusWidget(), scene.nextButton());

    step();
    QVERIFY(!scene.ended());
    QCOMPARE(form.scanner().state().CurrentRecord, 5);
    QCOMPARE(scene.shownTexts(), ExpectedTexts("Eve", "Five", "", "", ""));

    step();
    QVERIFY(scene.ended());
    // One past the sixth record: the second press searched the rest of the file, found nothing and
    // ended the program.
    QCOMPARE(form.scanner().state().CurrentRecord, 7);
    QCOMPARE(scene.doubles.end.exitCode, 0);
    QVERIFY(!form.isVisible());
    // After the end nothing more happens.
    step();
    QCOMPARE(form.scanner().state().CurrentRecord, 7);
    // The six records came in one read.
    QCOMPARE(scene.calls.calls(FaultyFileCalls::Op::ReadAt), 1);
}

void TestScanner::leapDayAmongThe28th()
{
    // On 28 February of a year without 29 February the people of both days
    // are shown, in the file's order.
    ScannerScene scene;
    scene.doubles.clock.date = QDate(2027, 2, 28);
    // 1 March is there to show that the people of 29 February are added to the 28th without
    // drawing in the following day.
    scene.writeRecords({Person("Ann", "One", 28, 2), Person("Bea", "Two", 29, 2),
                        Person("Cid", "Three", 1, 3), Person("Dot", "Four", 29, 2)});
    Mainform& form = scene.start();
    QStringList shown;
    // start() has already stopped at the first match, so the text is read before the key is
    // pressed; the other order would lose Ann. The loop ends because each press moves the scan
    // further through the file.
    while (!scene.ended()) {
        shown.append(scene.text("NameLabel"));
        QTest::keyClick(form.windowHandle(), Qt::Key_Space);
    }
    QCOMPARE(shown, (QStringList{"That means Ann One's Birthday today !!!",
                                 "That means Bea Two's Birthday today !!!",
                                 "That means Dot Four's Birthday today !!!"}));
}

void TestScanner::restoredAtEveryMatch()
{
    ScannerScene scene;
    scene.writeRecords({Person("Ann", "One", 20, 12), Person("Bea", "Two", 20, 12)});
    Mainform& form = scene.start();
    QVERIFY(!form.isMinimized());

    // Stands for a user who minimizes the window between two matches.
    form.showMinimized();
    QVERIFY(form.isMinimized());
    // The click is delivered to the button object itself, so it arrives although the window is
    // minimized.
    QTest::mouseClick(scene.nextButton(), Qt::LeftButton);
    QVERIFY(!form.isMinimized());
    QVERIFY(form.isVisible());
    QCOMPARE(scene.text("NameLabel"), "That means Bea Two's Birthday today !!!");
    QCOMPARE(form.focusWidget(), scene.nextButton());
}

void TestScanner::dayAndMonthCompareExactly_data()
{
    QTest::addColumn<double>("day");
    QTest::addColumn<double>("month");
    QTest::addColumn<double>("year");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("shown");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // In a leap year 29 February has its own day, so the record is matched by plain equality.
    QTest::newRow("29 Feb on 29 Feb") << 29.0 << 2.0 << 1980.0 << QDate(2028, 2, 29) << true;
    QTest::newRow("29 Feb on 28 Feb of 2027")
        << 29.0 << 2.0 << 1980.0 << QDate(2027, 2, 28) << true;
    // 2100 is divisible by 100 but not by 400, so it has no 29 February and the 28th takes its
    // people. A test for divisibility by 4 alone would get this wrong.
    QTest::newRow("29 Feb on 28 Feb of 2100")
        << 29.0 << 2.0 << 1980.0 << QDate(2100, 2, 28) << true;
    QTest::newRow("29 Feb on 28 Feb of a leap year")
        << 29.0 << 2.0 << 1980.0 << QDate(2028, 2, 28) << false;
    // 2000 is divisible by 400 and so is a leap year: on the 28th the record still has its own day
    // to come.
    QTest::newRow("29 Feb on 28 Feb of 2000")
        << 29.0 << 2.0 << 1980.0 << QDate(2000, 2, 28) << false;
    QTest::newRow("29 Feb on 1 Mar") << 29.0 << 2.0 << 1980.0 << QDate(2027, 3, 1) << false;
    // The rule for 29 February needs exactly 29.0; a fraction is not cut off to make it fit.
    QTest::newRow("29.5 Feb on 28 Feb") << 29.5 << 2.0 << 1980.0 << QDate(2027, 2, 28) << false;
    // Only February hands its 29th to the day before.
    QTest::newRow("29 Mar on 28 Mar") << 29.0 << 3.0 << 1980.0 << QDate(2027, 3, 28) << false;
    QTest::newRow("28 Feb on 28 Feb") << 28.0 << 2.0 << 1980.0 << QDate(2027, 2, 28) << true;
    // 5.5 is neither cut down to 5 nor rounded up to 6; together with the next row this rules out
    // any conversion to a whole number before the comparison.
    QTest::newRow("day 5.5 on the 5th") << 5.5 << 5.0 << 1980.0 << QDate(2026, 5, 5) << false;
    QTest::newRow("day 5.5 on the 6th") << 5.5 << 5.0 << 1980.0 << QDate(2026, 5, 6) << false;
    QTest::newRow("day 5 on the 5th") << 5.0 << 5.0 << 1980.0 << QDate(2026, 5, 5) << true;
    // The next double above 20, about 3.6e-15 away, so even the smallest tolerance in the
    // comparison would show this record.
    QTest::newRow("a hair above 20")
        << std::nextafter(20.0, 21.0) << 12.0 << 1980.0 << QDate(2026, 12, 20) << false;
    QTest::newRow("month 12.5") << 20.0 << 12.5 << 1980.0 << QDate(2026, 12, 20) << false;
    QTest::newRow("day and month swapped")
        << 12.0 << 20.0 << 1980.0 << QDate(2026, 12, 20) << false;
    // The year is not compared, so zero, NaN, negative and future years leave the match untouched.
    QTest::newRow("any year: 0") << 20.0 << 12.0 << 0.0 << QDate(2026, 12, 20) << true;
    QTest::newRow("any year: NaN") << 20.0 << 12.0 << nan << QDate(2026, 12, 20) << true;
    QTest::newRow("any year: -3000") << 20.0 << 12.0 << -3000.0 << QDate(2026, 12, 20) << true;
    QTest::newRow("any year: future") << 20.0 << 12.0 << 2999.0 << QDate(2026, 12, 20) << true;
    // NaN is equal to nothing, and infinity to no month, so neither can match on any date.
    QTest::newRow("NaN day") << nan << 12.0 << 1980.0 << QDate(2026, 12, 20) << false;
    QTest::newRow("infinite month") << 20.0 << inf << 1980.0 << QDate(2026, 12, 20) << false;
    QTest::newRow("day -20") << -20.0 << 12.0 << 1980.0 << QDate(2026, 12, 20) << false;
    QTest::newRow("1 January") << 1.0 << 1.0 << 1900.0 << QDate(2027, 1, 1) << true;
    QTest::newRow("31 December") << 31.0 << 12.0 << 1900.0 << QDate(2026, 12, 31) << true;
}

void TestScanner::dayAndMonthCompareExactly()
{
    QFETCH(double, day);
    QFETCH(double, month);
    QFETCH(double, year);
    QFETCH(QDate, today);
    QFETCH(bool, shown);

    ScannerScene scene;
    scene.doubles.clock.date = today;
    scene.writeRecords({Person("Ann", "Lee", day, month, year)});
    Mainform& form = scene.start();

    // With a single record the scan either stops at it or runs out, so "not ended" means the same
    // as "shown".
    QCOMPARE(!scene.ended(), shown);
    QCOMPARE(scene.watch->everNormal(), shown);
    // 1 is the record on show; 2 is one past the end of a file with one record.
    QCOMPARE(form.scanner().state().CurrentRecord, shown ? 1 : 2);
    QCOMPARE(scene.text("NameLabel").isEmpty(), !shown);
}

void TestScanner::textsOfAMatch_data()
{
    QTest::addColumn<BirthdayRecord>("record");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("all fields") << Full("Marguerite", "Delacroix-Hale", 20, 12, "01632 960 551",
                                        "01632 960 999", "m.delacroix@example.org")
                                << ExpectedTexts("Marguerite", "Delacroix-Hale", "01632 960 551",
                                                 "01632 960 999", "m.delacroix@example.org");
    // Blanks at both ends are dropped and those inside are kept: "  Ann  Marie " shows as "Ann
    // Marie", and a phone made only of blanks shows as nothing.
    QTest::newRow("blanks around, blanks inside")
        << Full("  Ann  Marie ", "   van  Dyke", 20, 12, " 555 0100 ", "  ", "  ann@x.org  ")
        << ExpectedTexts("Ann  Marie", "van  Dyke", "555 0100", "", "ann@x.org");
    // The fixed words stay when the values are empty: the first line becomes "That means  's
    // Birthday today !!!", with two blanks before the apostrophe.
    QTest::newRow("all empty") << Full("", "", 20, 12, "", "", "")
                               << ExpectedTexts("", "", "", "", "");
    // Each field is filled to its last character, so nothing may be cut off and no neighbouring
    // field may run into it.
    QTest::newRow("full widths") << Full(QString(30, 'F'), QString(30, 'L'), 20, 12,
                                         QString(15, '1'), QString(15, '2'), QString(50, 'e'))
                                 << ExpectedTexts(QString(30, 'F'), QString(30, 'L'),
                                                  QString(15, '1'), QString(15, '2'),
                                                  QString(50, 'e'));
    // These characters take one byte each in Windows-1252. The euro sign is the telling one, since
    // Latin-1 has no place for it.
    QTest::newRow("Windows-1252 letters") << Full("Zoë", "Ångström", 20, 12, "€ 5", "", "")
                                          << ExpectedTexts("Zoë", "Ångström", "€ 5", "", "");
}

void TestScanner::textsOfAMatch()
{
    QFETCH(BirthdayRecord, record);
    QFETCH(QStringList, texts);
    ScannerScene scene;
    // The record goes through the file, so the test covers storing, reading and trimming as well
    // as the wording.
    scene.writeRecords({record});
    scene.start();
    QVERIFY(!scene.ended());
    QCOMPARE(scene.shownTexts(), texts);
}

void TestScanner::textsShownAsTheyAre()
{
    // Texts that look like markup are shown as they are: the e-mail line
    // always holds "<...>", and "<b" starts a tag to a rich-text label.
    ScannerScene scene;
    scene.writeRecords({Full("<i>Tom</i>", "&amp; Co", 20, 12, "", "", "b@x.org")});
    scene.start();
    for (const char* name : {"NameLabel", "EmailLabel"}) {
        QLabel* label = scene.control(name);
        // text() returns the same string however the label draws it, so the width has to decide:
        // drawn as markup, the tags would vanish and the label would be narrower than its
        // characters.
        const int plain = label->fontMetrics().horizontalAdvance(label->text());
        QVERIFY2(
            qAbs(label->width() - plain) <= 3 * label->fontMetrics().horizontalAdvance(' '),
            qPrintable(
                QString("%1: %2 wide, plain text %3").arg(name).arg(label->width()).arg(plain)));
    }
    QCOMPARE(scene.text("EmailLabel"), "Or E-mail him/her @   <b@x.org>  .");
}

void TestScanner::longLineGrowsTheWindow_data()
{
    // Both lists run in step: grown[i] tells whether the window is wider than its design while
    // records[i] is on show.
    QTest::addColumn<QList<BirthdayRecord>>("records"); // shown one after the other
    QTest::addColumn<QList<bool>>("grown");
    // W and M are among the widest letters, so full fields of them are sure to pass the design
    // width.
    const BirthdayRecord longNames = Full(QString(30, 'W'), QString(30, 'M'), 20, 12, "", "", "");
    const BirthdayRecord longEmail = Full("Ann", "Lee", 20, 12, "", "", QString(50, 'W'));
    const BirthdayRecord plain = Full("Ann", "Lee", 20, 12, "555 0100", "", "ann@x.org");
    QTest::newRow("30 + 30 letters of a name")
        << QList<BirthdayRecord>{longNames} << QList<bool>{true};
    QTest::newRow("50 letters of e-mail") << QList<BirthdayRecord>{longEmail} << QList<bool>{true};
    QTest::newRow("texts that fit") << QList<BirthdayRecord>{plain} << QList<bool>{false};
    // The short entry in the middle shows that the window shrinks back to its design size rather
    // than keeping the width of the longest line so far.
    QTest::newRow("long, then short, then long")
        << QList<BirthdayRecord>{longNames, plain, longEmail} << QList<bool>{true, false, true};
}

void TestScanner::longLineGrowsTheWindow()
{
    // A line that does not fit widens the window to show it whole, with the
    // labels' margin on its right, as far as the screen allows (the test's
    // screen is 800 pixels wide: the widest name is cut there); texts that fit
    // leave the design size. The labels stay one line each, and no control
    // moves.
    QFETCH(QList<BirthdayRecord>, records);
    QFETCH(QList<bool>, grown);
    ScannerScene scene;
    scene.writeRecords(records);
    Mainform& form = scene.start();
    const QRect design = TwipsRect(1800, 1335, 6135, 4620);
    // Taken once at the first match and compared at every later one, so a button that moves along
    // with the window's right edge is noticed.
    const QRect next = scene.nextButton()->geometry();
    for (qsizetype i = 0; i < records.size(); ++i) {
        QVERIFY(!scene.ended());
        int right = 0;
        for (const char* name :
             {"NameLabel", "HomePhoneLabel", "BusiPhoneLabel", "EmailLabel", "WishLabel"}) {
            QLabel* label = scene.control(name);
            // The label is exactly as wide as its text asks for, so the line is not cut inside the
            // label even where the screen cuts the window.
            QCOMPARE(label->width(), label->sizeHint().width());
            // Less than two line spacings means that the text has not been wrapped.
            QVERIFY(label->height() < 2 * label->fontMetrics().lineSpacing());
            // QRect::right() is the last pixel inside, hence the + 1: a label at x 35 that is 100
            // wide has right() 134 and ends at 135. The widest of the five lines decides the
            // window's width.
            right = qMax(right, label->geometry().right() + 1);
        }
        QCOMPARE(scene.control("NameLabel")->x(), 35);
        QCOMPARE(form.height(), design.height());
        if (grown[i]) {
            // Never wider than the screen, and never past its edge.
            const QRect screen = form.screen()->availableGeometry();
            // width() leaves out the window frame while the screen has to hold it as well, so the
            // frame's share is taken off the room available.
            const int frame = form.frameGeometry().width() - form.width();
            // With a screen of 800 and no frame, a line ending at 600 gives a window of 635, while
            // one ending at 900 would need 935 and is held at 800.
            QCOMPARE(form.width(), qMin(right + 35, screen.width() - frame));
            // The width alone is not enough: a window that grew where it stood could reach past
            // the edge, so its position is checked too.
            QVERIFY(screen.contains(form.frameGeometry()));
        } else {
            QVERIFY(right + 35 <= design.width());
            QCOMPARE(form.width(), design.width());
        }
        // Still a fixed size, so that no window manager can maximize it.
        QCOMPARE(form.minimumSize(), form.size());
        QCOMPARE(form.maximumSize(), form.size());
        QCOMPARE(scene.nextButton()->geometry(), next);
        QTest::keyClick(form.windowHandle(), Qt::Key_Space);
    }
    QVERIFY(scene.ended());
}

void TestScanner::partialRecordAtTheEndIsNeverRead()
{
    // 2 records and 100 bytes: the bytes would hold today's day and month.
    ScannerScene scene;
    // Day and month lie in bytes 60 to 75, so the first 100 bytes contain both, and only the
    // missing rest of the record keeps it from matching.
    const QByteArray partial = Person("Zed", "Tail", 20, 12).encode().left(100);
    scene.writeData(Person("Ann", "One", 1, 1).encode() + Person("Bea", "Two", 2, 2).encode() +
                    partial);
    Mainform& form = scene.start();
    QVERIFY(scene.ended());
    QVERIFY(!scene.watch->everNormal());
    QCOMPARE(form.scanner().state().RecordCount, 2);
    // One past the two whole records; the tail takes no part in the count.
    QCOMPARE(form.scanner().state().CurrentRecord, 3);
}

void TestScanner::fileCutDuringTheScanIsAFailure()
{
    // Another program cuts the file after Natwatch counted it: the records
    // that are gone are not read as blank ones, and the scan does not end as
    // if it had seen the whole file.
    ScannerScene scene;
    QList<BirthdayRecord> records{Person("Ann", "One", 20, 12)};
    while (records.size() < 3 * RecordStore::ReadAheadBytes / RecordLength)
        records.append(Person("Not", "Today", 1, 1));
    // Bea stands behind three blocks' worth of records, far beyond what the first read brings into
    // memory.
    records.append(Person("Bea", "Two", 20, 12));
    scene.writeRecords(records);
    // The condition holds for one call count only, so the file is cut once. Half of the records
    // and 10 bytes of the next remain: Ann is still there, Bea is gone, and the file ends inside a
    // record.
    scene.calls.beforeCall = [&](FaultyFileCalls::Op op) {
        if (op == FaultyFileCalls::Op::ReadAt && scene.calls.calls(op) == 1)
            QFile::resize(scene.dataFile(), qint64(records.size() / 2) * RecordLength + 10);
    };
    scene.start();
    QCOMPARE(scene.text("NameLabel"), "That means Ann One's Birthday today !!!");
    QTest::mouseClick(scene.nextButton(), Qt::LeftButton);
    QVERIFY(scene.ended());
    // The scan must not pass for a finished one: a normal end would give 0 and no message box.
    QCOMPARE(scene.doubles.end.exitCode, 1);
    QCOMPARE(scene.doubles.boxes.boxes.size(), 1);
    const QString text = scene.doubles.boxes.boxes.first().text;
    QVERIFY2(text.contains("62") && text.contains("input past end of file"), qPrintable(text));
}

void TestScanner::matchesAtTheEdgesOfBlocks_data()
{
    // Record numbers from 1 of the birthdays today, in a file read in
    // several blocks.
    const int block = int(RecordStore::ReadAheadBytes / RecordLength);
    QTest::addColumn<int>("records");
    QTest::addColumn<QList<int>>("today");
    // The two matches are neighbours on either side of a block's edge, where a scan that is off by
    // one would skip or repeat a record.
    QTest::newRow("last and first of two blocks") << 2 * block + 10 << QList<int>{block, block + 1};
    QTest::newRow("first and last of the file") << 2 * block + 10 << QList<int>{1, 2 * block + 10};
    // The last block is completely full, so the scan has to end without a shorter block to signal
    // it.
    QTest::newRow("the file ends with a block")
        << 2 * block << QList<int>{block - 1, 2 * block - 1, 2 * block};
    // The last match is the only record of the fourth block, so a final block of a single record
    // has to be read as well.
    QTest::newRow("one in each block")
        << 3 * block + 1 << QList<int>{7, block + 7, 2 * block + 7, 3 * block + 1};
}

void TestScanner::matchesAtTheEdgesOfBlocks()
{
    QFETCH(int, records);
    QFETCH(QList<int>, today);
    QList<BirthdayRecord> file;
    // Counts from 1 like CurrentRecord, so the numbers in the rows can be compared with it
    // directly.
    for (int n = 1; n <= records; ++n) {
        file.append(today.contains(n) ? Person(QString("P%1").arg(n), "Today", 20, 12)
                                      : Person("Not", "Today", 19, 12));
    }
    ScannerScene scene;
    scene.writeRecords(file);
    Mainform& form = scene.start();
    for (const int n : today) {
        QVERIFY(!scene.ended());
        QCOMPARE(form.scanner().state().CurrentRecord, n);
        QCOMPARE(scene.text("NameLabel"),
                 QString("That means P%1 Today's Birthday today !!!").arg(n));
        QTest::mouseClick(scene.nextButton(), Qt::LeftButton);
    }
    QVERIFY(scene.ended());
    QCOMPARE(form.scanner().state().CurrentRecord, records + 1);
    QCOMPARE(scene.doubles.end.exitCode, 0);
}

void TestScanner::dateReadAfreshPastMidnight()
{
    ScannerScene scene;
    scene.writeRecords({Person("Ann", "One", 20, 12), Person("Bea", "Two", 21, 12),
                        Person("Cid", "Three", 20, 12), Person("Dot", "Four", 21, 12)});
    Mainform& form = scene.start();
    QCOMPARE(scene.text("NameLabel"), "That means Ann One's Birthday today !!!");

    // Midnight passes while Ann's entry is on show; the scan goes on from record 2 and does not
    // return to the records behind it.
    scene.doubles.clock.date = QDate(2026, 12, 21);
    QTest::mouseClick(scene.nextButton(), Qt::LeftButton);
    QCOMPARE(form.scanner().state().CurrentRecord, 2);
    QCOMPARE(scene.text("NameLabel"), "That means Bea Two's Birthday today !!!");
    // The date line keeps the day of the start, although the search already uses the new one.
    QCOMPARE(scene.text("TodayLabel"), "20 December, 2026.");

    QTest::mouseClick(scene.nextButton(), Qt::LeftButton);
    // Cid, born on the 20th, is passed over because the date is now the 21st.
    QCOMPARE(form.scanner().state().CurrentRecord, 4);
    QCOMPARE(scene.text("NameLabel"), "That means Dot Four's Birthday today !!!");
}

void TestScanner::fileFailuresEndTheProgram_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("after"); // calls of `op` that succeed first
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("shownFirst");

    using Op = FaultyFileCalls::Op;
    // Operation and error code travel through the table as plain ints and are turned back into
    // their own types in the test.
    QTest::newRow("looking for the file") << int(Op::IsOrdinaryFile) << 0 << 57 << false;
    QTest::newRow("open") << int(Op::Open) << 0 << 70 << false;
    QTest::newRow("length") << int(Op::Size) << 0 << 57 << false;
    QTest::newRow("first record") << int(Op::ReadAt) << 0 << 57 << false;
    // One read succeeds and brings in the block with Ann; the failure strikes at the second read,
    // when a match has already been shown.
    QTest::newRow("record after a match") << int(Op::ReadAt) << 1 << 68 << true;
}

void TestScanner::fileFailuresEndTheProgram()
{
    QFETCH(int, op);
    QFETCH(int, after);
    QFETCH(int, code);
    QFETCH(bool, shownFirst);

    ScannerScene scene;
    // Ann in the first block read, Bea in the second.
    QList<BirthdayRecord> records{Person("Ann", "One", 20, 12)};
    // Stops at exactly one block's worth. If a block held 100 records, Ann and 99 others would
    // fill it, and Bea, as number 101, would need a second read.
    while (records.size() < RecordStore::ReadAheadBytes / RecordLength)
        records.append(Person("Not", "Today", 1, 1));
    records.append(Person("Bea", "Two", 20, 12));
    scene.writeRecords(records);
    // FaultyFileCalls fails the next calls; let the first `after` through by
    // failing them with "no error".
    const auto failing = FaultyFileCalls::Op(op);
    if (after > 0)
        scene.calls.fail(failing, FileError::None, after);
    // Has to come after the call above: the calls let through are used up first, and the next one
    // meets the real error.
    scene.calls.fail(failing, FileErrorCode(code));

    Mainform& form = scene.start();
    // Only a failure after a match leaves the window open after start(), so a press is needed to
    // reach the failing read.
    if (shownFirst) {
        QVERIFY(!scene.ended());
        QCOMPARE(scene.text("NameLabel"), "That means Ann One's Birthday today !!!");
        QTest::mouseClick(scene.nextButton(), Qt::LeftButton);
    }
    QVERIFY(scene.ended());
    QCOMPARE(scene.doubles.end.exitCode, 1);
    QCOMPARE(scene.doubles.boxes.boxes.size(), 1);
    const ScriptedMessageBoxes::Box& box = scene.doubles.boxes.boxes.first();
    QCOMPARE(box.code, 16);
    QCOMPARE(box.title, "Korvane Birthdays Vigilar");
    QVERIFY2(box.text.contains(QString::number(code)), qPrintable(box.text));
    // A failure before any match must not bring up the window in its normal state; only the
    // message box appears.
    QCOMPARE(scene.watch->everNormal(), shownFirst);
    QVERIFY(!form.isVisible());
}

void TestScanner::closingTheWindowEnds()
{
    ScannerScene scene;
    scene.writeRecords({Person("Ann", "One", 20, 12), Person("Bea", "Two", 20, 12)});
    Mainform& form = scene.start();
    QVERIFY(!scene.ended());
    // Ends the program while Bea is still unread.
    form.close();
    QVERIFY(scene.ended());
    QCOMPARE(scene.doubles.end.exitCode, 0);
    // Closing does not move the scan on: it stays at Ann's record.
    QCOMPARE(form.scanner().state().CurrentRecord, 1);
    // Exactly one close: the file is neither left open nor closed twice when the window ends the
    // program.
    QCOMPARE(scene.calls.calls(FaultyFileCalls::Op::Close), 1);
}

void TestScanner::readsTheFileWhileTheEditorHoldsIt()
{
    ScannerScene scene;
    scene.writeRecords({Person("Ann", "One", 20, 12)});
    FileCalls::Handle held = -1;
    // The hold is in place before start(), so Natwatch has to open and read the file while someone
    // else has it.
    QCOMPARE(SystemFileCalls().hold(scene.dataFile(), held), FileError::None);
    scene.start();
    QVERIFY(!scene.ended());
    QCOMPARE(scene.text("NameLabel"), "That means Ann One's Birthday today !!!");
    SystemFileCalls().release(held);
}

void TestScanner::anyBytesNeverCrash()
{
    // Files of random bytes and lengths; some doubles are set to today's day
    // and month, to NaN, infinities, zeros and near misses. The scan shows
    // exactly the records whose stored day and month are today's.
    QRandomGenerator random(20261220);
    // The last two entries are neighbours of 20 and 12 in double precision; they must not count as
    // equal on a day 20 or in a December. If 29.0 were added here, the expected count below would
    // also need the rule for 28 February.
    const double specials[] = {std::numeric_limits<double>::quiet_NaN(),
                               -std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               0.0,
                               -0.0,
                               std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::max(),
                               std::nextafter(20.0, 0.0),
                               12.000000000000002};
    for (int file = 0; file < 150; ++file) {
        // bounded(366) gives 0 to 365, so the dates run from 1 January 2026 to 1 January 2027.
        const QDate today = QDate(2026, 1, 1).addDays(random.bounded(366));
        // The length stays below nine records: from an empty file to eight whole records with a
        // partial one behind. The bytes start uninitialized, and the loop below sets each of them.
        QByteArray bytes(random.bounded(RecordLength * 9), Qt::Uninitialized);
        for (char& b : bytes)
            b = char(random.bounded(256));
        // Leaves out a double that would not fit completely, as happens in a partial record at the
        // end.
        const auto putDouble = [&](qsizetype at, double value) {
            if (at + 8 <= bytes.size())
                qToLittleEndian(value, bytes.data() + at);
        };
        // Also visits the partial record at the end, so that its bytes may hold today's date
        // without being counted.
        for (qsizetype at = 0; at < bytes.size(); at += RecordLength) {
            for (qsizetype field : {60, 68, 76}) {
                // 0 writes today's value, 1 a special one, and 2 or 3 leave the random bytes. Day
                // and month both become today's in about one whole record of 16, which random
                // bytes alone would practically never achieve.
                const quint32 pick = random.bounded(4);
                if (pick == 0)
                    putDouble(at + field, field == 60 ? today.day() : today.month());
                else if (pick == 1)
                    putDouble(at + field, specials[random.bounded(int(std::size(specials)))]);
            }
        }
        qint32 expected = 0;
        // Only whole records count here, unlike in the loop above. The bytes are read back after
        // all writes, so the expected number does not depend on the scanner's own code.
        for (qsizetype at = 0; at + RecordLength <= bytes.size(); at += RecordLength) {
            const double day = qFromLittleEndian<double>(bytes.constData() + at + 60);
            const double month = qFromLittleEndian<double>(bytes.constData() + at + 68);
            if (day == today.day() && month == today.month())
                ++expected;
        }

        ScannerScene scene;
        scene.doubles.clock.date = today;
        scene.writeData(bytes);
        Mainform& form = scene.start();
        qint32 shown = 0;
        while (!scene.ended()) {
            ++shown;
            // An entry on show must be a record of the file. If the scan ever ran past the end
            // without ending, this would leave the loop instead of pressing on for ever.
            QVERIFY(form.scanner().state().CurrentRecord <= form.scanner().state().RecordCount);
            QTest::mouseClick(scene.nextButton(), Qt::LeftButton);
        }
        QCOMPARE(shown, expected);
        // One past the whole records, so 1 for a file that holds none.
        QCOMPARE(form.scanner().state().CurrentRecord, bytes.size() / RecordLength + 1);
        // Odd numbers in a record are no failure: they fail to match and no message box appears.
        QVERIFY(scene.doubles.boxes.boxes.isEmpty());
    }
}

// Supplies main() and runs the slots. The .moc file is included below because the class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestScanner)
#include "tst_scanner.moc"
