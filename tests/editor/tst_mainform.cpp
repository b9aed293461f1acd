/*
 * Checks the main window from outside: it finds the controls by object name, sends keys and
 * clicks, and compares what is shown, focused or stored. The layout tests build a bare Mainform
 * beside a TestDoubles and do not load it, so they see the window as designed. The others build a
 * Natdesk run, write the records into its folder, then call start(), which must come second
 * because it reads the file. Tests with a table take their values by column name from the _data
 * method of the same name. No window outlives its test or row, so a test may leave its window in
 * whatever state it likes.
 */
#include "NatdeskFixture.h"
#include "SecondaryWindow.h"
#include "Twips.h"

#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using natdesk::Mainform;

using desktop::TwipsRect;

// The editor's main window as designed: its controls, the tab order, the
// access keys, the default button and Enter, and the typing limits.
class TestMainform : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs the private slots in the order declared here. A slot whose name ends in _data
    // is not run as a test: it fills the table for the slot without that ending, which then runs
    // once for each row.
    void controls_data();
    void controls();
    void window();
    void drawnAboveFrames();
    void dateLabelFitsItsText();

    void tabCycle();
    void accessKeysOfLabels_data();
    void accessKeysOfLabels();
    void accessKeysOfButtons_data();
    void accessKeysOfButtons();
    void buttonsOutOfTabCycleWorkByMouse();

    void enterPressesDefaultButton();
    void enterPressesFocusedButton_data();
    void enterPressesFocusedButton();
    void lineBreakInBusinessBox();
    void disabledWhileAboutShown();

    void longStoredNameShowsWhole();
    void longStoredNameKeptWhenSaved();
    void typingLimits_data();
    void typingLimits();
    void pasteIsLimited_data();
    void pasteIsLimited();
    void businessBoxLimitCountsLineBreaks();
};

// The place in a row is relative to the parent named in it, because controls() compares it with
// geometry(). PreviousButton starts at 6075 and is a child of Mainform, yet it lies inside
// FileIOFrame, which spans 5925 to 7965. AddRecord, a real child of that frame, starts at 150 from
// the frame's edge. Changing a parent therefore means changing the place as well.
void TestMainform::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("face");
    // A double, since the design uses sizes such as 9.75 and 21.75 points; controls() compares it
    // with pointSizeF(), as pointSize() would lose the fraction.
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("italic");

    const QString ms = "MS Sans Serif";
    const auto row = [](const char* name, const char* parent, const char* kind, const char* text,
                        QRect place, QString face, double points, bool italic = false) {
        QTest::newRow(name) << QString(name) << QString(parent) << QString(kind) << QString(text)
                            << place << face << points << italic;
    };
    row("Label10", "Mainform", "QLabel", "Korvane Birthdays", TwipsRect(300, 75, 4965, 540),
        "Times New Roman", 21.75, true);
    // DateLabel, the child of this frame, has no row here: its text and size depend on the date,
    // so dateLabelFitsItsText() checks it in a started program.
    row("Frame1", "Mainform", "QGroupBox", "", TwipsRect(5925, 0, 2040, 540), "Century Gothic",
        9.75, true);
    // text() returns the ampersand along with the rest, so the row must hold it too. It marks the
    // access key: "&First" answers to Alt+F, which accessKeysOfLabels() tries out.
    row("Label1", "Mainform", "QLabel", "&First Name  :", TwipsRect(225, 735, 1305, 255), ms, 9.75);
    row("Label2", "Mainform", "QLabel", "&Last Name  :", TwipsRect(3000, 735, 1305, 255), ms, 9.75);
    row("FieldBoxes(0)", "Mainform", "QLineEdit", "", TwipsRect(135, 1050, 2520, 420), ms, 12);
    row("FieldBoxes(1)", "Mainform", "QLineEdit", "", TwipsRect(2880, 1050, 2835, 420), ms, 12);
    row("Label5", "Mainform", "QLabel", "Birthdate  :", TwipsRect(150, 1950, 2115, 390), ms, 9.75);
    row("Label6", "Mainform", "QLabel", "DD", TwipsRect(300, 2250, 315, 240), ms, 9.75);
    row("Label7", "Mainform", "QLabel", "MM", TwipsRect(975, 2250, 390, 240), ms, 9.75);
    row("Label8", "Mainform", "QLabel", "YYYY", TwipsRect(1725, 2250, 540, 240), ms, 9.75);
    row("FieldBoxes(2)", "Mainform", "QLineEdit", "", TwipsRect(150, 2550, 645, 420), ms, 12);
    row("FieldBoxes(3)", "Mainform", "QLineEdit", "", TwipsRect(825, 2550, 645, 420), ms, 12);
    row("FieldBoxes(4)", "Mainform", "QLineEdit", "", TwipsRect(1500, 2550, 1245, 420), ms, 12);
    row("Telephones", "Mainform", "QGroupBox", "  Telephone Numbers  ",
        TwipsRect(3075, 1575, 2640, 2115), ms, 9.75);
    row("Label3", "Telephones", "QLabel", "Home  :", TwipsRect(300, 300, 1290, 315), ms, 9.75);
    row("Label4", "Telephones", "QLabel", "Business  :", TwipsRect(300, 1125, 1515, 315), ms, 9.75);
    // Lies within the area of Telephones (3075 to 5715 across, 1575 to 3690 down) but belongs to
    // Mainform, so its place counts from the window's corner. The same holds for FieldBoxes(6)
    // below.
    row("FieldBoxes(5)", "Mainform", "QLineEdit", "", TwipsRect(3450, 2175, 1920, 420), ms, 12);
    row("FieldBoxes(6)", "Mainform", "QPlainTextEdit", "", TwipsRect(3450, 3000, 1920, 420), ms,
        12);
    row("Label9", "Mainform", "QLabel", "&E-mail Address  :", TwipsRect(225, 3300, 1665, 240), ms,
        9.75);
    row("FieldBoxes(7)", "Mainform", "QLineEdit", "", TwipsRect(150, 3900, 5595, 420), ms, 12);
    row("Label11", "Mainform", "QLabel", "Entry :", TwipsRect(6000, 750, 765, 315), ms, 9.75);
    row("PositionLabel", "Mainform", "QLabel", "", TwipsRect(6375, 1125, 990, 315), ms, 9.75);
    row("FileIOFrame", "Mainform", "QGroupBox", "", TwipsRect(5925, 1500, 2040, 2940), "Technical",
        12);
    // Controls that name no font use the window's, inside a frame too.
    row("AddRecord", "FileIOFrame", "QPushButton", "&New Entry", TwipsRect(150, 300, 1740, 390), ms,
        9.75);
    row("DeleteRecord", "FileIOFrame", "QPushButton", "&Delete Entry",
        TwipsRect(150, 825, 1740, 390), ms, 9.75);
    row("PreviousButton", "Mainform", "QPushButton", "&<<", TwipsRect(6075, 2850, 915, 390), ms,
        9.75);
    // The ampersand stands before the second character, so the button reads ">>" and its access
    // key is Alt+>. "&<<" marks the first of its two in the same way.
    row("NextButton", "Mainform", "QPushButton", ">&>", TwipsRect(6975, 2850, 840, 390), ms, 9.75);
    row("Command2", "Mainform", "QPushButton", "&Help !!!", TwipsRect(6075, 3375, 1740, 390), ms,
        9.75);
    row("AboutButton", "Mainform", "QPushButton", "&About", TwipsRect(6075, 3900, 1740, 390), ms,
        9.75);
}

void TestMainform::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QRect, place);
    QFETCH(QString, face);
    QFETCH(double, points);
    QFETCH(bool, italic);

    TestDoubles doubles;
    Mainform form;
    auto* w = form.findChild<QWidget*>(name);
    // QVERIFY leaves the test when it fails, so a misspelt or missing name ends the row here
    // instead of reaching the null pointer below.
    QVERIFY(w);
    QCOMPARE(w->parentWidget()->objectName(), parent);
    // inherits() also accepts a class derived from the named one, so the window may use its own
    // subclasses. On a failure the message gives the class actually found.
    QVERIFY2(w->inherits(kind.toLatin1()), w->metaObject()->className());
    QString shown;
    // What a user reads is kept in a different property for each kind of widget: text(), title()
    // or toPlainText(). A new kind in the table needs a branch here as well, or shown stays empty.
    if (auto* label = qobject_cast<QLabel*>(w))
        shown = label->text();
    else if (auto* button = qobject_cast<QPushButton*>(w))
        shown = button->text();
    else if (auto* frame = qobject_cast<QGroupBox*>(w))
        shown = frame->title();
    else if (auto* line = qobject_cast<QLineEdit*>(w))
        shown = line->text();
    else if (auto* multi = qobject_cast<QPlainTextEdit*>(w))
        shown = multi->toPlainText();
    QCOMPARE(shown, text);
    QCOMPARE(w->geometry(), place);
    QCOMPARE(w->font().family(), face);
    QCOMPARE(w->font().pointSizeF(), points);
    QCOMPARE(w->font().italic(), italic);
    QCOMPARE(w->font().bold(), false);
    // The form is not shown in this test, so isVisible() would be false for all its children.
    // isVisibleTo() asks whether the control would appear if the form were shown.
    QVERIFY(w->isVisibleTo(&form));
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        // Before Load() no button is the default; enterPressesDefaultButton() finds NextButton to
        // be it after a start. With autoDefault off, a button does not become the default merely
        // by getting the focus.
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    }
}

void TestMainform::window()
{
    TestDoubles doubles;
    Mainform form;
    QCOMPARE(form.objectName(), "Mainform");
    QCOMPARE(form.windowTitle(), "Korvane Birthdays");
    QCOMPARE(form.geometry(), TwipsRect(870, 1530, 8040, 4515));
    QCOMPARE(form.font().family(), "MS Sans Serif");
    QCOMPARE(form.font().pointSizeF(), 9.75);
    QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!form.windowIcon().isNull());
    // A fixed size: no window manager can maximize it.
    QCOMPARE(form.minimumSize(), form.size());
    QCOMPARE(form.maximumSize(), form.size());

    auto* title = form.findChild<QLabel*>("Label10");
    QCOMPARE(title->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QVERIFY(title->alignment() & Qt::AlignHCenter);
    // The frame starts out disabled, and its two buttons with it. A start enables it once the
    // opening of the data file is over.
    QVERIFY(!form.findChild<QWidget*>("FileIOFrame")->isEnabled());

    // In the order of the FieldBoxes index, so box 2 is the day and box 7 the e-mail address.
    // Assistive tools read these names, as a line edit has no caption of its own.
    const QStringList accessible{"First Name", "Last Name", "Day",      "Month",
                                 "Year",       "Home",      "Business", "E-mail Address"};
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(form.FieldBoxes(i)->objectName(), QString("FieldBoxes(%1)").arg(i));
        QCOMPARE(form.FieldBoxes(i)->accessibleName(), accessible[i]);
        QVERIFY(form.FieldBoxes(i)->isEnabled());
        QCOMPARE(form.boxText(i), "");
    }

    // A box of one line without scroll bars, though it holds several.
    auto* business = qobject_cast<QPlainTextEdit*>(form.FieldBoxes(6));
    QCOMPARE(business->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(business->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // A resize asked for changes neither the window nor its controls.
    QWidget* next = form.findChild<QWidget*>("NextButton");
    const QRect before = next->geometry();
    form.show();
    form.resize(300, 200);
    QCOMPARE(form.size(), TwipsRect(870, 1530, 8040, 4515).size());
    QCOMPARE(next->geometry(), before);
    QCOMPARE(form.FieldBoxes(7)->geometry(), TwipsRect(150, 3900, 5595, 420));
}

void TestMainform::drawnAboveFrames()
{
    // Over a frame's area without belonging to it, and on top of it: the
    // mouse reaches them, and they stay enabled while FileIOFrame is not.
    TestDoubles doubles;
    Mainform form;
    for (const char* name : {"PreviousButton", "NextButton", "Command2", "AboutButton",
                             "FieldBoxes(5)", "FieldBoxes(6)"}) {
        QWidget* w = form.findChild<QWidget*>(name);
        // childAt() wants a point in the form's coordinates, while geometry() is in the parent's.
        // The two agree here because the six controls are direct children of the form.
        QWidget* hit = form.childAt(w->geometry().center());
        // childAt() goes down to the innermost widget. For FieldBoxes(6), a QPlainTextEdit, that
        // is its viewport, so an ancestor of the hit counts as well.
        QVERIFY2(hit == w || w->isAncestorOf(hit), name);
        QVERIFY2(w->isEnabled(), name);
    }
    // These two are true children of the disabled frame, and Qt reports a child of a disabled
    // widget as disabled. That is the difference from the six controls above.
    for (const char* name : {"AddRecord", "DeleteRecord"})
        QVERIFY2(!form.findChild<QWidget*>(name)->isEnabled(), name);
}

void TestMainform::dateLabelFitsItsText()
{
    Natdesk run;
    // Set before start(), by the end of which the label must show this date. A two-digit day with
    // September, the longest month name, gives a text of 19 characters, the longest the label has
    // to hold.
    run.doubles.clock.date = QDate(2026, 9, 30);
    QVERIFY(run.start());
    auto* date = run.control<QLabel>("DateLabel");
    QCOMPARE(date->parentWidget()->objectName(), "Frame1");
    QCOMPARE(date->text(), "30 September, 2026.");
    // Just the corner is compared with the design. The width of 60 could not hold the text, so the
    // size must come from the label's own size hint, as the next check demands.
    QCOMPARE(date->pos(), TwipsRect(150, 225, 60, 240).topLeft());
    QCOMPARE(date->size(), date->sizeHint());
    QCOMPARE(date->font().family(), "Arial");
    QCOMPARE(date->font().pointSizeF(), 9.75);
}

void TestMainform::tabCycle()
{
    Natdesk run;
    run.writeRecords(SevenPeople());
    QVERIFY(run.start());
    QCOMPARE(Natdesk::focus(), run.box(0));
    QStringList visited;
    // Eight boxes and three buttons make 11 stops, so the eleventh Tab must be back at
    // FieldBoxes(0). The step from box 6 to box 7 also shows that Tab leaves the multi-line box,
    // where a QPlainTextEdit would by default insert a tab character.
    for (int i = 0; i < 11; ++i) {
        Natdesk::key(Qt::Key_Tab);
        visited.append(Natdesk::focus()->objectName());
    }
    QCOMPARE(visited,
             QStringList({"FieldBoxes(1)", "FieldBoxes(2)", "FieldBoxes(3)", "FieldBoxes(4)",
                          "FieldBoxes(5)", "FieldBoxes(6)", "FieldBoxes(7)", "AddRecord",
                          "PreviousButton", "NextButton", "FieldBoxes(0)"}));
    // One step back from box 0 must wrap to the last stop. Backtab is sent with Shift, as a real
    // Shift+Tab arrives.
    Natdesk::key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(Natdesk::focus()->objectName(), "NextButton");
    // ClickFocus leaves out the Tab part of the policy, so the cycle skips these three while a
    // click still gives them the focus.
    for (const char* name : {"DeleteRecord", "Command2", "AboutButton"})
        QCOMPARE(run.control(name)->focusPolicy(), Qt::ClickFocus);
}

void TestMainform::accessKeysOfLabels_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    QTest::newRow("Alt+F") << 3 << int(Qt::Key_F) << 0;
    // "Last Name" comes before "First Name" in the tab order: the first box.
    QTest::newRow("Alt+L") << 3 << int(Qt::Key_L) << 0;
    QTest::newRow("Alt+E") << 3 << int(Qt::Key_E) << 7;
    // The key of the box that already has the focus: the focus must stay there and the text must
    // still end up selected.
    QTest::newRow("Alt+F from box 0") << 0 << int(Qt::Key_F) << 0;
}

void TestMainform::accessKeysOfLabels()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    Natdesk run;
    run.writeRecords(SevenPeople());
    QVERIFY(run.start());
    run.form->focusBox(from);
    Natdesk::key(Qt::Key(key), Qt::AltModifier);
    QCOMPARE(Natdesk::focus(), run.box(to));
    // line() is used here, so "to" must name a one-line box; 0 and 7 both do. The selection
    // matters because the next typed character is meant to replace the old text.
    QCOMPARE(run.line(to)->selectedText(), run.form->boxText(to)); // selected on focus
    // Leaving box 3, a part of the date, must not bring up a message box while the stored date is
    // valid.
    QVERIFY(run.doubles.boxes.boxes.isEmpty());
}

void TestMainform::accessKeysOfButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("position"); // afterwards, from 4 of 7
    QTest::addColumn<QStringList>("boxes");
    const int alt = Qt::AltModifier;
    const int altShift = Qt::AltModifier | Qt::ShiftModifier;
    QTest::newRow("Alt+N") << "AddRecord" << int(Qt::Key_N) << alt << " 8 of  8" << QStringList();
    // No answer is scripted for the question. The position still reads 4 of 7 afterwards, so
    // without a Yes the entry stays.
    QTest::newRow("Alt+D") << "DeleteRecord" << int(Qt::Key_D) << alt << " 4 of  7"
                           << QStringList{"Really Delete Entry ??"};
    QTest::newRow("Alt+<") << "PreviousButton" << int(Qt::Key_Less) << alt << " 3 of  7"
                           << QStringList();
    // On many keyboards < and > are typed with Shift, so the key arrives with both modifiers. The
    // button has to answer with Shift and without it.
    QTest::newRow("Alt+Shift+<") << "PreviousButton" << int(Qt::Key_Less) << altShift << " 3 of  7"
                                 << QStringList();
    QTest::newRow("Alt+>") << "NextButton" << int(Qt::Key_Greater) << alt << " 5 of  7"
                           << QStringList();
    QTest::newRow("Alt+Shift+>") << "NextButton" << int(Qt::Key_Greater) << altShift << " 5 of  7"
                                 << QStringList();
    QTest::newRow("Alt+H") << "Command2" << int(Qt::Key_H) << alt << " 4 of  7" << QStringList();
    QTest::newRow("Alt+A") << "AboutButton" << int(Qt::Key_A) << alt << " 4 of  7" << QStringList();
}

void TestMainform::accessKeysOfButtons()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, position);
    QFETCH(QStringList, boxes);

    Natdesk run;
    run.writeRecords(SevenPeople());
    QVERIFY(run.start());
    // A start shows entry 1, so three clicks on >> lead to entry 4. From there a move either way
    // is possible without a box about the first or last entry.
    for (int i = 0; i < 3; ++i)
        run.click(run.control("NextButton"));
    // Puts the focus into a box first. If a button holds it at the end, the access key must have
    // moved it there.
    run.form->focusBox(1);
    auto* b = run.control<QPushButton>(button.toLatin1());
    // Checks the key in the row against the one the button's text yields, so a changed caption
    // fails here and not as a puzzling wrong position below.
    QCOMPARE(QKeySequence::mnemonic(b->text()),
             QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(key))));

    Natdesk::key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(run.position(), position);
    QCOMPARE(run.doubles.boxes.texts(), boxes);
    QVERIFY(!b->isDown());
    // Where the focus ends depends on the button. New Entry moves it on to the first box, and Help
    // and About disable the form, so for those two the state of the opened window is checked
    // instead.
    if (button == "AddRecord")
        QCOMPARE(Natdesk::focus(), run.box(0)); // New Entry puts it there
    else if (button == "Command2")
        QCOMPARE(run.form->helpWindow().state(), desktop::SecondaryWindow::State::Shown);
    else if (button == "AboutButton")
        QCOMPARE(run.form->aboutWindow().state(), desktop::SecondaryWindow::State::Shown);
    else
        QCOMPARE(run.form->focusWidget(), b); // as a click: the focus went to the button
}

void TestMainform::buttonsOutOfTabCycleWorkByMouse()
{
    Natdesk run;
    run.writeRecords(SevenPeople());
    QVERIFY(run.start());
    run.click(run.control("DeleteRecord"));
    QCOMPARE(run.doubles.boxes.texts(), QStringList{"Really Delete Entry ??"});
    // ClickFocus at work: although Tab skips this button, the click leaves the focus on it, even
    // after the question has been shown.
    QCOMPARE(Natdesk::focus(), run.control("DeleteRecord"));
    run.click(run.control("Command2"));
    QCOMPARE(run.form->helpWindow().state(), desktop::SecondaryWindow::State::Shown);
    QVERIFY(!run.form->isEnabled());
    // Help has to be hidden before the next click: while it is shown the form is disabled, and
    // AboutButton would not react.
    run.form->helpWindow().hideByOk();
    QVERIFY(run.form->isEnabled());
    // The focus comes back to where it was.
    QCOMPARE(run.form->focusWidget(), run.control("Command2"));
    run.click(run.control("AboutButton"));
    QCOMPARE(run.form->aboutWindow().state(), desktop::SecondaryWindow::State::Shown);
    QVERIFY(!run.form->isEnabled());
}

void TestMainform::enterPressesDefaultButton()
{
    Natdesk run;
    run.writeRecords(SevenPeople());
    QVERIFY(run.start());
    auto* next = run.control<QPushButton>("NextButton");
    QVERIFY(next->isDefault()); // drawn as the default button
    // The start shows entry 1, and Enter in boxes 0, 4 and 7 leads to entries 2, 3 and 4. The
    // keypad's Enter after the loop then makes it 5, which explains the last check.
    for (int box : {0, 4, 7}) {
        run.form->focusBox(box);
        const qint32 before = run.form->state().CurrentRecord;
        Natdesk::key(Qt::Key_Return);
        QCOMPARE(run.form->state().CurrentRecord, before + 1);
        QCOMPARE(Natdesk::focus(), run.box(box)); // Enter moves no focus
    }
    // Qt gives the keypad's key a code of its own, Key_Enter, apart from Key_Return. Both must
    // press the default button.
    Natdesk::key(Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(run.position(), " 5 of  7");
}

void TestMainform::enterPressesFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("position"); // from 4 of 7
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("New Entry") << "AddRecord"
                               << " 8 of  8" << QStringList();
    // The telling row: if Enter went to the default button in spite of the focus, the position
    // would become 5 of 7 instead of 3.
    QTest::newRow("<<") << "PreviousButton"
                        << " 3 of  7" << QStringList();
    QTest::newRow(">>") << "NextButton"
                        << " 5 of  7" << QStringList();
    QTest::newRow("Delete Entry") << "DeleteRecord"
                                  << " 4 of  7" << QStringList{"Really Delete Entry ??"};
}

void TestMainform::enterPressesFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(QString, position);
    QFETCH(QStringList, boxes);
    Natdesk run;
    run.writeRecords(SevenPeople());
    QVERIFY(run.start());
    for (int i = 0; i < 3; ++i)
        run.click(run.control("NextButton"));
    // The focus is set directly, because Tab does not reach DeleteRecord and a click on the button
    // would already carry out its action.
    run.control(button.toLatin1())->setFocus(Qt::OtherFocusReason);
    Natdesk::key(Qt::Key_Return);
    QCOMPARE(run.position(), position);
    QCOMPARE(run.doubles.boxes.texts(), boxes);
}

void TestMainform::lineBreakInBusinessBox()
{
    Natdesk run;
    run.writeRecords(SevenPeople());
    QVERIFY(run.start());
    run.form->focusBox(6);
    Natdesk::type("12");
    // Ctrl+Enter breaks the line, while plain Enter presses the default button even in this
    // multi-line box. The position still reading 1 of 7 shows that the first did not count as the
    // second.
    Natdesk::key(Qt::Key_Return, Qt::ControlModifier);
    Natdesk::type("34");
    QCOMPARE(run.form->boxText(6), "12\r\n34");
    QCOMPARE(run.position(), " 1 of  7");
    Natdesk::key(Qt::Key_Return); // the default button, here too
    QCOMPARE(run.position(), " 2 of  7");
    // The break counts as two characters in the stored field: 2 + 2 + 2 makes 6 of its 15. The
    // expected text goes through FitField() with the same width so that it matches the field as
    // read from the file.
    QCOMPARE(run.records().at(0).BusinessPhone, FitField("12\r\n34", 15));
    run.click(run.control("PreviousButton"));
    QCOMPARE(run.form->boxText(6), "12\r\n34");
    // The stored "\r\n" must come back as one break. Taken as two, it would put an empty line
    // between "12" and "34" and give three blocks.
    QCOMPARE(qobject_cast<QPlainTextEdit*>(run.box(6))->document()->blockCount(), 2);
}

void TestMainform::disabledWhileAboutShown()
{
    Natdesk run;
    run.writeRecords(SevenPeople());
    QVERIFY(run.start());
    run.click(run.control("AboutButton"));
    QVERIFY(!run.form->isEnabled());
    // Three ways to move on, each of which would change the position if it got through: the
    // title's right button, the >> button, and Enter sent straight to a box.
    run.click(run.control("Label10"), Qt::RightButton);
    run.click(run.control("NextButton"));
    QTest::keyClick(run.box(0), Qt::Key_Return);
    QCOMPARE(run.position(), " 1 of  7");
    run.form->aboutWindow().hideByOk();
    // The same click as before, now with the form enabled. That it moves to entry 2 shows the
    // earlier one was refused because of the disabled form and not for being a wrong click.
    run.click(run.control("Label10"), Qt::RightButton);
    QCOMPARE(run.position(), " 2 of  7");
}

void TestMainform::longStoredNameShowsWhole()
{
    Natdesk run;
    // Thirty characters, the full width of the stored first name but twice the 15 that may be
    // typed. The file can therefore hold a name that the box would not accept from the keyboard.
    const QString name30 = "Abcdefghijklmnopqrstuvwxyz1234";
    run.writeRecords({Person(name30, "Lee", 1, 2, 1970), Person("Bob", "Ray", 1, 2, 1980)});
    QVERIFY(run.start());
    QCOMPARE(run.form->boxText(0), name30);

    // Nothing can be typed onto it, nor over part of it while it stays too long.
    Natdesk::key(Qt::Key_End);
    Natdesk::type("x");
    QCOMPARE(run.form->boxText(0), name30);
    // Replacing two characters with one would leave 29, still above 15, so the box refuses the
    // edit. The rule looks at the length after the edit, not at whether the text gets shorter.
    run.line(0)->setSelection(0, 2);
    Natdesk::type("Q");
    QCOMPARE(run.form->boxText(0), name30);
    // It can be shortened, and then typed into up to the limit.
    Natdesk::key(Qt::Key_End);
    // 30 - 16 = 14, one below the limit, so of "xyz" just the "x" finds room.
    for (int i = 0; i < 16; ++i)
        Natdesk::key(Qt::Key_Backspace);
    QCOMPARE(run.form->boxText(0), name30.left(14));
    Natdesk::type("xyz");
    QCOMPARE(run.form->boxText(0), name30.left(14) + "x");
    // Typing over the whole text (selected on focus) replaces it.
    run.form->focusBox(1);
    run.form->focusBox(0);
    // Returning to the box selected all 30 characters, so the first letter leaves a text of length
    // 1, well within the limit.
    Natdesk::type("Ann");
    QCOMPARE(run.form->boxText(0), "Ann");
}

void TestMainform::longStoredNameKeptWhenSaved()
{
    // Saving the entry for a change elsewhere keeps the long name whole.
    Natdesk run;
    const QString name30 = "Abcdefghijklmnopqrstuvwxyz1234";
    run.writeRecords({Person(name30, "Lee", 1, 2, 1970), Person("Bob", "Ray", 1, 2, 1980)});
    QVERIFY(run.start());
    run.form->focusBox(1);
    Natdesk::type("Ray");
    run.click(run.control("NextButton"));
    // One write, caused by the new last name. The long first name goes through the save as well
    // and must not be cut to the typing limit of 15 on the way.
    QCOMPARE(run.writes(), 1);
    QCOMPARE(run.records().at(0), Person(name30, "Ray", 1, 2, 1970));
}

void TestMainform::typingLimits_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("limit"); // 0: none
    QTest::newRow("first name") << 0 << 15;
    QTest::newRow("last name") << 1 << 15;
    QTest::newRow("day") << 2 << 0;
    QTest::newRow("month") << 3 << 15;
    QTest::newRow("year") << 4 << 0;
    QTest::newRow("home") << 5 << 0;
    // The limit belongs to the box and not to the stored field: 50 characters can be typed here,
    // though the file keeps 15 of them.
    QTest::newRow("business") << 6 << 50;
    QTest::newRow("e-mail") << 7 << 0;
}

void TestMainform::typingLimits()
{
    QFETCH(int, box);
    QFETCH(int, limit);
    Natdesk run;
    run.writeRecords(SevenPeople());
    QVERIFY(run.start());
    run.form->focusBox(box);
    // Longer than the highest limit, 50, so each limited box has to cut it, and a box without a
    // limit has to keep all 70. The day and year boxes take letters too; typing itself does not
    // check the date.
    const QString typed = QString(70, 'x');
    Natdesk::type(typed);
    QCOMPARE(run.form->boxText(box), limit ? typed.left(limit) : typed);
}

void TestMainform::pasteIsLimited_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QString>("result");
    QTest::newRow("first name") << 0 << "12345678901234567890"
                                << "123456789012345";
    QTest::newRow("day, no limit") << 2 << "12345678901234567890"
                                   << "12345678901234567890";
    // A bare "\n" and a "\r\n" on the clipboard both come out as "\r\n". The result is 10
    // characters long, so the limit of 50 plays no part in this row.
    QTest::newRow("business, breaks") << 6 << "12\n34\r\n56"
                                      << "12\r\n34\r\n56";
    // 48 letters and a break of two characters fill the 50 exactly, so "yy" is dropped and the
    // text ends in a complete break.
    QTest::newRow("business, cut") << 6 << QString(48, 'x') + "\nyy" << QString(48, 'x') + "\r\n";
}

void TestMainform::pasteIsLimited()
{
    QFETCH(int, box);
    QFETCH(QString, clip);
    QFETCH(QString, result);
    Natdesk run;
    run.writeRecords(SevenPeople());
    QVERIFY(run.start());
    run.form->focusBox(box);
    // The clipboard is shared by the whole desktop session, so the row fills it just before
    // pasting. The paste then replaces the box's text, which focusBox() has selected.
    QGuiApplication::clipboard()->setText(clip);
    Natdesk::key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(run.form->boxText(box), result);
}

void TestMainform::businessBoxLimitCountsLineBreaks()
{
    Natdesk run;
    run.writeRecords(SevenPeople());
    QVERIFY(run.start());
    run.form->focusBox(6);
    Natdesk::type(QString(49, 'x'));
    Natdesk::key(Qt::Key_Return, Qt::ControlModifier); // a line break takes two
    // With 49 characters in the box a break would make 51, so it is refused as a whole; half a
    // break must not get in.
    QCOMPARE(run.form->boxText(6), QString(49, 'x'));
    Natdesk::key(Qt::Key_Backspace);
    Natdesk::key(Qt::Key_Return, Qt::ControlModifier);
    // After the Backspace 48 letters are left, the break brings the text to 50, and the "y" would
    // be the 51st character.
    Natdesk::type("y");
    QCOMPARE(run.form->boxText(6), QString(48, 'x') + "\r\n");
}

// Supplies main() with an application object. The moc file is included below because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_MAIN(TestMainform)
#include "tst_mainform.moc"
