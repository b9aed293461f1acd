#include "MessageBox.h"
#include "NatdeskFixture.h"

#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// The eight boxes' focus handling in the real window: the whole text selected
// on focus, and the birth-date check on leaving a box, with its boxes, where
// the focus ends and what runs after it.
class TestFieldFocus : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { desktop::setProgramTitle("Korvane Birthdays"); }

    void gotFocusSelectsWholeText_data();
    void gotFocusSelectsWholeText();
    void clickSelectsWholeText_data();
    void clickSelectsWholeText();
    void secondClickPlacesCaret();

    void leavingBoxChecksDate_data();
    void leavingBoxChecksDate();
    void noCheckBeforeEnterOrTitle_data();
    void noCheckBeforeEnterOrTitle();
    void noCheckWhenWindowLosesActivation();

    void realBoxOnTab();
    void realBoxOnButtonPress();
    void realBoxOnBoxClick();
};

// The window system gives the front back to the window after a box closes;
// the offscreen platform leaves no window active.
static bool comeBack(Natdesk& run)
{
    QTest::qWait(20);
    run.form->activateWindow();
    return QTest::qWaitForWindowActive(run.form.get());
}

enum class Way { Tab, Backtab, Program, LabelKey, ClickBox, ClickButton, ButtonKey };

void TestFieldFocus::gotFocusSelectsWholeText_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<int>("box");
    QTest::newRow("Tab into the year") << Way::Tab << 4;
    QTest::newRow("Tab into box 6") << Way::Tab << 6;
    QTest::newRow("Shift+Tab into the day") << Way::Backtab << 2;
    QTest::newRow("set by the program") << Way::Program << 1;
    QTest::newRow("set by the program, box 6") << Way::Program << 6;
    QTest::newRow("access key") << Way::LabelKey << 7;
}

void TestFieldFocus::gotFocusSelectsWholeText()
{
    QFETCH(Way, way);
    QFETCH(int, box);
    Natdesk run;
    BirthdayRecord r = Person("Ann", "Lee", 5, 6, 1970);
    r.BusinessPhone = "555 12";
    r.Email = "ann@example.org";
    run.writeRecords({r});
    QVERIFY(run.start());
    switch (way) {
    case Way::Tab:
        run.form->focusBox(box - 1);
        Natdesk::key(Qt::Key_Tab);
        break;
    case Way::Backtab:
        run.form->focusBox(box + 1);
        Natdesk::key(Qt::Key_Backtab, Qt::ShiftModifier);
        break;
    case Way::Program: run.form->focusBox(box); break;
    case Way::LabelKey: Natdesk::key(Qt::Key_E, Qt::AltModifier); break;
    default: break;
    }
    QCOMPARE(Natdesk::focus(), run.box(box));
    const QString text = run.form->boxText(box);
    QVERIFY(!text.isEmpty());
    if (auto* line = run.line(box)) {
        QCOMPARE(line->selectionStart(), 0);
        QCOMPARE(line->selectedText(), text); // " 1970": the blank and four digits
    } else {
        auto* multi = qobject_cast<QPlainTextEdit*>(run.box(box));
        QCOMPARE(multi->textCursor().selectionStart(), 0);
        QCOMPARE(multi->textCursor().selectedText(), text);
    }
}

void TestFieldFocus::clickSelectsWholeText_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("at"); // where the click lands, in per cent of the box's width
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // the box's text after the typing
    QTest::newRow("end of the day box") << 2 << 95 << "15"
                                        << "15";
    QTest::newRow("start of the year box") << 4 << 3 << "1971"
                                           << "1971";
    QTest::newRow("middle of the last name") << 1 << 50 << "Ray"
                                             << "Ray";
    QTest::newRow("business phone, multi-line") << 6 << 20 << "9"
                                                << "9";
}

void TestFieldFocus::clickSelectsWholeText()
{
    // A click gives the focus as Tab does: the whole text selected, so typing
    // replaces it wherever the click landed.
    QFETCH(int, box);
    QFETCH(int, at);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Natdesk run;
    BirthdayRecord r = Person("Annabel", "Leeward", 14, 6, 1970);
    r.BusinessPhone = "555 12";
    run.writeRecords({r});
    QVERIFY(run.start());
    QWidget* target = run.box(box);
    run.click(target, QPoint(target->width() * at / 100, target->height() / 2));
    QCOMPARE(Natdesk::focus(), target);
    const QString text = run.form->boxText(box);
    if (auto* line = run.line(box)) {
        QCOMPARE(line->selectionStart(), 0);
        QCOMPARE(line->selectedText(), text);
    } else {
        auto* multi = qobject_cast<QPlainTextEdit*>(target);
        QCOMPARE(multi->textCursor().selectionStart(), 0);
        QCOMPARE(multi->textCursor().selectedText(), text);
    }
    Natdesk::type(typed);
    QCOMPARE(run.form->boxText(box), stored);
}

void TestFieldFocus::secondClickPlacesCaret()
{
    // In the box that has the focus already, a click puts the caret where it
    // points, for an edit in place.
    Natdesk run;
    run.writeRecords({Person("Annabel", "Lee", 5, 6, 1970)});
    QVERIFY(run.start());
    QWidget* box = run.box(1);
    run.click(box, QPoint(box->width() / 2, box->height() / 2));
    QVERIFY(run.line(1)->hasSelectedText());
    run.click(box, QPoint(2, box->height() / 2));
    QCOMPARE(Natdesk::focus(), box);
    QVERIFY(!run.line(1)->hasSelectedText());
    QCOMPARE(run.line(1)->cursorPosition(), 0);
}

void TestFieldFocus::leavingBoxChecksDate_data()
{
    QTest::addColumn<QStringList>("date"); // day, month, year
    QTest::addColumn<int>("from");
    QTest::addColumn<Way>("way");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("focus");
    QTest::addColumn<QString>("position"); // afterwards, from 1 of 3

    const QStringList good{"5", "6", "1970"};
    QTest::newRow("day 0, Tab") << QStringList{"0", "6", "1970"} << 0 << Way::Tab
                                << QStringList{"Invalid Date !!"} << 2 << " 1 of  3";
    QTest::newRow("month 13, Tab") << QStringList{"5", "13", "1970"} << 0 << Way::Tab
                                   << QStringList{"Invalid Month !!"} << 3 << " 1 of  3";
    QTest::newRow("year 999, Tab from it") << QStringList{"5", "6", "999"} << 4 << Way::Tab
                                           << QStringList{"Invalid Year!!"} << 4 << " 1 of  3";
    QTest::newRow("year 10000, Shift+Tab") << QStringList{"5", "6", "10000"} << 5 << Way::Backtab
                                           << QStringList{"Invalid Year!!"} << 4 << " 1 of  3";
    QTest::newRow("day 40000, two boxes")
        << QStringList{"40000", "6", "1970"} << 2 << Way::Tab
        << QStringList{"Enter a number less than 32,768", "Invalid Date !!"} << 2 << " 1 of  3";
    QTest::newRow("valid, Tab") << good << 0 << Way::Tab << QStringList() << 1 << " 1 of  3";
    QTest::newRow("day empty, click a box") << QStringList{"", "6", "1970"} << 0 << Way::ClickBox
                                            << QStringList{"Invalid Date !!"} << 2 << " 1 of  3";
    QTest::newRow("valid, click a box")
        << good << 0 << Way::ClickBox << QStringList() << 7 << " 1 of  3";
    QTest::newRow("day 0, access key of a label")
        << QStringList{"0", "6", "1970"} << 1 << Way::LabelKey << QStringList{"Invalid Date !!"}
        << 2 << " 1 of  3";
    // The button's operation runs after the check's box.
    QTest::newRow("day 0, click >>") << QStringList{"0", "6", "1970"} << 0 << Way::ClickButton
                                     << QStringList{"Invalid Date !!"} << 2 << " 2 of  3";
    QTest::newRow("valid, click >>")
        << good << 0 << Way::ClickButton << QStringList() << -1 << " 2 of  3";
    QTest::newRow("day 0, Alt+>") << QStringList{"0", "6", "1970"} << 0 << Way::ButtonKey
                                  << QStringList{"Invalid Date !!"} << 2 << " 2 of  3";
}

void TestFieldFocus::leavingBoxChecksDate()
{
    QFETCH(QStringList, date);
    QFETCH(int, from);
    QFETCH(Way, way);
    QFETCH(QStringList, texts);
    QFETCH(int, focus);
    QFETCH(QString, position);

    Natdesk run;
    run.writeRecords({Person("Ann", "Lee", 5, 6, 1970), Person("Bob", "Ray", 7, 8, 1980),
                      Person("Cy", "Roe", 9, 10, 1990)});
    QVERIFY(run.start());
    run.form->focusBox(from);
    for (int i = 0; i < 3; ++i)
        run.form->setBoxText(2 + i, date[i]);
    // What the user sees when each box is up.
    QStringList shownAtBox;
    run.doubles.boxes.onShow = [&](const ScriptedMessageBoxes::Box&) {
        shownAtBox.append(run.position());
    };

    QWidget* next = run.control("NextButton");
    switch (way) {
    case Way::Tab: Natdesk::key(Qt::Key_Tab); break;
    case Way::Backtab: Natdesk::key(Qt::Key_Backtab, Qt::ShiftModifier); break;
    case Way::ClickBox: run.click(run.box(7)); break;
    case Way::ClickButton: run.click(next); break;
    case Way::LabelKey: Natdesk::key(Qt::Key_E, Qt::AltModifier); break;
    case Way::ButtonKey: Natdesk::key(Qt::Key_Greater, Qt::AltModifier); break;
    default: break;
    }

    QCOMPARE(run.doubles.boxes.texts(), texts);
    for (const auto& box : run.doubles.boxes.boxes) {
        if (box.text.startsWith("Enter")) {
            QCOMPARE(box.code, 0);
            QCOMPARE(box.title, "Korvane Birthdays");
        } else {
            QCOMPARE(box.code, 16);
            QCOMPARE(box.title, "Invalid Date Entry !!");
        }
    }
    QCOMPARE(shownAtBox, QStringList(texts.size(), " 1 of  3")); // the check came first
    QCOMPARE(run.position(), position);
    QWidget* expected = focus >= 0 ? run.box(focus) : next;
    QCOMPARE(Natdesk::focus(), expected);
    if (!texts.isEmpty() && position == " 1 of  3") {
        QCOMPARE(run.line(focus)->selectedText(), run.form->boxText(focus));
        QCOMPARE(run.line(focus)->selectedText(), date[focus - 2]); // no text changed
    }
    QVERIFY(!run.control<QPushButton>("NextButton")->isDown());
}

void TestFieldFocus::noCheckBeforeEnterOrTitle_data()
{
    QTest::addColumn<bool>("enter");
    QTest::newRow("Enter") << true;
    QTest::newRow("title") << false;
}

void TestFieldFocus::noCheckBeforeEnterOrTitle()
{
    // Neither moves the focus: no check, and the faulty date is saved.
    QFETCH(bool, enter);
    Natdesk run;
    run.writeRecords({Person("Ann", "Lee", 5, 6, 1970), Person("Bob", "Ray", 7, 8, 1980)});
    QVERIFY(run.start());
    run.form->focusBox(2);
    Natdesk::type("0");
    if (enter)
        Natdesk::key(Qt::Key_Return);
    else
        run.click(run.control("Label10"), Qt::RightButton);
    QVERIFY(run.doubles.boxes.boxes.isEmpty());
    QCOMPARE(run.position(), " 2 of  2");
    QCOMPARE(run.records().at(0).Day, 0.0);
    QCOMPARE(Natdesk::focus(), run.box(2));
}

void TestFieldFocus::noCheckWhenWindowLosesActivation()
{
    Natdesk run;
    run.writeRecords({Person("Ann", "Lee", 5, 6, 1970)});
    QVERIFY(run.start());
    run.form->focusBox(2);
    Natdesk::type("0");

    QWidget other;
    other.setGeometry(600, 400, 100, 80);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QCOMPARE(run.form->focusWidget(), run.box(2));
    run.form->activateWindow();
    QVERIFY(comeBack(run));
    QVERIFY(run.doubles.boxes.boxes.isEmpty());
    QCOMPARE(Natdesk::focus(), run.box(2));
    QCOMPARE(run.form->boxText(2), "0");
}

// The real modal boxes, answered with Enter once they are up. `whileUp` runs
// while each box is on the screen, before it is answered.
class RealBoxes : public QObject
{
public:
    RealBoxes()
    {
        desktop::installMessageBoxes(nullptr);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box == m_answered)
                return;
            m_answered = box;
            texts.append(box->text());
            if (whileUp)
                whileUp();
            QTest::keyClick(box, Qt::Key_Return);
        });
        m_timer.start(5);
    }
    ~RealBoxes() override { m_timer.stop(); }

    QStringList texts;
    std::function<void()> whileUp;

private:
    QTimer m_timer;
    QPointer<QMessageBox> m_answered;
};

void TestFieldFocus::realBoxOnTab()
{
    Natdesk run;
    run.writeRecords({Person("Ann", "Lee", 5, 6, 1970)});
    QVERIFY(run.start());
    RealBoxes boxes;
    run.form->setBoxText(2, "40000");
    run.form->focusBox(0);
    Natdesk::key(Qt::Key_Tab);
    // Back from the boxes: the window is active again, the focus in the day
    // box with its text selected, and no further box came of the focus moves
    // the boxes themselves caused.
    QVERIFY(comeBack(run));
    QTest::qWait(50);
    QCOMPARE(boxes.texts, QStringList({"Enter a number less than 32,768", "Invalid Date !!"}));
    QCOMPARE(Natdesk::focus(), run.box(2));
    QCOMPARE(run.line(2)->selectedText(), "40000");
}

void TestFieldFocus::realBoxOnButtonPress()
{
    Natdesk run;
    run.writeRecords({Person("Ann", "Lee", 5, 6, 1970), Person("Bob", "Ray", 7, 8, 1980),
                      Person("Cy", "Roe", 9, 10, 1990)});
    QVERIFY(run.start());
    RealBoxes boxes;
    auto* next = run.control<QPushButton>("NextButton");
    run.form->focusBox(2);
    Natdesk::type("0");
    QStringList positions;
    // The user lets the mouse button go while the box is up: the box's modal
    // loop takes the release from the window.
    boxes.whileUp = [&] {
        positions.append(run.position());
        run.release(next);
    };
    run.press(next);
    QVERIFY(comeBack(run));
    QCOMPARE(boxes.texts, QStringList{"Invalid Date !!"});
    QCOMPARE(positions, QStringList{" 1 of  3"}); // the box first
    QCOMPARE(run.position(), " 2 of  3");         // then the button's operation
    QCOMPARE(run.records().at(0).Day, 0.0);
    QVERIFY(!next->isDown());
    QCOMPARE(Natdesk::focus(), run.box(2));

    // Nothing is left half pressed: the next click works as any other.
    boxes.whileUp = nullptr;
    run.click(next);
    QCOMPARE(run.position(), " 3 of  3");
    QCOMPARE(boxes.texts.size(), 1);
}

void TestFieldFocus::realBoxOnBoxClick()
{
    Natdesk run;
    run.writeRecords({Person("Ann", "Lee", 5, 6, 1970)});
    QVERIFY(run.start());
    RealBoxes boxes;
    run.form->focusBox(3);
    Natdesk::type("13");
    boxes.whileUp = [&] { run.release(run.box(7)); };
    run.press(run.box(7));
    QVERIFY(comeBack(run));
    QTest::qWait(50);
    QCOMPARE(boxes.texts, QStringList{"Invalid Month !!"});
    QCOMPARE(Natdesk::focus(), run.box(3));
    QCOMPARE(run.line(3)->selectedText(), "13");
}

QTEST_MAIN(TestFieldFocus)
#include "tst_fieldfocus.moc"
