/*
 * Runs Qt Test cases that drive a real reminder window through simulated clicks and keys and
 * compare what Qt reports with the expected design. A test that needs the reminder window builds
 * its own ScannerScene, and showing() writes two matching records, starts the form and waits until
 * it is active. The layout tests take one row per control and pass it to checkControl, which finds
 * the control by the row's name. The About window is reached mostly through the form's
 * SecondaryWindow, whose state is checked together with whether the form is enabled. Activation
 * arrives asynchronously, so waitActive must come before checks that depend on the keyboard focus.
 */
#include "Application.h"
#include "Cp1252.h"
#include "KorvaneForm.h"
#include "ScannerScene.h"
#include "Twips.h"

#include <QApplication>
#include <QWindow>
#include <QtTest>

using natwatch::Mainform;

using desktop::SecondaryWindow;
using desktop::TwipsRect;

// The reminder window and the About window as laid out, their window
// settings, the keyboard focus, and the About window's three states with the
// reminder window disabled exactly while it is shown.
class TestScannerWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once, before the first test function, so the application is prepared
    // before any window exists.
    void initTestCase()
    {
        desktop::PrepareApplication(Mainform::ProgramTitle());
        QuietOffscreenRaise();
    }
    // Qt Test pairs a slot with the one of the same name ending in _data: that one fills the table
    // first, then the test runs once for each row, with initialization of its local objects
    // repeated each time.
    void reminderLayout_data();
    void reminderLayout();
    void reminderWindowSettings();
    void aboutLayout_data();
    void aboutLayout();
    void aboutWindowSettings();
    void focusStaysOnNext();
    void aboutStates();
    void aboutKeys_data();
    void aboutKeys();
    void mainTakesNoInputWhileAboutShown();
    void aboutGoesWithTheProgram();
    void activatingMainBringsAboutBack_data();
    void activatingMainBringsAboutBack();
    void labelsShowOneLine_data();
    void labelsShowOneLine();

private:
    // A scanner showing its first match, active.
    static Mainform& showing(ScannerScene& scene);
};

// What one control should look like. The rows fill it by position, so the order of the fields must
// stay as it is or the rows must change with it.
struct Design
{
    QString text;
    QRect rect;
    QString face;
    double points;
    bool bold;
    bool italic;
    QColor colour; // invalid: the system's colour
    // True for a label that takes its size from its text and does not wrap; false for one that
    // keeps the design rectangle and wraps its words.
    bool autoSize;
};
// Lets a Design travel in a QVariant, which addColumn and QFETCH need. It has to stand at global
// scope, after the complete type and before its first use.
Q_DECLARE_METATYPE(Design)

namespace {

// A default-constructed QColor is invalid, and checkControl then skips the colour comparison.
const QColor kDefault;

// The name serves twice: as the tag of the row and as the object name checkControl searches for. A
// row named otherwise than its control fails at the lookup.
void addControl(const char* name, const Design& d)
{
    QTest::newRow(name) << d;
}

// A failing QVERIFY or QCOMPARE marks the test as failed but returns from this function only, not
// from the caller. Both callers make it their last statement, so nothing runs on after a failure.
void checkControl(QWidget* window, const Design& d)
{
    QWidget* w = window->findChild<QWidget*>(QTest::currentDataTag());
    QVERIFY2(w, QTest::currentDataTag());
    // A child counts as visible only while its window is shown too, so the caller must show the
    // window first.
    QCOMPARE(w->isVisible(), true);
    QCOMPARE(w->isEnabled(), true);
    QCOMPARE(w->font().family(), d.face);
    QCOMPARE(w->font().pointSizeF(), d.points);
    QCOMPARE(w->font().bold(), d.bold);
    QCOMPARE(w->font().italic(), d.italic);
    if (auto* label = qobject_cast<QLabel*>(w)) {
        QCOMPARE(label->text(), d.text);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        if (d.colour.isValid())
            QCOMPARE(label->palette().color(QPalette::WindowText), d.colour);
        // Wrapping is the opposite of sizing to the text: a label that wrapped could not be held
        // to one line.
        QCOMPARE(label->wordWrap(), !d.autoSize);
        // The top left corner is exact for both kinds of label; only the size may differ from the
        // design.
        QCOMPARE(w->pos(), d.rect.topLeft());
        // With no text there is nothing to size by, so an empty label would be held to the exact
        // design rectangle instead.
        if (d.autoSize && !d.text.isEmpty()) {
            // Sized to its text on one line; the design size is near it.
            QCOMPARE(w->size(), label->sizeHint());
            // Text width depends on the fonts at hand, so it may differ by a quarter of the design
            // plus 4 pixels. A design width of 100 gives 100 / 4 + 4 = 29, so 71 to 129 pass. The
            // division drops the fraction.
            QVERIFY2(
                qAbs(w->width() - d.rect.width()) <= d.rect.width() / 4 + 4,
                qPrintable(QString("%1 wide, designed %2").arg(w->width()).arg(d.rect.width())));
            // Height varies less than width: a design height of 24 accepts 18 to 30.
            QVERIFY(qAbs(w->height() - d.rect.height()) <= 6);
        } else {
            QCOMPARE(w->geometry(), d.rect);
        }
    } else {
        // Whatever is not a label must be a push button; for another type the cast gives null and
        // the next check stops here.
        auto* button = qobject_cast<QPushButton*>(w);
        QVERIFY(button);
        QCOMPARE(button->text(), d.text);
        QCOMPARE(button->geometry(), d.rect);
        // In a QDialog a default or auto-default button can be pressed by Enter without having the
        // focus, so both properties must be off.
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    }
}

// Window activation comes later than the request for it. (qWaitForWindowActive
// would not do: a window counts as active there while its transient is.)
void waitActive(QWidget* window)
{
    // Keeps the event loop running until the window is active or the macro's time limit passes. A
    // failure returns from here alone, so the calling test carries on although it is already
    // marked as failed.
    QTRY_COMPARE(QApplication::activeWindow(), window);
    // Activation events still on their way would take the focus and give it
    // back, releasing a button half pressed.
    QCoreApplication::processEvents();
    // Asked again because the events just handled may have moved the activation elsewhere.
    QCOMPARE(QApplication::activeWindow(), window);
}

// Counts the activations of a window.
class ActivationCount : public QObject
{
public:
    // Counting starts here, so activations delivered earlier do not show. Qt drops the filter by
    // itself when this object is destroyed, which lets it live on a test's stack.
    explicit ActivationCount(QWidget* window) { window->installEventFilter(this); }
    int count = 0;

protected:
    // Only watches: returning false passes the event on, so the window still does its own work on
    // activation.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate)
            ++count;
        return false;
    }
};

} // namespace

// The form belongs to the scene, so the reference is good only as long as the scene lives and its
// form has not been reset. Both records match the scene's day, which gives ">>" a place to go:
// CurrentRecord is 1 here and 2 after one step.
Mainform& TestScannerWindows::showing(ScannerScene& scene)
{
    scene.writeRecords({Person("Ann", "One", 20, 12), Person("Bea", "Two", 20, 12)});
    Mainform& form = scene.start();
    [&] { waitActive(&form); }();
    return form;
}

// The expected texts are those for the first record written by showing(). Its phone numbers and
// e-mail address are blank, which leaves bare spaces after "@" and an empty "<>".
void TestScannerWindows::reminderLayout_data()
{
    QTest::addColumn<Design>("design");
    const QString sans = "MS Sans Serif", times = "Times New Roman";
    const QColor red(255, 0, 0), blue(0, 0, 192), purple(64, 0, 64);
    addControl("Label10", {"Korvane Birthdays", TwipsRect(675, 75, 4815, 615), times, 24, false,
                           true, red, false});
    addControl("Label12", {"Today is ", TwipsRect(1575, 825, 1140, 360), sans, 13.5, false, false,
                           blue, true});
    addControl("TodayLabel", {"20 December, 2026.", TwipsRect(2925, 825, 2400, 360), sans, 13.5,
                              false, false, blue, true});
    addControl("NameLabel",
               {"That means Ann One's Birthday today !!!", TwipsRect(525, 1575, 3600, 240), sans,
                9.75, false, false, purple, true});
    addControl("HomePhoneLabel", {"So call him/her at Home @    ,", TwipsRect(525, 2025, 3000, 240),
                                  sans, 9.75, false, false, purple, true});
    addControl("BusiPhoneLabel", {"or at his/her Office @    .", TwipsRect(525, 2400, 2650, 240),
                                  sans, 9.75, false, false, purple, true});
    addControl("EmailLabel", {"Or E-mail him/her @   <>  .", TwipsRect(525, 2850, 2650, 240), sans,
                              9.75, false, false, purple, true});
    addControl("WishLabel", {"And wish a very Happy Birthday !! ", TwipsRect(450, 3300, 5100, 405),
                             times, 18, false, true, red, true});
    // For buttons checkControl reads neither the colour nor the last flag, so the values given
    // here only fill the places.
    addControl("AboutButton", {"About Korvane", TwipsRect(225, 4125, 4590, 390), sans, 9.75, false,
                               false, kDefault, false});
    addControl("NextButton",
               {">>", TwipsRect(5100, 4125, 915, 390), sans, 13.5, false, false, kDefault, false});
}

void TestScannerWindows::reminderLayout()
{
    QFETCH(Design, design);
    ScannerScene scene;
    checkControl(&showing(scene), design);
}

void TestScannerWindows::reminderWindowSettings()
{
    ScannerScene scene;
    Mainform& form = showing(scene);
    QCOMPARE(form.objectName(), "Mainform");
    QCOMPARE(form.windowTitle(), "Korvane Birthdays Vigilar");
    QCOMPARE(form.geometry(), TwipsRect(1800, 1335, 6135, 4620));
    const Qt::WindowFlags flags = form.windowFlags();
    // The flags hold the window type together with the hints, so the type has to be masked out
    // before it can be compared.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    // A fixed size: no window manager can maximize it.
    QCOMPARE(form.minimumSize(), form.size());
    QCOMPARE(form.maximumSize(), form.size());
    QVERIFY(!form.windowIcon().isNull());

    // A resize asked for changes neither the window nor its controls.
    const QRect next = scene.nextButton()->geometry();
    // Smaller than the minimum size, so Qt clamps the request back to the fixed size.
    form.resize(200, 150);
    QCOMPARE(form.size(), TwipsRect(1800, 1335, 6135, 4620).size());
    QCOMPARE(scene.nextButton()->geometry(), next);
}

// Some object names, such as Label10, occur in the reminder window as well. The lookup starts from
// the window handed to checkControl, so the two do not mix.
void TestScannerWindows::aboutLayout_data()
{
    QTest::addColumn<Design>("design");
    const QString arial = "Arial";
    addControl("Label1", {"Korvane", TwipsRect(1425, 225, 2640, 540), arial, 24, true, true,
                          QColor(192, 0, 192), true});
    addControl("Label10", {"Orrel J. Vantis.", TwipsRect(450, 975, 1935, 315), "Times New Roman",
                           14.25, false, true, QColor(0, 0, 192), true});
    addControl("Label2", {"114 Marrowby Lane,", TwipsRect(450, 1425, 1710, 225), arial, 9, false,
                          false, kDefault, true});
    addControl("Label3", {"Kestle Heath Cross,", TwipsRect(450, 1650, 1665, 225), arial, 9, false,
                          false, kDefault, true});
    addControl("Label4", {"Wendlow, WN14 7QX,", TwipsRect(450, 1875, 1860, 225), arial, 9, false,
                          false, kDefault, true});
    addControl("Label5", {"Fenshire, United Kingdom.", TwipsRect(450, 2100, 2130, 225), arial, 9,
                          false, false, kDefault, true});
    addControl("Label6", {"Call me @", TwipsRect(3450, 1275, 870, 225), arial, 9, false, false,
                          kDefault, true});
    addControl("Label7", {"(01632) 960 417", TwipsRect(3750, 1575, 1365, 225), arial, 9, false,
                          false, kDefault, true});
    addControl("Label8", {"(07700) 900 382", TwipsRect(3750, 1875, 1365, 225), arial, 9, false,
                          false, kDefault, true});
    addControl("Label9", {"E-mail  :  orrel@vantis.example", TwipsRect(450, 2625, 2655, 225), arial,
                          9, false, false, kDefault, true});
    addControl("OKButton",
               {"OK", TwipsRect(4275, 2625, 915, 315), arial, 9.75, false, false, kDefault, false});
}

void TestScannerWindows::aboutLayout()
{
    QFETCH(Design, design);
    // Made directly, without a scene or a reminder window, so the layout is checked on its own.
    // The unique_ptr deletes the window when the row ends.
    std::unique_ptr<QWidget> about(desktop::CreateKorvaneForm());
    about->show();
    checkControl(about.get(), design);
}

void TestScannerWindows::aboutWindowSettings()
{
    ScannerScene scene;
    Mainform& form = showing(scene);
    // Opened through the button and not by CreateKorvaneForm, because the ties to the reminder
    // window checked below come from that route.
    QTest::mouseClick(scene.aboutButton(), Qt::LeftButton);
    QWidget* about = form.about().window();
    QVERIFY(about);
    QCOMPARE(about->objectName(), "KorvaneForm");
    QCOMPARE(about->windowTitle(), "About Korvane");
    QCOMPARE(about->geometry(), TwipsRect(2340, 1950, 5310, 3045));
    QCOMPARE(about->minimumSize(), about->maximumSize());
    const Qt::WindowFlags flags = about->windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!about->windowIcon().isNull());
    // A top-level of its own, tied to the reminder window as a transient:
    // no task-bar entry, and not disabled with the reminder window.
    QVERIFY(!about->parentWidget());
    // A widget has a window handle only once its native window exists, and the next line uses it.
    QVERIFY(about->windowHandle());
    QCOMPARE(about->windowHandle()->transientParent(), form.windowHandle());
    QVERIFY(about->isEnabled());
    // OK is the one control that takes the focus.
    for (QWidget* w : about->findChildren<QWidget*>()) {
        if (w->objectName() != "OKButton")
            QCOMPARE(w->focusPolicy(), Qt::NoFocus);
    }
    // The application has a focus widget only while one of its windows is active, so the focus is
    // compared after the wait.
    waitActive(about);
    QCOMPARE(QApplication::focusWidget(), about->findChild<QWidget*>("OKButton"));
}

void TestScannerWindows::focusStaysOnNext()
{
    ScannerScene scene;
    Mainform& form = showing(scene);
    QCOMPARE(QApplication::focusWidget(), scene.nextButton());
    // Tab and Backtab both have to end on the same button. The keys go to the window and not to a
    // widget, so Qt chooses the receiver by the focus, as with real typing.
    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Tab}) {
        QTest::keyClick(form.windowHandle(), key);
        QCOMPARE(QApplication::focusWidget(), scene.nextButton());
    }
    QCOMPARE(scene.aboutButton()->focusPolicy(), Qt::NoFocus);

    // The About button pressed by the mouse leaves the focus on ">>": after
    // OK, Space steps on.
    QTest::mouseClick(scene.aboutButton(), Qt::LeftButton);
    waitActive(form.about().window());
    QTest::mouseClick(form.about().window()->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
    waitActive(&form);
    QCOMPARE(QApplication::focusWidget(), scene.nextButton());
    // Space presses whichever button has the focus, so the step from record 1 to 2 shows that ">>"
    // really receives keys and is not merely reported as focused.
    QTest::keyClick(form.windowHandle(), Qt::Key_Space);
    QCOMPARE(form.scanner().state().CurrentRecord, 2);

    // Minimized and restored, the focus is still there.
    form.showMinimized();
    form.showNormal();
    form.activateWindow();
    waitActive(&form);
    QCOMPARE(QApplication::focusWidget(), scene.nextButton());
}

// Walks one form through the sequence Absent, Shown, Hidden, Shown, Hidden, Shown, Absent, Shown.
// The steps build on each other, so their order matters.
void TestScannerWindows::aboutStates()
{
    ScannerScene scene;
    Mainform& form = showing(scene);
    SecondaryWindow& about = form.about();
    QCOMPARE(about.state(), SecondaryWindow::State::Absent);
    QVERIFY(form.isEnabled());

    QTest::mouseClick(scene.aboutButton(), Qt::LeftButton);
    QCOMPARE(about.state(), SecondaryWindow::State::Shown);
    QVERIFY(!form.isEnabled());
    // A QPointer becomes null when the window is deleted, which is how its destruction is noticed
    // further down.
    QPointer<QWidget> first = about.window();
    QVERIFY(first->isVisible());
    waitActive(first);
    const QWidget* const shown = first.data();
    QVERIFY(shown);
    QCOMPARE(shown->geometry(), TwipsRect(2340, 1950, 5310, 3045));

    // OK hides it; the reminder window is enabled and in front again.
    auto* ok = first->findChild<QPushButton*>("OKButton");
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(about.state(), SecondaryWindow::State::Hidden);
    QVERIFY(form.isEnabled());
    QVERIFY(!first->isVisible());
    waitActive(&form);

    // The next opening shows the same window where the user left it.
    QTest::mouseClick(scene.aboutButton(), Qt::LeftButton);
    QCOMPARE(about.state(), SecondaryWindow::State::Shown);
    QCOMPARE(about.window(), first.data());
    QVERIFY(!form.isEnabled());
    // Moved away from the design place; otherwise a window kept where it was and one laid out anew
    // could not be told apart.
    first->move(first->pos() + QPoint(40, 30));
    const QPoint moved = first->pos();
    QTest::mouseClick(ok, Qt::LeftButton);
    QTest::mouseClick(scene.aboutButton(), Qt::LeftButton);
    QCOMPARE(about.window(), first.data());
    QCOMPARE(first->pos(), moved);

    // Its close box destroys it and enables the reminder window at once.
    first->close();
    // The state changes within close(), while the object itself may be deleted later from the
    // event loop; hence the polling two lines below.
    QCOMPARE(about.state(), SecondaryWindow::State::Absent);
    QVERIFY(form.isEnabled());
    QTRY_VERIFY(!first);
    // Checked a second time because the later deletion must not disturb the enabled state set at
    // closing.
    QVERIFY(form.isEnabled());

    // The next opening creates it anew at its design place.
    QTest::mouseClick(scene.aboutButton(), Qt::LeftButton);
    QCOMPARE(about.state(), SecondaryWindow::State::Shown);
    QVERIFY(about.window());
    QCOMPARE(about.window()->geometry(), TwipsRect(2340, 1950, 5310, 3045));
    QVERIFY(!form.isEnabled());
    // Together with the next check this shows that the new window is a top-level widget and not a
    // child of the form.
    QCOMPARE(form.findChildren<QWidget*>("KorvaneForm").size(), 0);
    QCOMPARE(QApplication::topLevelWidgets().count(about.window()), 1);
}

void TestScannerWindows::aboutKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("hides");
    QTest::newRow("Enter") << int(Qt::Key_Return) << true;
    QTest::newRow("Space") << int(Qt::Key_Space) << true;
    // A plain QDialog closes on Escape; this row expects the About window to stay shown.
    QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
}

void TestScannerWindows::aboutKeys()
{
    QFETCH(int, key);
    QFETCH(bool, hides);
    ScannerScene scene;
    Mainform& form = showing(scene);
    QTest::mouseClick(scene.aboutButton(), Qt::LeftButton);
    QWidget* about = form.about().window();
    waitActive(about);

    QTest::keyClick(about->windowHandle(), Qt::Key(key));
    QCOMPARE(form.about().state(),
             hides ? SecondaryWindow::State::Hidden : SecondaryWindow::State::Shown);
    // The form is enabled exactly when the key has hidden the About window, so one flag gives both
    // expectations.
    QCOMPARE(form.isEnabled(), hides);
    // No key reached ">>".
    QCOMPARE(form.scanner().state().CurrentRecord, 1);
    QVERIFY(!scene.ended());
}

void TestScannerWindows::mainTakesNoInputWhileAboutShown()
{
    ScannerScene scene;
    Mainform& form = showing(scene);
    QTest::mouseClick(scene.aboutButton(), Qt::LeftButton);
    QWidget* about = form.about().window();

    // Disabling a window disables its children, so neither clicks on its buttons nor keys sent to
    // its window may have an effect. Each way of stepping on or opening About is tried before the
    // record number is read.
    QTest::mouseClick(scene.nextButton(), Qt::LeftButton);
    QTest::keyClick(form.windowHandle(), Qt::Key_Space);
    QTest::keyClick(form.windowHandle(), Qt::Key_Return);
    QTest::mouseClick(scene.aboutButton(), Qt::LeftButton);
    QCOMPARE(form.scanner().state().CurrentRecord, 1);
    // Its close command too is no input it takes.
    form.close();
    QVERIFY(!scene.ended());
    QVERIFY(form.isVisible());
    // The same pointer as before: the click on the disabled About button has not created a second
    // window.
    QCOMPARE(form.about().window(), about);
    QCOMPARE(form.about().state(), SecondaryWindow::State::Shown);

    // The About window itself is usable.
    QVERIFY(about->isEnabled());
    QTest::mouseClick(about->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
    QVERIFY(form.isEnabled());
    // The same click that was ignored above now steps from record 1 to 2, so it was the disabled
    // state that held it back.
    QTest::mouseClick(scene.nextButton(), Qt::LeftButton);
    QCOMPARE(form.scanner().state().CurrentRecord, 2);
}

// Opens, hides and reopens the About window first, so the one that is ended has already been
// reused.
void TestScannerWindows::aboutGoesWithTheProgram()
{
    ScannerScene scene;
    Mainform& form = showing(scene);
    QTest::mouseClick(scene.aboutButton(), Qt::LeftButton);
    QTest::mouseClick(form.about().window()->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
    QTest::mouseClick(scene.aboutButton(), Qt::LeftButton);
    QPointer<QWidget> about = form.about().window();
    QVERIFY(about->isVisible());
    desktop::EndProgram();
    // EndProgram takes the window off the screen but leaves the object alive; the form's
    // destruction is what deletes it. No event loop runs between the reset and the last check, so
    // that deletion has to be immediate.
    QVERIFY(!about->isVisible());
    scene.form.reset();
    QVERIFY(!about);
}

void TestScannerWindows::activatingMainBringsAboutBack_data()
{
    QTest::addColumn<bool>("minimized");
    QTest::newRow("behind the main window") << false;
    QTest::newRow("minimized") << true;
}

// The window manager activates the disabled reminder window when it is
// clicked or restored; the About window takes the front and the focus back.
void TestScannerWindows::activatingMainBringsAboutBack()
{
    QFETCH(bool, minimized);
    ScannerScene scene;
    Mainform& form = showing(scene);
    QTest::mouseClick(scene.aboutButton(), Qt::LeftButton);
    QWidget* about = form.about().window();
    waitActive(about);
    if (minimized)
        about->showMinimized();

    // Installed only after the About window is active, so the form's own activation at the start
    // is not counted.
    ActivationCount activations(&form);
    form.activateWindow();
    // The About window is still active right after the request, so waiting for it at once could
    // succeed before anything had happened. This makes sure the form was activated first.
    QTRY_VERIFY(activations.count > 0);
    waitActive(about);
    QVERIFY(!about->isMinimized());
    QVERIFY(about->findChild<QPushButton*>("OKButton")->hasFocus());
    QVERIFY(!form.isEnabled());

    // Once it is hidden, activating the reminder window leaves the focus there.
    QTest::keyClick(about->windowHandle(), Qt::Key_Return);
    form.activateWindow();
    waitActive(&form);
    QCOMPARE(form.about().state(), SecondaryWindow::State::Hidden);
}

// A control character stored in a field shows as a blank in the one-line
// labels, a CR LF as one; what the record holds is not changed.
void TestScannerWindows::labelsShowOneLine_data()
{
    // Bytes, not text: the test decodes them with cp1252 as it builds the record, so the rows can
    // hold codes that are awkward in a QString literal.
    QTest::addColumn<QByteArray>("first"); // as the data file holds them
    QTest::addColumn<QByteArray>("business");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    QTest::newRow("tab, CR LF") << QByteArray("Ann\tMarie") << QByteArray("111\r\n222")
                                << "Ann Marie"
                                << "111 222";
    // The lengths are given because QByteArray would otherwise stop at the first NUL and keep only
    // "Ann". The second literal is split since "\02" would be read as a single octal escape;
    // split, it is the three bytes 1, NUL, 2.
    QTest::newRow("NUL inside") << QByteArray("Ann\0Marie", 9)
                                << QByteArray("1\0"
                                              "2",
                                              3)
                                << "Ann Marie"
                                << "1 2";
    // Leading blanks are kept: two NULs give two spaces before the name.
    QTest::newRow("NULs before") << QByteArray("\0\0Ann", 5)
                                 << QByteArray("\0"
                                               "5",
                                               2)
                                 << "  Ann"
                                 << " 5";
    // Each code becomes its own blank, so three codes in a row give three spaces. Of the escape
    // sequence only ESC is replaced; "[31m1" stays as ordinary text. The first literal is split
    // because a hex escape would swallow the "B" as another digit.
    QTest::newRow("01, 02, ESC") << QByteArray("A\x01\x02\x1b"
                                               "B")
                                 << QByteArray("\x1b[31m1") << "A   B"
                                 << " [31m1";
    // Five bytes that Windows-1252 leaves undefined give five blanks between the brackets.
    QTest::newRow("undefined bytes") << QByteArray("<\x81\x8d\x8f\x90\x9d>")
                                     << QByteArray("\x81"
                                                   "2")
                                     << "<     >"
                                     << " 2";
}

// Writes a single record with the row's bytes in the first name and the business phone, then
// checks the texts, the height and the glyphs of the two labels that show them.
void TestScannerWindows::labelsShowOneLine()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, business);
    QFETCH(QString, name);
    QFETCH(QString, phone);
    ScannerScene scene;
    BirthdayRecord r = Person(cp1252::toUnicode(first), "Lee", 20, 12);
    r.BusinessPhone = cp1252::toUnicode(business);
    scene.writeRecords({r});
    Mainform& form = scene.start();
    waitActive(&form);
    QCOMPARE(scene.shownTexts(), ExpectedTexts(name, "Lee", "", phone, ""));
    for (const char* label : {"NameLabel", "BusiPhoneLabel"}) {
        QLabel* shown = scene.control(label);
        // A second line of text would make the label at least about twice the font's height.
        QVERIFY(shown->height() < 2 * shown->fontMetrics().height());
        // Drawn with glyphs of the label's font alone: no box for a code.
        for (const QChar c : shown->text())
            QVERIFY2(c == u' ' || c.isPrint(), qPrintable(shown->text()));
    }
    // The record still holds the decoded characters, control codes included, fitted by FitField to
    // 15; the blanks exist in the labels alone.
    QCOMPARE(form.scanner().state().Record.BusinessPhone,
             FitField(cp1252::toUnicode(business), 15));
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestScannerWindows)
#include "tst_scannerwindows.moc"
