/*
 * Tests the Help window made by CreateHelpForm, first alone and then in use. The first group
 * builds the bare form and checks its geometry, flags, texts and drawn output against design
 * values in twips. The second group opens it through a SecondaryWindow over a small main window
 * and follows its state: Absent until opened, Shown, then Hidden after OK or Absent again after a
 * close. While it is Shown the main window must be disabled. Input is sent to the native window
 * handles, so it takes Qt's normal route to the widgets, and tests wait for activation before they
 * rely on the focus.
 */
#include "HelpForm.h"
#include "SecondaryWindow.h"
#include "Twips.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <string>

using natdesk::CreateHelpForm;

using desktop::SecondaryWindow;
using desktop::TwipsRect;
using State = SecondaryWindow::State;

namespace {

// Stands for the red title of the editor's main window: its mouse-down is a
// shortcut that must not work while the Help window is shown.
class PressCountingLabel : public QLabel
{
public:
    using QLabel::QLabel;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Presses of either button count. QWidget drops mouse events for a disabled widget before
        // they get here, so a count of 0 shows that the main window really was blocked.
        ++presses;
        QLabel::mousePressEvent(event);
    }
};

// A plain window standing in for the editor's main window, with its own
// button, edit box and title label, and the Help window opened from it.
struct StandInMain
{
    StandInMain()
    {
        window->setGeometry(300, 300, 400, 200);
        title = new PressCountingLabel("Title", window.get());
        title->setGeometry(10, 10, 200, 30);
        box = new QLineEdit(window.get());
        box->setGeometry(10, 50, 200, 25);
        button = new QPushButton("Next", window.get());
        button->setGeometry(10, 90, 100, 30);
        // The lambda holds this object's address, so the struct must stay where it was built. The
        // connection ends when the button is deleted along with the window.
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        // The function itself is passed, not a finished form, so that a new form can be built
        // after a close destroyed the last one.
        help = new SecondaryWindow(window.get(), CreateHelpForm, "Command1");
        window->show();
        window->activateWindow();
        // Gives the edit box the focus from the start; mainTakesNoInputWhileShown relies on it.
        box->setFocus();
    }

    QWidget* helpWindow() const { return help->window(); }
    // Needs an existing Help window, so it may be called only after open() and not after a close.
    QPushButton* ok() const { return helpWindow()->findChild<QPushButton*>("Command1"); }

    // Built before the constructor body runs, which needs it as the parent. It owns the title, box
    // and button, so those pointers are plain and are not deleted here.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    PressCountingLabel* title;
    QLineEdit* box;
    QPushButton* button;
    SecondaryWindow* help;
    int clicks = 0;
};

QPoint centreInWindow(QWidget* w)
{
    // Clicks go to the top-level window, so the point must be in its coordinates. The button at
    // (10, 90), sized 100 by 30, has its own centre at (49, 14), which gives (59, 104).
    return w->mapTo(w->window(), w->rect().center());
}

struct Design
{
    const char* name;
    const char* text;
    QRect twips;
};

// The expected texts are compared character by character, including the leading blanks and the
// blank that ends Label5. The rectangles are x, y, width and height in twips.
const Design kDesign[] = {
    {"Label2",
     "   Using KV Birthdays, you can build a database of important Birthdays to remember, and "
     "forget about it.",
     QRect(225, 150, 6315, 540)},
    {"Label3",
     "   Then, KV Birthdays Vigilar will automatically scan to see if there is an important "
     "birthday today, everyday at boot-up, so that you don't forget that special Birthday !",
     QRect(225, 900, 6240, 765)},
    {"Label4",
     "   For that, you must have had KV Birthdays Vigilar installed in your StartUp folder. "
     "Please read README.TXT for installation.",
     QRect(225, 1875, 6315, 615)},
    {"Label5", "For faster access, position the mouse over the Red Title, ",
     QRect(375, 2700, 5265, 315)},
    {"Label6", "And Left-click to see the previous record,", QRect(825, 3150, 4215, 240)},
    {"Label7", "Or, Right-click to see the next record.", QRect(900, 3375, 3765, 315)},
};

QRect pixels(const QRect& twips)
{
    return TwipsRect(twips.x(), twips.y(), twips.width(), twips.height());
}

// Leftmost column with ink in rows [top, bottom) of `image`; -1 when none.
int firstInkColumn(const QImage& image, int top, int bottom, QRgb background)
{
    // Columns are scanned from the left, so the first hit is the leftmost. Any pixel that differs
    // from the background counts, even a faint edge of a smoothed letter. The row limit also stops
    // at the image's lower edge, so a band reaching below it is cut short.
    for (int x = 0; x < image.width(); ++x) {
        for (int y = top; y < bottom && y < image.height(); ++y) {
            if (image.pixel(x, y) != background)
                return x;
        }
    }
    return -1;
}

} // namespace

class TestHelpForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each test builds its own form or StandInMain and changes nothing shared, so the tests do not
    // depend on their order.
    void window();
    void labels_data();
    void labels();
    void leadingBlanksIndentFirstLine_data();
    void leadingBlanksIndentFirstLine();

    void opensShownWithFocusOnOk();
    void okHides_data();
    void okHides();
    void escapeDoesNothing();
    void closeDestroysAndReopensAtDesignPlace();
    void okKeepsWhereTheUserMovedIt();
    void resizeMovesNothing_data();
    void resizeMovesNothing();
    void mainTakesNoInputWhileShown();
    void goesWithTheMainWindow_data();
    void goesWithTheMainWindow();
};

void TestHelpForm::window()
{
    // The form has no parent to delete it, so the test owns it.
    std::unique_ptr<QWidget> form(CreateHelpForm());
    QCOMPARE(form->objectName(), "HelpForm");
    QCOMPARE(form->windowTitle(), "Korvane Birthdays Help ");
    QVERIFY(form->isWindow());
    QVERIFY(!form->parentWidget());
    QVERIFY(!form->isVisible());
    QCOMPARE(form->geometry(), TwipsRect(1635, 1650, 6690, 3915));
    QVERIFY(!form->windowIcon().isNull());

    const Qt::WindowFlags flags = form->windowFlags();
    // Window types share bits: Qt::Dialog contains the bit of Qt::Window. The type must therefore
    // be masked out and compared whole, not tested with a single "and".
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    // A fixed size: no window manager can maximize it.
    QCOMPARE(form->minimumSize(), form->size());
    QCOMPARE(form->maximumSize(), form->size());

    auto* ok = form->findChild<QPushButton*>("Command1");
    QVERIFY(ok);
    QCOMPARE(ok->text(), "OK");
    QCOMPARE(ok->geometry(), TwipsRect(5625, 3375, 915, 390));
    // OK is not a default button in either sense, yet Enter must still press it; okHides checks
    // that.
    QVERIFY(!ok->isDefault());
    QVERIFY(!ok->autoDefault());
    QCOMPARE(ok->font().family(), "Arial");
    QCOMPARE(ok->font().pointSizeF(), 9.75);

    // The button is the only control that takes the focus.
    const QList<QWidget*> children = form->findChildren<QWidget*>();
    // Six labels and the button. The search goes through all levels, so any extra widget in the
    // form changes the count.
    QCOMPARE(children.size(), 7);
    for (QWidget* child : children) {
        if (child != ok)
            QCOMPARE(child->focusPolicy(), Qt::NoFocus);
    }
}

void TestHelpForm::labels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("twips");
    // The object name also serves as the row name, so a failure names the label at fault.
    for (const Design& d : kDesign)
        QTest::newRow(d.name) << d.name << d.text << d.twips;
}

void TestHelpForm::labels()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, twips);
    std::unique_ptr<QWidget> form(CreateHelpForm());
    auto* label = form->findChild<QLabel*>(name);
    // Leaves the test when the label is missing, before the pointer is used.
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    // Plain text keeps the leading blanks. Rich text would collapse them and lose the indent of
    // the first line.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->geometry(), pixels(twips));
    QVERIFY(label->wordWrap());
    QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignTop);

    const QFont font = label->font();
    QCOMPARE(font.family(), "Arial");
    QCOMPARE(font.pointSizeF(), 9.75);
    QCOMPARE(font.weight(), QFont::Normal);
    QVERIFY(!font.italic());

    // The wrapped text fits its box with the faces that stand in for Arial:
    // no line is cut off.
    const QRect box = label->contentsRect();
    // The result may be taller than the box passed in, because only the width makes the text wrap.
    // Comparing the heights therefore reveals overflow.
    const QRect needed =
        QFontMetrics(font).boundingRect(box, Qt::TextWordWrap | Qt::AlignLeft, text);
    QVERIFY2(needed.height() <= box.height(),
             qPrintable(QString("needs %1 px, has %2").arg(needed.height()).arg(box.height())));
}

void TestHelpForm::leadingBlanksIndentFirstLine_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Label2") << "Label2";
    QTest::newRow("Label3") << "Label3";
    QTest::newRow("Label4") << "Label4";
}

void TestHelpForm::leadingBlanksIndentFirstLine()
{
    QFETCH(QString, name);
    std::unique_ptr<QWidget> form(CreateHelpForm());
    auto* label = form->findChild<QLabel*>(name);
    const QImage image = label->grab().toImage();
    // The lower right corner is taken as background, which holds as long as the text, set at the
    // top left, does not reach it.
    const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
    // Line spacing is the distance from one line to the next, so rows 0 to line - 1 hold the first
    // line of text and the next band of equal height holds the second.
    const int line = QFontMetrics(label->font()).lineSpacing();

    const int first = firstInkColumn(image, 0, line, background);
    const int second = firstInkColumn(image, line, 2 * line, background);
    QVERIFY(first >= 0);
    QVERIFY(second >= 0); // the text wraps onto a second line
    const int blanks = QFontMetrics(label->font()).horizontalAdvance("   ");
    // The indent must be about three blanks wide. Two pixels are allowed because letters start at
    // slightly different distances from their origin: if the blanks measure 12 pixels, a
    // difference of 10 is enough.
    QVERIFY2(first - second >= blanks - 2,
             qPrintable(QString("first line at %1, second at %2").arg(first).arg(second)));
}

void TestHelpForm::opensShownWithFocusOnOk()
{
    StandInMain main;
    QVERIFY(QTest::qWaitForWindowActive(main.window.get()));
    QCOMPARE(main.help->state(), State::Absent);
    QVERIFY(main.window->isEnabled());

    main.help->open();
    QCOMPARE(main.help->state(), State::Shown);
    QVERIFY(!main.window->isEnabled());
    QWidget* help = main.helpWindow();
    QVERIFY(help->isVisible());
    QCOMPARE(help->geometry(), TwipsRect(1635, 1650, 6690, 3915));
    QVERIFY(QTest::qWaitForWindowActive(help));
    // The focus may arrive some events after the activation, so this polls instead of comparing
    // once.
    QTRY_COMPARE(QApplication::focusWidget(), main.ok());
}

void TestHelpForm::okHides_data()
{
    QTest::addColumn<int>("key"); // 0: a mouse click
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("click") << 0;
}

void TestHelpForm::okHides()
{
    QFETCH(int, key);
    StandInMain main;
    main.help->open();
    QWidget* help = main.helpWindow();
    // Activation brings the focus to OK, and the keys below depend on that focus.
    QVERIFY(QTest::qWaitForWindowActive(help));

    // Right after the opening, with nothing else done.
    if (key == Qt::Key_Enter)
        QTest::keyClick(help->windowHandle(), Qt::Key_Enter, Qt::KeypadModifier);
    else if (key)
        QTest::keyClick(help->windowHandle(), Qt::Key(key));
    else
        QTest::mouseClick(help->windowHandle(), Qt::LeftButton, {}, centreInWindow(main.ok()));

    // The state is compared at once, since it must change within the key press or click itself.
    // The activation of the main window is left to the window system and is polled for.
    QCOMPARE(main.help->state(), State::Hidden);
    QCOMPARE(main.helpWindow(), help); // hidden, not destroyed
    QVERIFY(!help->isVisible());
    QVERIFY(main.window->isEnabled());
    QTRY_COMPARE(QApplication::activeWindow(), main.window.get());

    // The main window is usable again.
    QTest::mouseClick(main.window->windowHandle(), Qt::LeftButton, {}, centreInWindow(main.button));
    QCOMPARE(main.clicks, 1);
}

void TestHelpForm::escapeDoesNothing()
{
    StandInMain main;
    main.help->open();
    QWidget* help = main.helpWindow();
    QVERIFY(QTest::qWaitForWindowActive(help));

    QTest::keyClick(help->windowHandle(), Qt::Key_Escape);
    // Destruction put off with deleteLater would not show yet. Running the pending deletions now
    // brings it out before the checks that the window is still there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(main.help->state(), State::Shown);
    QVERIFY(help->isVisible());
    QVERIFY(!main.window->isEnabled());
    QTRY_COMPARE(QApplication::focusWidget(), main.ok());
}

void TestHelpForm::closeDestroysAndReopensAtDesignPlace()
{
    StandInMain main;
    main.help->open();
    // A QPointer turns null when its widget is destroyed, so it can be tested after the close,
    // where a plain pointer would dangle.
    QPointer<QWidget> help = main.helpWindow();
    QVERIFY(QTest::qWaitForWindowActive(help));
    // Moves the window off its design place, so that finding it there after reopening proves the
    // position was not carried over.
    help->move(500, 400);

    // What the close box, the system menu and Alt+F4 do.
    help->windowHandle()->close();
    QCOMPARE(main.help->state(), State::Absent);
    QVERIFY(main.window->isEnabled());
    // The state is Absent right after the close, but the widget itself may be deleted later from
    // the event loop, so this waits.
    QTRY_VERIFY(!help);
    QTest::mouseClick(main.window->windowHandle(), Qt::LeftButton, {}, centreInWindow(main.button));
    QCOMPARE(main.clicks, 1);

    main.help->open();
    QCOMPARE(main.help->state(), State::Shown);
    QVERIFY(!main.window->isEnabled());
    const QWidget* const reopened = main.helpWindow();
    QVERIFY(reopened);
    QCOMPARE(reopened->geometry(), TwipsRect(1635, 1650, 6690, 3915));
    QVERIFY(QTest::qWaitForWindowActive(main.helpWindow()));
    QTRY_COMPARE(QApplication::focusWidget(), main.ok());
}

void TestHelpForm::okKeepsWhereTheUserMovedIt()
{
    StandInMain main;
    main.help->open();
    QWidget* help = main.helpWindow();
    QVERIFY(QTest::qWaitForWindowActive(help));
    help->move(520, 410);
    QTRY_COMPARE(help->pos(), QPoint(520, 410));
    // Taken only after the move has taken effect; otherwise the old place could be recorded and
    // the later comparison would prove nothing.
    const QRect moved = help->geometry();

    QTest::keyClick(help->windowHandle(), Qt::Key_Return);
    QCOMPARE(main.help->state(), State::Hidden);

    main.help->open();
    QCOMPARE(main.help->state(), State::Shown);
    // OK only hides the window, so opening again must show the same widget, which is why its place
    // survives. After a close it is a new one.
    QCOMPARE(main.helpWindow(), help);
    QCOMPARE(help->geometry(), moved);
    QVERIFY(!main.window->isEnabled());
    QVERIFY(QTest::qWaitForWindowActive(help));
    QTRY_COMPARE(QApplication::focusWidget(), main.ok());
}

void TestHelpForm::resizeMovesNothing_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("smaller") << QSize(200, 120);
    QTest::newRow("larger") << QSize(900, 700);
    // Uses the design height, so only the width differs from the form's own size.
    QTest::newRow("wider only") << QSize(800, TwipsRect(0, 0, 0, 3915).height());
}

void TestHelpForm::resizeMovesNothing()
{
    QFETCH(QSize, size);
    StandInMain main;
    main.help->open();
    QWidget* help = main.helpWindow();
    QVERIFY(QTest::qWaitForWindowExposed(help));

    QMap<QString, QRect> before;
    for (QWidget* child : help->findChildren<QWidget*>())
        before.insert(child->objectName(), child->geometry());
    // The map is keyed by object name, so two children with the same name, or several with none,
    // would share an entry and bring the count below 7.
    QCOMPARE(before.size(), 7);

    const QSize design = help->size();
    help->resize(size);
    QCoreApplication::processEvents();
    // The minimum and maximum size are equal, so the requested size is clamped back: 200 by 120
    // and 900 by 700 both end at the design size.
    QCOMPARE(help->size(), design);
    for (QWidget* child : help->findChildren<QWidget*>())
        QCOMPARE(child->geometry(), before.value(child->objectName()));
    QCOMPARE(main.help->state(), State::Shown);
}

void TestHelpForm::mainTakesNoInputWhileShown()
{
    StandInMain main;
    QVERIFY(QTest::qWaitForWindowActive(main.window.get()));
    // With the focus in the edit box first, the typed letters would show up there if the main
    // window still took keys.
    QTRY_COMPARE(QApplication::focusWidget(), main.box);
    main.help->open();
    QVERIFY(QTest::qWaitForWindowActive(main.helpWindow()));

    QWindow* mainWindow = main.window->windowHandle();
    // These events go straight to the main window's handle, past the Help window lying over it, so
    // only the blocking of the main window can keep them from its widgets.
    QTest::mouseClick(mainWindow, Qt::LeftButton, {}, centreInWindow(main.button));
    QTest::mouseClick(mainWindow, Qt::LeftButton, {}, centreInWindow(main.title));
    QTest::mouseClick(mainWindow, Qt::RightButton, {}, centreInWindow(main.title));
    QTest::mouseClick(mainWindow, Qt::LeftButton, {}, centreInWindow(main.box));
    for (char c : std::string("typed"))
        QTest::keyClick(mainWindow, c);
    QTest::keyClick(mainWindow, Qt::Key_Return);
    QTest::keyClick(mainWindow, Qt::Key_Space);

    QCOMPARE(main.clicks, 0);
    QCOMPARE(main.title->presses, 0);
    QCOMPARE(main.box->text(), "");
    QCOMPARE(main.help->state(), State::Shown);
    QVERIFY(!main.window->isEnabled());

    // After OK the same input reaches the main window again.
    QTest::keyClick(main.helpWindow()->windowHandle(), Qt::Key_Space);
    QVERIFY(main.window->isEnabled());
    QTest::mouseClick(mainWindow, Qt::LeftButton, {}, centreInWindow(main.title));
    QTest::mouseClick(mainWindow, Qt::LeftButton, {}, centreInWindow(main.button));
    // Exactly one press and one click: the input sent while the window was blocked was dropped,
    // not stored and delivered later.
    QCOMPARE(main.title->presses, 1);
    QCOMPARE(main.clicks, 1);
    QTest::mouseClick(mainWindow, Qt::LeftButton, {}, centreInWindow(main.box));
    QTRY_COMPARE(QApplication::focusWidget(), main.box);
    for (char c : std::string("typed"))
        QTest::keyClick(mainWindow, c);
    QCOMPARE(main.box->text(), "typed");
}

void TestHelpForm::goesWithTheMainWindow_data()
{
    QTest::addColumn<bool>("hidden");
    QTest::newRow("shown") << false;
    QTest::newRow("hidden") << true;
}

void TestHelpForm::goesWithTheMainWindow()
{
    QFETCH(bool, hidden);
    // Held by pointer so that the main window can be destroyed in the middle of the test.
    auto main = std::make_unique<StandInMain>();
    main->help->open();
    if (hidden)
        main->help->hideByOk();
    // Taken before the main window goes, while there is still a widget to watch. In the hidden
    // case it must still exist at this point.
    QPointer<QWidget> help = main->helpWindow();
    QVERIFY(help);
    main.reset();
    // No events are processed after the reset, so the Help window must be destroyed together with
    // the main window; a deletion put off to the event loop would fail here.
    QVERIFY(!help);
}

// Widgets need a full QApplication, which this main creates.
QTEST_MAIN(TestHelpForm)
#include "tst_helpform.moc"
