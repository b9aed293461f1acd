/*
 * Runs the program against a data file in a folder of its own and checks the file as well as the
 * window. A test first writes the file and sets up failing file calls or a hook, since start()
 * already opens the file and may show boxes. The hooks run inside the program's own calls, at a
 * box or at an open, and so catch states that are gone afterwards. Boxes shown are collected in a
 * list, which some tests clear to tell the start from what follows. The number of writes shows
 * whether leaving an entry saved it.
 */
#include "DataFileHold.h"
#include "Fonts.h"
#include "ForwardingFileCalls.h"
#include "NatdeskFixture.h"
#include "ProgramStart.h"
#include "SecondaryWindow.h"
#include "Twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using natdesk::Mainform;

// Natdesk through its real main window: start-up, close, the save step and
// the moves between entries, New Entry.
class TestNatdesk : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstStart_data();
    void firstStart();
    void startShowsFirstRecord_data();
    void startShowsFirstRecord();
    void startUpOrder();
    void fileFrameDisabledWhileOpening();
    void withoutDataFile();
    void folderNamedLikeTheDataFile();

    void closeSavesThenSaysFarewell();
    void closeWhoseSaveFails_data();
    void closeWhoseSaveFails();
    void closeWithoutDataFile();
    void deletingLastEntryCloses();
    void closeRefusedWhileSecondaryShown_data();
    void closeRefusedWhileSecondaryShown();
    void positionReadsWholeOnOneLine_data();
    void positionReadsWholeOnOneLine();

    void saveStep_data();
    void saveStep();
    void storedFormNotRewrittenByShowing();
    void typedAgainWithoutEditWritesNothing();

    void moves_data();
    void moves();
    void oneEntryFile();
    void newEntryWithSeven();
    void titleMouseDownMovesNoFocus();
};

void TestNatdesk::firstStart_data()
{
    QTest::addColumn<bool>("emptyFileThere");
    QTest::newRow("no data file") << false;
    // An empty file counts as present, so the welcome box stays away, yet the file still receives
    // its first blank entry just as a missing one does.
    QTest::newRow("empty data file") << true;
}

void TestNatdesk::firstStart()
{
    QFETCH(bool, emptyFileThere);
    Natdesk run;
    if (emptyFileThere)
        run.folder.write("Birthday.bdy", {});
    // Starts as true so that the check below can succeed just when the box was really shown while
    // the window was hidden. If the hook did not run, the value would stay true and the check
    // would fail.
    bool visibleAtWelcome = true;
    run.doubles.boxes.onShow = [&](const ScriptedMessageBoxes::Box&) {
        // The form pointer is tested first, in case a box comes up before the form exists.
        visibleAtWelcome = run.form && run.form->isVisible();
    };
    QVERIFY(run.start());

    if (emptyFileThere) {
        QVERIFY(run.doubles.boxes.boxes.isEmpty());
    } else {
        QCOMPARE(run.doubles.boxes.boxes.size(), 1);
        const auto& welcome = run.doubles.boxes.boxes[0];
        QCOMPARE(welcome.title, "Welcome !");
        QCOMPARE(welcome.code, 0);
        QCOMPARE(welcome.text, "Thanks for evaluating Korvane Birthdays Ver 98.01\r\n\r\n"
                               "Please convey your suggestions to me via E-mail.");
        QVERIFY(!visibleAtWelcome);
    }
    // The length of one record: a first start writes a single blank entry, dated 1/1/1900, rather
    // than leaving the file empty.
    QCOMPARE(run.folder.size("Birthday.bdy"), 164);
    QCOMPARE(run.records(), QList<BirthdayRecord>{Person("", "", 1, 1, 1900)});
    QCOMPARE(run.position(), " 1 of  1");
    // The three numbers of the date are shown with a blank in front, as " 1" and " 1900"; texts
    // are shown as they are.
    QCOMPARE(run.shown(), QStringList({"", "", " 1", " 1", " 1900", "", "", ""}));
    QCOMPARE(Natdesk::focus(), run.box(0));
    QVERIFY(run.control("FileIOFrame")->isEnabled());
    QVERIFY(run.control<QPushButton>("NextButton")->isDefault());
}

void TestNatdesk::startShowsFirstRecord_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("position");
    QList<BirthdayRecord> seven = SevenPeople();
    QByteArray bytes;
    for (const BirthdayRecord& r : seven)
        bytes += r.encode();
    QTest::newRow("7 records") << bytes << " 1 of  7";
    // 200 bytes are one record of 164 and 36 bytes of a second. The incomplete rest does not count
    // as an entry, hence 1 of 1.
    QTest::newRow("200 bytes") << bytes.left(200) << " 1 of  1";
}

void TestNatdesk::startShowsFirstRecord()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, position);
    Natdesk run;
    // Written as raw bytes and not with writeRecords(), because the second row ends in the middle
    // of a record.
    run.folder.write("Birthday.bdy", file);
    QVERIFY(run.start());
    QVERIFY(run.doubles.boxes.boxes.isEmpty()); // no welcome
    QCOMPARE(run.position(), position);
    QCOMPARE(run.shown(), QStringList({"First1", "Last1", " 1", " 1", " 1971", "", "", ""}));
    QCOMPARE(Natdesk::focus(), run.box(0));
    QCOMPARE(run.line(0)->selectedText(), "First1");
    // Compared byte for byte, so in the second row the 36 bytes after the whole record must
    // survive the start too.
    QCOMPARE(run.folder.read("Birthday.bdy"), file); // nothing written by starting
    QCOMPARE(run.control<QLabel>("DateLabel")->text(), "20 December, 2026.");
}

// A file-calls spy: every open and probe, and a hook run at the open.
class SpyCalls final : public ForwardingFileCalls
{
public:
    // Must be set before the first file call, since both methods below write to it without a test.
    // The list belongs to the test and has to outlive the calls.
    QStringList* log = nullptr;
    // May stay empty. It runs before the file is really opened, so it sees the program as it is on
    // the way into the opening.
    std::function<void()> atOpen;

    FileErrorCode open(const QString& name, Access access, Handle& handle) override
    {
        // Logged before the hook runs, so whatever the hook adds stands right after this line.
        // startUpOrder() finds its entries by that.
        log->append("open " + name);
        if (atOpen)
            atOpen();
        return ForwardingFileCalls::open(name, access, handle);
    }
    FileErrorCode isOrdinaryFile(const QString& name, bool& exists) override
    {
        log->append("probe " + name);
        return ForwardingFileCalls::isOrdinaryFile(name, exists);
    }
};

void TestNatdesk::startUpOrder()
{
    // Set up by hand instead of through Natdesk, so that the spy can be handed to the Mainform and
    // the form watched while Load() runs.
    TestDoubles doubles;
    DataFolder programFolder;
    desktop::installProgramFolder(programFolder.path());
    QTemporaryDir elsewhere;
    // The current folder is moved away from the program's on purpose. Otherwise "in program
    // folder" would hold even if the program did not change to it.
    QDir::setCurrent(elsewhere.path());
    QStringList log;
    SpyCalls spy;
    spy.log = &log;
    {
        // The form lives in an inner block, so it is gone before the program folder is reset and
        // the two folders are examined. Both hooks refer to it and must not run after the block
        // ends.
        Mainform form(spy);
        doubles.boxes.onShow = [&](const ScriptedMessageBoxes::Box& b) {
            log.append(
                QString("box %1, window %2").arg(b.title, form.isVisible() ? "shown" : "hidden"));
        };
        spy.atOpen = [&] {
            log.append(form.isVisible() ? "window shown" : "window hidden");
            log.append(QDir::current() == QDir(programFolder.path()) ? "in program folder"
                                                                     : "elsewhere");
        };
        form.Load();
        // The welcome before the window shows, then the open (the guarded
        // opening probes the name again) in the program's folder with the
        // window up.
        QCOMPARE(log.mid(0, 2),
                 QStringList({"probe Birthday.bdy", "box Welcome !, window hidden"}));
        QVERIFY(log.contains("open Birthday.bdy"));
        // Takes the two lines the hook added after the first open. A later open of the same name
        // does not disturb this, because indexOf() finds the first.
        QCOMPARE(log.mid(log.indexOf("open Birthday.bdy") + 1, 2),
                 QStringList({"window shown", "in program folder"}));
        QCOMPARE(form.focusWidget(), form.FieldBoxes(0));
    }
    desktop::installProgramFolder({});
    // The file must be made in the program's folder; the current folder from before the start
    // stays without one.
    QVERIFY(programFolder.exists("Birthday.bdy"));
    QVERIFY(!QFileInfo::exists(elsewhere.filePath("Birthday.bdy")));
}

void TestNatdesk::fileFrameDisabledWhileOpening()
{
    TestDoubles doubles;
    DataFolder folder;
    desktop::installProgramFolder(folder.path());
    QStringList log;
    SpyCalls spy;
    spy.log = &log;
    Mainform form(spy);
    // A failed check inside the hook leaves just the hook, and a hook that is not called checks
    // nothing. This flag makes the test fail in the second case.
    bool checked = false;
    spy.atOpen = [&] {
        checked = true;
        QVERIFY(form.isVisible());
        // The frame is still disabled at the moment of the open, and its two buttons with it, so
        // no entry can be added or deleted before the file is ready.
        QVERIFY(!form.findChild<QWidget*>("FileIOFrame")->isEnabled());
        QVERIFY(!form.findChild<QWidget*>("AddRecord")->isEnabled());
        QVERIFY(!form.findChild<QWidget*>("DeleteRecord")->isEnabled());
        // Laid over the frame without belonging to it: usable all the time.
        for (const char* name : {"PreviousButton", "NextButton", "Command2", "AboutButton",
                                 "FieldBoxes(5)", "FieldBoxes(6)"})
            QVERIFY2(form.findChild<QWidget*>(name)->isEnabled(), name);
    };
    form.Load();
    desktop::installProgramFolder({});
    QVERIFY(checked);
    QVERIFY(form.findChild<QWidget*>("FileIOFrame")->isEnabled());
}

void TestNatdesk::withoutDataFile()
{
    Natdesk run;
    // The opening fails for good: the user gives up in the file-error dialog.
    run.calls.fail(FaultyFileCalls::Op::Open, FileError::DiskNotReady, -1);
    // The answer is given as a box appears, since the number of file-error boxes is not fixed
    // here. The welcome box is passed over; a Cancel queued for it could be used up by the wrong
    // box.
    run.doubles.boxes.onShow = [&](const ScriptedMessageBoxes::Box& b) {
        if (b.title != "Welcome !")
            run.doubles.boxes.answer(BoxAnswer::Cancel);
    };
    QVERIFY(run.start());
    // 0 means that no data file is open. The rest follows from it: empty boxes, an empty position
    // and no default button.
    QCOMPARE(run.form->state().DataFileNumber, 0);
    QCOMPARE(run.shown(), QStringList(8, QString()));
    QCOMPARE(run.position(), "");
    QVERIFY(!run.control<QPushButton>("NextButton")->isDefault());
    QVERIFY(run.control("FileIOFrame")->isEnabled());
    QCOMPARE(Natdesk::focus(), run.box(0));

    // Usable: typing works, Enter presses no default button. The boxes hold
    // no date, so leaving one for a button reports it first; the button works
    // all the same but leaves the file alone.
    run.doubles.boxes.boxes.clear();
    Natdesk::type("Ann");
    QCOMPARE(run.form->boxText(0), "Ann");
    Natdesk::key(Qt::Key_Return);
    QVERIFY(run.doubles.boxes.boxes.isEmpty());
    QCOMPARE(Natdesk::focus(), run.box(0));
    // The click takes the focus out of box 0, which sets off the date check. It finds the date
    // boxes empty, reports that, and moves the focus to box 2, the day.
    run.click(run.control("AddRecord"));
    QCOMPARE(run.doubles.boxes.texts(), QStringList{"Invalid Date !!"});
    QCOMPARE(Natdesk::focus(), run.box(2));
    QCOMPARE(run.form->boxText(0), "Ann");
    QCOMPARE(run.position(), "");
    QVERIFY(!run.folder.exists("Birthday.bdy"));
}

void TestNatdesk::folderNamedLikeTheDataFile()
{
    // A folder of that name is no data file: the welcome box shows.
    Natdesk run;
    // With a folder of this name a plain test for existence would say yes. The program has to ask
    // for an ordinary file instead.
    QVERIFY(QDir(run.folder.path()).mkdir("Birthday.bdy"));
    run.doubles.boxes.onShow = [&](const ScriptedMessageBoxes::Box& b) {
        if (b.title != "Welcome !")
            run.doubles.boxes.answer(BoxAnswer::Cancel);
    };
    run.start();
    QVERIFY(!run.doubles.boxes.boxes.isEmpty());
    // The first box is the welcome, so the folder was taken for a missing data file. The boxes
    // after it come from the opening that fails, and the hook cancels them.
    QCOMPARE(run.doubles.boxes.boxes[0].title, "Welcome !");
    QCOMPARE(run.form->state().DataFileNumber, 0);
}

void TestNatdesk::closeSavesThenSaysFarewell()
{
    Natdesk run;
    run.writeRecords(SevenPeople());
    QVERIFY(run.start());
    // Typed straight after the start, when box 0 has the focus and its text is selected, so "Ann"
    // replaces "First1".
    Natdesk::type("Ann");
    QString storedAtFarewell;
    // Reads the file while the farewell is still on the screen. The save must already be on disk
    // by then, and the program must not have been ended yet.
    run.doubles.boxes.onShow = [&](const ScriptedMessageBoxes::Box&) {
        QVERIFY(!run.doubles.end.ended);
        storedAtFarewell = run.records().at(0).FirstName;
    };
    QVERIFY(run.form->close());

    QCOMPARE(run.doubles.boxes.boxes.size(), 1);
    const auto& farewell = run.doubles.boxes.boxes[0];
    QCOMPARE(farewell.title, "Don't forget the E-mail !");
    QCOMPARE(farewell.code, 0);
    QCOMPARE(farewell.text, "Thanks for evaluating Birthdays Ver 98.01.\r\n\r\n"
                            "Please convey your opinions to me via e-mail.\r\n\r\n" +
                                QString(55, ' ') + "-- Orrel.");
    QCOMPARE(storedAtFarewell, FitField("Ann", 30));
    QVERIFY(run.doubles.end.ended);
    QCOMPARE(run.doubles.end.exitCode, 0);
    QVERIFY(!run.form->isVisible());
    // Still seven: the save overwrites the entry in its place and adds none.
    QCOMPARE(run.records().size(), 7);
}

void TestNatdesk::closeWhoseSaveFails_data()
{
    QTest::addColumn<int>("failures"); // of the save's write; -1: every one
    QTest::newRow("the disk has room again at the second close") << 1;
    QTest::newRow("the disk stays full") << -1;
}

void TestNatdesk::closeWhoseSaveFails()
{
    // The first close whose save fails is refused with the box, the typed
    // entry still in its box; the next close tries again and ends in any case.
    QFETCH(int, failures);
    Natdesk run;
    run.writeRecords(SevenPeople());
    QVERIFY(run.start());
    const QByteArray before = run.folder.read("Birthday.bdy");
    QVERIFY(run.folder.exists(".Birthday.bdy.lock"));
    Natdesk::type("Ann");
    // Set after the start, so the failure hits the save at closing. With 1 the second close can
    // write again, with -1 the write goes on failing.
    run.calls.fail(FaultyFileCalls::Op::WriteAt, FileError::DiskFull, failures);

    QVERIFY(!run.form->close());
    QVERIFY(!run.doubles.end.ended);
    QVERIFY(run.form->isVisible());
    QCOMPARE(run.doubles.boxes.texts(),
             QStringList{"The entry could not be saved: the disk is full.\r\n\r\nIt stays in the "
                         "boxes as you typed it, and the editor stays open. Closing it again "
                         "tries once more, and then ends the editor in any case."});
    QCOMPARE(run.form->boxText(0), "Ann");
    // A failed save must leave the file exactly as it was, without a half-written entry.
    QCOMPARE(run.folder.read("Birthday.bdy"), before);

    run.doubles.boxes.boxes.clear();
    // The first refusal is remembered. A second close goes through whether its save works or not,
    // so a full disk cannot keep the user in the program.
    QVERIFY(run.form->close());
    QVERIFY(run.doubles.end.ended);
    QStringList said = run.doubles.boxes.texts();
    // With the disk still full there are two boxes, the report of the lost entry and the farewell.
    // With room again there is just the farewell.
    QCOMPARE(said.size(), failures < 0 ? 2 : 1);
    if (failures < 0) {
        QCOMPARE(said.first(), "The entry could not be saved: the disk is full.\r\n\r\nThe "
                               "editor now ends without it.");
        QCOMPARE(run.folder.read("Birthday.bdy"), before);
    } else {
        QCOMPARE(run.records().at(0).FirstName, FitField("Ann", 30));
    }
    QCOMPARE(run.doubles.boxes.boxes.last().title, "Don't forget the E-mail !");
    // The end lets go of the hold, and its lock file goes with it.
    QVERIFY(!run.folder.exists(".Birthday.bdy.lock"));
    QVERIFY(!DataFileIsHeld("Birthday.bdy"));
}

void TestNatdesk::closeWithoutDataFile()
{
    Natdesk run;
    run.calls.fail(FaultyFileCalls::Op::Open, FileError::DiskNotReady, -1);
    run.doubles.boxes.onShow = [&](const ScriptedMessageBoxes::Box& b) {
        if (b.title != "Welcome !")
            run.doubles.boxes.answer(BoxAnswer::Cancel);
    };
    QVERIFY(run.start());
    run.doubles.boxes.boxes.clear();
    Natdesk::type("Ann");
    // Without a data file there is nothing to save to, so the typed text neither holds the close
    // back nor causes a report. One close is enough, and the farewell is the one box.
    run.form->close();
    QCOMPARE(run.doubles.boxes.boxes.size(), 1);
    QCOMPARE(run.doubles.boxes.boxes[0].title, "Don't forget the E-mail !");
    QVERIFY(run.doubles.end.ended);
}

void TestNatdesk::deletingLastEntryCloses()
{
    // The window's own close handling runs: no save of what was typed (the
    // entry is gone), the farewell, the end.
    Natdesk run;
    run.writeRecords({Person("Ann", "Lee", 5, 6)});
    QVERIFY(run.start());
    Natdesk::type("Bob");
    // Both answers are queued before the click, because the boxes come up while it is being
    // handled. They are used in turn: the Yes for the question whether to delete, the OK for the
    // box after it.
    run.doubles.boxes.answer(BoxAnswer::Yes);
    run.doubles.boxes.answer(BoxAnswer::OK);
    run.click(run.control("DeleteRecord"));
    QCOMPARE(run.doubles.boxes.texts().size(), 3);
    QCOMPARE(run.doubles.boxes.boxes[2].title, "Don't forget the E-mail !");
    QVERIFY(run.doubles.end.ended);
    // Deleting the last entry removes the file itself. Were "Bob" saved during the close, the file
    // would be back.
    QVERIFY(!run.folder.exists("Birthday.bdy"));
    QVERIFY(!run.form->isVisible());
}

void TestNatdesk::closeRefusedWhileSecondaryShown_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Help") << "Command2";
    QTest::newRow("About") << "AboutButton";
}

// While Help or About is shown the main window takes no input, its close
// command included; once it is hidden the close works as always.
void TestNatdesk::closeRefusedWhileSecondaryShown()
{
    QFETCH(QString, button);
    Natdesk run;
    run.writeRecords(SevenPeople());
    QVERIFY(run.start());
    run.click(run.control(qPrintable(button)));
    desktop::SecondaryWindow& secondary =
        button == "Command2" ? run.form->helpWindow() : run.form->aboutWindow();
    QCOMPARE(secondary.state(), desktop::SecondaryWindow::State::Shown);

    // The refusal is silent: no farewell, no save report, and the Help or About window stays open.
    QVERIFY(!run.form->close());
    QVERIFY(run.doubles.boxes.boxes.isEmpty());
    QVERIFY(!run.doubles.end.ended);
    QVERIFY(run.form->isVisible());
    QCOMPARE(secondary.state(), desktop::SecondaryWindow::State::Shown);

    secondary.hideByOk();
    QVERIFY(run.form->close());
    QCOMPARE(run.doubles.boxes.boxes.size(), 1);
    QCOMPARE(run.doubles.boxes.boxes[0].title, "Don't forget the E-mail !");
    QVERIFY(run.doubles.end.ended);
}

void TestNatdesk::positionReadsWholeOnOneLine_data()
{
    QTest::addColumn<int>("entries");
    QTest::newRow("100") << 100;
    QTest::newRow("1,234") << 1234;
    QTest::newRow("32,767") << 32767;
}

// The position grows to the right of its place on one line, inside the
// window: New Entry on a file of one entry fewer shows the longest text.
void TestNatdesk::positionReadsWholeOnOneLine()
{
    QFETCH(int, entries);
    // The faces the program itself puts in for the design fonts.
    desktop::InstallFontSubstitutes();
    // Built after the font substitutes are installed, so that the label is measured with the same
    // faces as in the real program.
    Natdesk run;
    // One record is fitted and encoded once and then repeated as bytes, which keeps the row with
    // 32,766 records quick to set up. New Entry then adds the one that is missing.
    run.folder.write("Birthday.bdy",
                     Person("Ann", "Lee", 5, 6).fitted().encode().repeated(entries - 1));
    QVERIFY(run.start());
    run.click(run.control("AddRecord"));
    // arg() fills both places of %1 with the same number, so 100 entries give " 100 of  100".
    const QString text = QString(" %1 of  %1").arg(entries);
    QCOMPARE(run.position(), text);
    auto* label = run.control<QLabel>("PositionLabel");
    const QFontMetrics metrics = label->fontMetrics();
    QCOMPARE(label->pos(), desktop::TwipsRect(6375, 1125, 990, 315).topLeft());
    QVERIFY(!label->wordWrap());
    QVERIFY(label->width() >= metrics.horizontalAdvance(text));
    // Less than two lines high, which together with the width check above rules out a text that is
    // wrapped or cut off.
    QVERIFY(label->height() < 2 * metrics.height());
    QVERIFY(label->geometry().right() < run.form->width());
}

void TestNatdesk::saveStep_data()
{
    QTest::addColumn<BirthdayRecord>("stored");
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed"); // replaces the box's text (the box selects it on focus)
    QTest::addColumn<bool>("written");
    QTest::addColumn<BirthdayRecord>("after");
    QTest::addColumn<QString>("shownAgain");

    const BirthdayRecord ann = Person("Ann", "Lee", 5, 6, 1970);
    // Used again for one row after another. It has to be set back to ann first, or a row would
    // carry over the change of the row before.
    BirthdayRecord r;

    r = ann;
    r.FirstName = "  Ann";
    QTest::newRow("blanks before are kept") << ann << 0 << "  Ann" << true << r << "Ann";
    // Stored texts are filled up to the width of their field, so blanks at the end make no
    // difference to the file and must not cause a write.
    QTest::newRow("blanks after are no change") << ann << 0 << "Ann   " << false << ann << "Ann";
    r = ann;
    r.FirstName = "ann";
    QTest::newRow("case is a change") << r << 0 << "Ann" << true << ann << "Ann";
    r = ann;
    r.Day = 12;
    // The number at the start of the text counts and the rest is dropped: "12th" is stored as 12
    // and comes back as " 12".
    QTest::newRow("12th is 12") << ann << 2 << "12th" << true << r << " 12";
    r = ann;
    r.Day = 0;
    // An emptied day is stored as 0, and a stored 0 is shown as an empty box and not as " 0".
    QTest::newRow("emptied day is 0") << ann << 2 << "" << true << r << "";
    r = ann;
    r.BusinessPhone = "123456789012345";
    // The box accepts all 20 digits, since its own limit is 50. The cut to 15 happens when the
    // entry is saved, and it shows when the entry is displayed again.
    QTest::newRow("business phone cut to 15")
        << ann << 6 << "12345678901234567890" << true << r << "123456789012345";
    r = ann;
    r.HomePhone = "123456789012345";
    QTest::newRow("home phone cut to 15")
        << ann << 5 << "12345678901234567890" << true << r << "123456789012345";
    r = ann;
    r.Email = QString(50, 'e');
    QTest::newRow("e-mail cut to 50")
        << ann << 7 << QString(60, 'e') << true << r << QString(50, 'e');
}

void TestNatdesk::saveStep()
{
    QFETCH(BirthdayRecord, stored);
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(bool, written);
    QFETCH(BirthdayRecord, after);
    QFETCH(QString, shownAgain);

    Natdesk run;
    run.writeRecords({stored, Person("Bob", "Ray", 1, 2, 1980)});
    QVERIFY(run.start());
    run.click(run.box(box)); // the click places the caret: select the whole text again
    run.form->focusBox(box);
    // Typing an empty text sends no key at all and would leave the old value in place, so the
    // selected text is deleted with a key.
    if (typed.isEmpty())
        Natdesk::key(Qt::Key_Delete);
    else
        Natdesk::type(typed);

    // Counted from here, so that just a write caused by leaving the entry is measured.
    const int before = run.writes();
    run.click(run.control("NextButton"));
    QCOMPARE(run.writes() - before, written ? 1 : 0);
    QCOMPARE(run.position(), " 2 of  2");
    QCOMPARE(run.records().at(0), after);
    // The encoded bytes are compared as well, which pins down how the entry lies in the file and
    // not just the values read from it.
    QCOMPARE(run.records().at(0).encode(), after.encode());

    // Going back reads the entry from the file again, so the box now shows the stored form and no
    // longer what was typed.
    run.click(run.control("PreviousButton"));
    QCOMPARE(run.form->boxText(box), shownAgain);
}

void TestNatdesk::storedFormNotRewrittenByShowing()
{
    // A record whose texts begin with blanks shows trimmed, but is left as the
    // file holds it when nothing is typed.
    Natdesk run;
    BirthdayRecord odd = Person("  Ann", "  Lee", 5, 6, 1970);
    odd.Email = "  ann@example.org";
    run.writeRecords({Person("Bob", "Ray", 1, 2, 1980), odd});
    const QByteArray file = run.folder.read("Birthday.bdy");
    QVERIFY(run.start());
    run.click(run.control("NextButton"));
    QCOMPARE(run.form->boxText(0), "Ann");
    // Leaves the odd entry while its boxes show it trimmed. Comparing that text with the stored
    // one as it stands would find a difference and write the file.
    run.click(run.control("PreviousButton"));
    run.click(run.control("NextButton"));
    QCOMPARE(run.writes(), 0);
    QCOMPARE(run.folder.read("Birthday.bdy"), file);
}

void TestNatdesk::typedAgainWithoutEditWritesNothing()
{
    Natdesk run;
    run.writeRecords(SevenPeople());
    QVERIFY(run.start());
    Natdesk::type("  Ann");
    run.click(run.control("NextButton"));
    QCOMPARE(run.writes(), 1);
    run.click(run.control("PreviousButton"));
    QCOMPARE(run.form->boxText(0), "Ann");
    // The box now shows "Ann" while the file holds "  Ann". Leaving the entry again without an
    // edit must not put the trimmed text in place of the stored one, so the count stays at 1.
    run.click(run.control("NextButton"));
    run.click(run.control("PreviousButton"));
    QCOMPARE(run.writes(), 1);
    QCOMPARE(run.records().at(0).FirstName, FitField("  Ann", 30));
}

// The ways to leave an entry. The title's left button acts as <<, its right button as >>, and its
// middle button does nothing. EnterBox6 is kept apart from Enter because that box is the
// multi-line one, where Enter could have broken the line instead.
enum class Move {
    PreviousButton,
    NextButton,
    TitleLeft,
    TitleRight,
    TitleMiddle,
    Enter,
    EnterBox6
};

void TestNatdesk::moves_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<Move>("move");
    // The title of the expected box; an empty text means that no box may appear.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("position");
    QTest::newRow("<< on 1") << 1 << Move::PreviousButton << "First Entry !"
                             << " 1 of  7";
    QTest::newRow("<< on 4") << 4 << Move::PreviousButton << ""
                             << " 3 of  7";
    QTest::newRow(">> on 7") << 7 << Move::NextButton << "Last Entry !"
                             << " 7 of  7";
    QTest::newRow(">> on 4") << 4 << Move::NextButton << ""
                             << " 5 of  7";
    QTest::newRow("title left on 1") << 1 << Move::TitleLeft << "First Entry !"
                                     << " 1 of  7";
    QTest::newRow("title left on 4") << 4 << Move::TitleLeft << ""
                                     << " 3 of  7";
    QTest::newRow("title right on 7") << 7 << Move::TitleRight << "Last Entry !"
                                      << " 7 of  7";
    QTest::newRow("title right on 4") << 4 << Move::TitleRight << ""
                                      << " 5 of  7";
    QTest::newRow("title middle") << 4 << Move::TitleMiddle << ""
                                  << " 4 of  7";
    QTest::newRow("Enter on 7") << 7 << Move::Enter << "Last Entry !"
                                << " 7 of  7";
    QTest::newRow("Enter on 4") << 4 << Move::Enter << ""
                                << " 5 of  7";
    QTest::newRow("Enter in box 6 on 7") << 7 << Move::EnterBox6 << "Last Entry !"
                                         << " 7 of  7";
    QTest::newRow("Enter in box 6 on 4") << 4 << Move::EnterBox6 << ""
                                         << " 5 of  7";
}

void TestNatdesk::moves()
{
    QFETCH(int, from);
    QFETCH(Move, move);
    QFETCH(QString, box);
    QFETCH(QString, position);

    Natdesk run;
    run.writeRecords(SevenPeople());
    QVERIFY(run.start());
    // A start shows entry 1, so from - 1 clicks are needed: three for entry 4.
    for (int i = 1; i < from; ++i)
        run.click(run.control("NextButton"));
    QCOMPARE(run.position(), QString(" %1 of  7").arg(from));
    // Edited before the move: saved first, and the entry shown again after a
    // box is read back from the file.
    run.form->focusBox(move == Move::EnterBox6 ? 6 : 1);
    Natdesk::type("Typed");
    QString boxedPosition;
    // Notes the position while the box is still open. At either end of the file it must already
    // read as it does after the box is closed.
    run.doubles.boxes.onShow = [&](const ScriptedMessageBoxes::Box&) {
        boxedPosition = run.position();
    };

    QWidget* title = run.control("Label10");
    switch (move) {
    case Move::PreviousButton: run.click(run.control("PreviousButton")); break;
    case Move::NextButton: run.click(run.control("NextButton")); break;
    case Move::TitleLeft: run.click(title, Qt::LeftButton); break;
    case Move::TitleRight: run.click(title, Qt::RightButton); break;
    case Move::TitleMiddle: run.click(title, Qt::MiddleButton); break;
    case Move::Enter:
    case Move::EnterBox6: Natdesk::key(Qt::Key_Return); break;
    }

    QCOMPARE(run.doubles.boxes.boxes.size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty()) {
        QCOMPARE(run.doubles.boxes.boxes[0].title, box);
        QCOMPARE(run.doubles.boxes.boxes[0].code, 48);
        QCOMPARE(boxedPosition, position);
    }
    QCOMPARE(run.position(), position);
    // CurrentRecord counts from 1, as the names of the seven people do, so entry 3 must show
    // "First3".
    const int shownRecord = run.form->state().CurrentRecord;
    QCOMPARE(run.shown().at(0), QString("First%1").arg(shownRecord));
    // The middle button is no move, so there is no save and no reading back either: the typed text
    // is still in its box and the file is untouched.
    if (move == Move::TitleMiddle) {
        QCOMPARE(run.writes(), 0);
        QCOMPARE(run.form->boxText(1), "Typed");
    } else {
        // The entry that was left, whose index in the list is one lower than its number. The typed
        // text must be there even when the move ended in a box at the first or last entry.
        const BirthdayRecord saved = run.records().at(from - 1);
        QCOMPARE(move == Move::EnterBox6 ? saved.BusinessPhone.trimmed() : saved.LastName.trimmed(),
                 "Typed");
    }
}

void TestNatdesk::oneEntryFile()
{
    Natdesk run;
    run.writeRecords({Person("Ann", "Lee", 5, 6)});
    QVERIFY(run.start());
    // The sole entry is both the first and the last one, so each button brings its own box and the
    // position stays at 1 of 1.
    run.click(run.control("PreviousButton"));
    run.click(run.control("NextButton"));
    QCOMPARE(run.doubles.boxes.texts(), QStringList({"This is the first entry of the file.",
                                                     "This is the last entry of the file."}));
    QCOMPARE(run.doubles.boxes.boxes[0].title, "First Entry !");
    QCOMPARE(run.doubles.boxes.boxes[1].title, "Last Entry !");
    QCOMPARE(run.position(), " 1 of  1");
    QCOMPARE(run.form->boxText(0), "Ann");
}

void TestNatdesk::newEntryWithSeven()
{
    Natdesk run;
    run.writeRecords(SevenPeople());
    QVERIFY(run.start());
    run.click(run.control("AddRecord"));
    QCOMPARE(run.records().size(), 8);
    // The new entry is added at the end of the file with the same blank contents as on a first
    // start. Its date is 1/1/1900 and not empty, so leaving it untouched does not leave an invalid
    // date behind.
    QCOMPARE(run.records().at(7), Person("", "", 1, 1, 1900));
    QCOMPARE(run.position(), " 8 of  8");
    QCOMPARE(run.shown(), QStringList({"", "", " 1", " 1", " 1900", "", "", ""}));
    QCOMPARE(Natdesk::focus(), run.box(0));
    QVERIFY(run.doubles.boxes.boxes.isEmpty());
}

void TestNatdesk::titleMouseDownMovesNoFocus()
{
    Natdesk run;
    run.writeRecords(SevenPeople());
    QVERIFY(run.start());
    run.form->focusBox(3);
    // The move happens on the press itself.
    run.press(run.control("Label10"), Qt::RightButton);
    // Checked between press and release. The release that follows must not move a second time,
    // which would show as 3 of 7.
    QCOMPARE(run.position(), " 2 of  7");
    run.release(run.control("Label10"), Qt::RightButton);
    QCOMPARE(run.position(), " 2 of  7");
    // The title takes no focus, unlike the >> button, so a user can step through the entries and
    // stay in the same box.
    QCOMPARE(Natdesk::focus(), run.box(3));
}

QTEST_MAIN(TestNatdesk)
#include "tst_natdesk.moc"
