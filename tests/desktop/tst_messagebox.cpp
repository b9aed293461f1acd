/*
 * Checks message boxes at two levels. Some tests open a real QMessageBox through QtMessageBoxes,
 * where a timer set up beforehand looks at the box and presses a key, since showing it blocks
 * until it is answered. The others call MessageBox or UnexpectedFailure with TestDoubles in place
 * and read the recorded text, code and title. The program title and the box owner are shared
 * settings: the title is set before each test, and the owner is cleared by the test that sets it.
 */
#include "MessageBox.h"
#include "ProgramEnd.h"
#include "TestDoubles.h"
#include "TitleWidth.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace desktop;

// The real QMessageBox behind the box-by-code seam, answered from a timer.
class TestMessageBox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { setProgramTitle(QStringLiteral("Korvane Birthdays")); }
    void cleanup();
    void codes_data();
    void codes();
    void untitledBoxBearsProgramTitle();
    void crLfShownAsLineBreaks();
    void unexpectedFailureEnds();
    void opensOverItsOwner_data();
    void opensOverItsOwner();

private:
    // Runs `inspect` on the box once it is up, then presses `key` on it.
    void whenBoxShows(std::function<void(QMessageBox*)> inspect, Qt::Key key);
};

// Waits until no modal window is left, as the next test's timer would otherwise take an old box
// for its own.
void TestMessageBox::cleanup()
{
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

// Must be called before the box is shown. It returns at once, and the timer then fires in the
// event loop that the open box runs.
void TestMessageBox::whenBoxShows(std::function<void(QMessageBox*)> inspect, Qt::Key key)
{
    auto* timer = new QTimer(this);
    timer->setInterval(10);
    // The lambda copies the function, the key and the timer pointer because it runs after this
    // method has returned. What the function itself captured by reference stays valid, as the
    // caller is still waiting in show.
    connect(timer, &QTimer::timeout, this, [=] {
        // A tick before the box is up finds nothing and leaves the timer running for another try.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stopped before the key press so that no later tick answers a second time. The timer is
        // deleted later because this code runs inside its own signal.
        timer->stop();
        timer->deleteLater();
        inspect(box);
        QTest::keyClick(box, key);
    });
    timer->start();
}

// Each row pairs a code with what the box must show and return. The codes add up: 48 alone gives
// the warning icon, and 53 = 48 + 5 adds Retry and Cancel. 292 = 36 + 256 has the question and
// buttons of 36, but Enter now answers No (7) instead of Yes (6). Escape gives Cancel (2) where
// there is one, and 1 when OK stands alone.
void TestMessageBox::codes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("defaultButton");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");
    QTest::newRow("0 OK, Enter") << 0 << QStringList{"OK"} << "OK" << int(QMessageBox::NoIcon)
                                 << int(Qt::Key_Return) << 1;
    QTest::newRow("0 OK, Escape") << 0 << QStringList{"OK"} << "OK" << int(QMessageBox::NoIcon)
                                  << int(Qt::Key_Escape) << 1;
    QTest::newRow("16 stop") << 16 << QStringList{"OK"} << "OK" << int(QMessageBox::Critical)
                             << int(Qt::Key_Return) << 1;
    QTest::newRow("48 exclamation")
        << 48 << QStringList{"OK"} << "OK" << int(QMessageBox::Warning) << int(Qt::Key_Return) << 1;
    QTest::newRow("53 retry default") << 53 << QStringList{"Retry", "Cancel"} << "Retry"
                                      << int(QMessageBox::Warning) << int(Qt::Key_Return) << 4;
    QTest::newRow("53 escape cancels") << 53 << QStringList{"Retry", "Cancel"} << "Retry"
                                       << int(QMessageBox::Warning) << int(Qt::Key_Escape) << 2;
    QTest::newRow("65 ok default") << 65 << QStringList{"OK", "Cancel"} << "OK"
                                   << int(QMessageBox::Information) << int(Qt::Key_Return) << 1;
    QTest::newRow("292 no default") << 292 << QStringList{"Yes", "No"} << "No"
                                    << int(QMessageBox::Question) << int(Qt::Key_Return) << 7;
    QTest::newRow("36 yes default") << 36 << QStringList{"Yes", "No"} << "Yes"
                                    << int(QMessageBox::Question) << int(Qt::Key_Return) << 6;
}

void TestMessageBox::codes()
{
    QFETCH(int, code);
    QFETCH(QStringList, buttons);
    QFETCH(QString, defaultButton);
    QFETCH(int, icon);
    QFETCH(int, key);
    QFETCH(int, answer);

    QStringList seen;
    QString seenDefault;
    int seenIcon = -1;
    whenBoxShows(
        [&](QMessageBox* box) {
            // The ampersand only marks the shortcut letter and may be added by the platform, so it
            // is removed before comparing.
            for (QAbstractButton* b : box->buttons())
                seen.append(b->text().remove(u'&'));
            seenDefault =
                box->defaultButton() ? box->defaultButton()->text().remove(u'&') : QString();
            seenIcon = box->icon();
        },
        Qt::Key(key));
    QtMessageBoxes real;
    QCOMPARE(real.show(QStringLiteral("text"), code, QStringLiteral("Title")), answer);
    // The order of the buttons depends on the platform's style, so both lists are sorted and only
    // the set of buttons is compared.
    seen.sort();
    buttons.sort();
    QCOMPARE(seen, buttons);
    QCOMPARE(seenDefault, defaultButton);
    QCOMPARE(seenIcon, icon);
}

// No real box opens here. The recorded call shows that a missing title is already replaced by the
// program's before it reaches the seam, and that the code defaults to 0.
void TestMessageBox::untitledBoxBearsProgramTitle()
{
    TestDoubles doubles;
    MessageBox(QStringLiteral("Enter a number less than 32,768"));
    QCOMPARE(doubles.boxes.boxes.size(), 1);
    QCOMPARE(doubles.boxes.boxes[0].title, QStringLiteral("Korvane Birthdays"));
    QCOMPARE(doubles.boxes.boxes[0].code, 0);
}

// Each CR LF pair must become one line feed, with the blank line and the three spaces kept. The
// empty title is passed straight to the real box, which must fill in the program title too.
void TestMessageBox::crLfShownAsLineBreaks()
{
    QString shownText, shownTitle;
    whenBoxShows(
        [&](QMessageBox* box) {
            shownText = box->text();
            shownTitle = box->windowTitle();
        },
        Qt::Key_Return);
    QtMessageBoxes real;
    real.show(QStringLiteral("a\r\n\r\nb   c"), 0, {});
    QCOMPARE(shownText, QStringLiteral("a\n\nb   c"));
    QCOMPARE(shownTitle, QStringLiteral("Korvane Birthdays"));
}

void TestMessageBox::unexpectedFailureEnds()
{
    TestDoubles doubles;
    bool hookRan = false;
    // The double records the end instead of leaving the process, so the checks after it can run
    // and show that the hook was called.
    EndHook hook([&] { hookRan = true; });
    UnexpectedFailure(57, QStringLiteral("device input/output error"));
    QCOMPARE(doubles.boxes.boxes.size(), 1);
    QVERIFY(doubles.boxes.boxes[0].text.contains(QStringLiteral("57")));
    QVERIFY(doubles.boxes.boxes[0].text.contains(QStringLiteral("device input/output error")));
    QCOMPARE(doubles.boxes.boxes[0].code, 16);
    QVERIFY(doubles.end.ended);
    QVERIFY(ProgramHasEnded());
    QVERIFY(hookRan);
}

void TestMessageBox::opensOverItsOwner_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("title");
    QTest::newRow("short text, long title") << "Invalid Date !!" << 16 << "Invalid Date Entry !!";
    QTest::newRow("untitled") << "Enter a number less than 32,768" << 0 << "";
    QTest::newRow("long text") << "This is the last entry. Deleting it will delete the entire "
                                  "file.\r\n\r\n KV Birthdays will also be closed."
                               << 65 << "Deleting file!";
}

// Whatever window is active (none is, right after a box closed; here another
// one is), a box opens centred over the program's main window and is wide
// enough for its title.
void TestMessageBox::opensOverItsOwner()
{
    QFETCH(QString, text);
    QFETCH(int, code);
    QFETCH(QString, title);
    QWidget owner;
    // The owner covers x from 60 to 595 and the other window starts at 640. They do not overlap,
    // so a box centred on the wrong one cannot pass.
    owner.setGeometry(60, 100, 536, 301);
    owner.show();
    QWidget other;
    other.setGeometry(640, 400, 200, 100);
    other.show();
    other.activateWindow();
    // The other window must really be active before the box opens, or the test would not show that
    // the owner wins over it.
    QVERIFY(QTest::qWaitForWindowActive(&other));
    setBoxOwner(&owner);

    QWidget* parent = nullptr;
    QRect place;
    QString shownTitle;
    whenBoxShows(
        [&](QMessageBox* box) {
            parent = box->parentWidget();
            // Read while the box is still up, as the key press that follows closes it.
            place = box->geometry();
            shownTitle = box->windowTitle();
        },
        Qt::Key_Return);
    QtMessageBoxes real;
    real.show(text, code, title);
    // The owner is a local widget, so the shared pointer is cleared before it goes out of scope.
    setBoxOwner(nullptr);

    QCOMPARE(parent, &owner);
    QVERIFY(owner.geometry().contains(place.center()));
    QVERIFY(place.width() >= FrameTitleWidth(shownTitle));
    // The title width must be more than the bare text, leaving room for the rest of the title bar;
    // otherwise the check above would prove little.
    QVERIFY(FrameTitleWidth(shownTitle) >
            QFontMetrics(QApplication::font()).horizontalAdvance(shownTitle));
}

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
