// Natdesk and Natwatch on a real X server with a window manager, driven by
// real keys and mouse clicks: where the boxes open, whether their titles and
// the position label read whole, and the secondary windows' hold on the input.

#include "BirthdayRecord.h"
#include "Fonts.h"
#include "X11Session.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {

// How long the test waits for what it looks for, polling: a window, a state,
// a picture. Generous, since a loaded machine can take many seconds to start
// a program; a check that passes returns as soon as it sees its result.
constexpr int kWaitMs = 60000;

// The design places of the controls the test aims at, in pixels of the client
// area (15 twips a pixel).
const QPoint kFirstNameBox(50, 85);
const QRect kPositionLabel(425, 75, 111, 25); // to the window's right edge
const QPoint kScannerAboutButton(168, 288);
const QPoint kDayBoxEnd(50, 184);         // near the right end of FieldBoxes(2)
const QRect kNameLabelRow(0, 105, 0, 16); // NameLabel's line, across the window
constexpr int kNameLabelLeft = 35;

// The window manager's title font: openbox draws titles in "sans" 8 point
// bold unless told otherwise, and the session gives it no settings of its own.
QFont FrameTitleFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(8);
    font.setBold(true);
    return font;
}

// The smallest rectangle holding every dark pixel of `image`.
QRect InkBounds(const QImage& image)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// The client size a window has at its design, in pixels.
QSize DesignSize(int widthTwips, int heightTwips)
{
    return QSize((widthTwips * 2 + 15) / 30, (heightTwips * 2 + 15) / 30);
}

QByteArray Record(const QString& first, const QString& last, int day, int month)
{
    BirthdayRecord r;
    r.FirstName = first;
    r.LastName = last;
    r.Day = day;
    r.Month = month;
    r.Year = 1980;
    return r.encode();
}

QByteArray Records(int count, const QDate& birthday = QDate(1980, 4, 3))
{
    BirthdayRecord r;
    r.FirstName = QStringLiteral("Ann");
    r.LastName = QStringLiteral("Lee");
    r.Day = birthday.day();
    r.Month = birthday.month();
    r.Year = birthday.year();
    r.HomePhone = QStringLiteral("111");
    r.BusinessPhone = QStringLiteral("222");
    r.Email = QStringLiteral("ann@example.org");
    return r.encode().repeated(count);
}

} // namespace

class TestX11Desktop : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void boxesOpenOverTheirWindow_data();
    void boxesOpenOverTheirWindow();
    void positionLabelReadsWhole_data();
    void positionLabelReadsWhole();
    void secondaryWindowHoldsTheInput_data();
    void secondaryWindowHoldsTheInput();
    void scannerAboutComesBackWithTheFocus();
    void hardLinkedPairMeetsOneHold();
    void writtenInPlaceUnderTypedEntry_data();
    void writtenInPlaceUnderTypedEntry();
    void clickIntoBoxThenTyping();
    void maximizeRefused_data();
    void maximizeRefused();
    void leapDayReminder_data();
    void leapDayReminder();
    void longNameWindow();

private:
    // A copy of both programs beside a data file of `data`.
    void prepareFolder(const QByteArray& data);
    void copyPrograms(const QString& folder);
    // From `folder`, the test's folder when empty. `today` valid: the
    // program's clock starts at noon (UTC) of that day.
    QProcess* startProgram(const char* name, const QString& folder = {}, const QDate& today = {});
    QByteArray dataFile() const;
    quint64 waitForWindow(const QProcess* program, const QString& title,
                          const QList<quint64>& except = {});
    // Natdesk's main window, told from its boxes of the same title by its size.
    quint64 waitForEditorWindow(const QProcess* program);
    // Waits until `window` is active and stays so for a moment: the window
    // manager's own activation of a clicked window must have come and gone.
    bool staysActive(quint64 window);
    void verifyBoxOver(quint64 box, const QString& title, quint64 window);
    void verifyPositionLabel(quint64 window, const QString& text);
    QPoint closeButton(quint64 window) const;
    QPoint clientPoint(quint64 window, const QPoint& p) const;

    std::unique_ptr<X11Session> m_session;
    std::unique_ptr<QTemporaryDir> m_folder;
    QList<QProcess*> m_programs;
};

void TestX11Desktop::initTestCase()
{
    const QStringList missing = X11Session::missingPrograms();
    if (!missing.isEmpty())
        QSKIP(qPrintable(QStringLiteral("the X11 check needs %1, not installed")
                             .arg(missing.join(QStringLiteral(", ")))));
    desktop::InstallFontSubstitutes();
    m_session = std::make_unique<X11Session>();
    QString error;
    QVERIFY2(m_session->start(error), qPrintable(error));
}

void TestX11Desktop::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestX11Desktop::cleanup()
{
    for (QProcess* p : std::as_const(m_programs)) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
        delete p;
    }
    m_programs.clear();
    m_folder.reset();
}

void TestX11Desktop::copyPrograms(const QString& folder)
{
    for (const char* program : {KB_NATDESK, KB_NATWATCH}) {
        const QString from = QString::fromLocal8Bit(program);
        QVERIFY(QFile::copy(from, QDir(folder).filePath(QFileInfo(from).fileName())));
    }
}

void TestX11Desktop::prepareFolder(const QByteArray& data)
{
    copyPrograms(m_folder->path());
    QFile file(m_folder->filePath(QStringLiteral("Birthday.bdy")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), data.size());
}

QProcess* TestX11Desktop::startProgram(const char* name, const QString& folder, const QDate& today)
{
    auto* p = new QProcess;
    m_programs.append(p);
    QProcessEnvironment env = m_session->environment();
    if (today.isValid()) {
        const QDateTime noon(today, QTime(12, 0), Qt::UTC);
        env.insert(QStringLiteral("KB_FIXED_TIME"), QString::number(noon.toSecsSinceEpoch()));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KB_FIXED_DATE));
        // A sanitized program then finds its runtime second in line.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), (asan.isEmpty() ? QString() : asan + u':') +
                                                       QStringLiteral("verify_asan_link_order=0"));
    }
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->setWorkingDirectory(QDir::tempPath());
    p->start(QDir(folder.isEmpty() ? m_folder->path() : folder).filePath(QString::fromLatin1(name)),
             {});
    if (!p->waitForStarted(kWaitMs))
        qWarning("%s did not start", name);
    return p;
}

QByteArray TestX11Desktop::dataFile() const
{
    QFile file(m_folder->filePath(QStringLiteral("Birthday.bdy")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

quint64 TestX11Desktop::waitForWindow(const QProcess* program, const QString& title,
                                      const QList<quint64>& except)
{
    quint64 found = 0;
    (void)QTest::qWaitFor(
        [&] {
            for (quint64 id : m_session->windows(program->processId(), title)) {
                if (!except.contains(id) && m_session->isViewable(id))
                    found = id;
            }
            return found != 0 || program->state() == QProcess::NotRunning;
        },
        kWaitMs);
    if (!found)
        qWarning("no window \"%s\" of process %lld (%s) within %d ms", qPrintable(title),
                 program->processId(),
                 program->state() == QProcess::NotRunning ? "ended" : "running", kWaitMs);
    return found;
}

quint64 TestX11Desktop::waitForEditorWindow(const QProcess* program)
{
    quint64 found = 0;
    (void)QTest::qWaitFor(
        [&] {
            for (quint64 id :
                 m_session->windows(program->processId(), QStringLiteral("Korvane Birthdays"))) {
                if (m_session->isViewable(id) &&
                    m_session->clientRect(id).size() == DesignSize(8040, 4515))
                    found = id;
            }
            return found != 0 || program->state() == QProcess::NotRunning;
        },
        kWaitMs);
    if (!found)
        qWarning("no editor window of process %lld within %d ms", program->processId(), kWaitMs);
    return found;
}

bool TestX11Desktop::staysActive(quint64 window)
{
    int seen = 0;
    (void)QTest::qWaitFor(
        [&] {
            seen = m_session->activeWindow() == window ? seen + 1 : 0;
            if (seen < 6)
                QTest::qWait(50);
            return seen >= 6;
        },
        kWaitMs);
    return seen >= 6;
}

QPoint TestX11Desktop::clientPoint(quint64 window, const QPoint& p) const
{
    return m_session->clientRect(window).topLeft() + p;
}

QPoint TestX11Desktop::closeButton(quint64 window) const
{
    // The close button ends the title bar on the right, about as wide as the
    // bar is high.
    const QRect frame = m_session->frameRect(window);
    const int bar = m_session->clientRect(window).top() - frame.top();
    return QPoint(frame.right() - bar / 2, frame.top() + bar / 2);
}

void TestX11Desktop::verifyBoxOver(quint64 box, const QString& title, quint64 window)
{
    QVERIFY2(box, qPrintable(title));
    const QRect boxFrame = m_session->frameRect(box);
    const QRect windowFrame = m_session->frameRect(window);
    QVERIFY2(windowFrame.contains(boxFrame),
             qPrintable(QStringLiteral("\"%1\" at %2,%3 %4x%5 is not over its window at %6,%7")
                            .arg(title)
                            .arg(boxFrame.x())
                            .arg(boxFrame.y())
                            .arg(boxFrame.width())
                            .arg(boxFrame.height())
                            .arg(windowFrame.x())
                            .arg(windowFrame.y())));

    // The frame's title bar holds the icon, the title and three buttons, each
    // button and the icon about as wide as the bar is high.
    const int bar = m_session->clientRect(box).top() - boxFrame.top();
    const int needed = QFontMetrics(FrameTitleFont()).horizontalAdvance(title) + 4 * bar + 8;
    QVERIFY2(boxFrame.width() >= needed,
             qPrintable(QStringLiteral("\"%1\" is %2 px wide, its title needs %3")
                            .arg(title)
                            .arg(boxFrame.width())
                            .arg(needed)));
}

void TestX11Desktop::verifyPositionLabel(quint64 window, const QString& text)
{
    QFont font = desktop::DesignFont(QStringLiteral("MS Sans Serif"), 9.75);
    const QFontMetrics metrics(font);
    const int advance = metrics.horizontalAdvance(text.trimmed());
    const QRect area = kPositionLabel.translated(m_session->clientRect(window).topLeft());
    QRect ink;
    // Shown once the window has drawn it.
    (void)QTest::qWaitFor(
        [&] {
            ink = InkBounds(m_session->grab(area));
            return qAbs(ink.width() - advance) <= 4;
        },
        kWaitMs);
    const QString seen = QStringLiteral("\"%1\": ink %2x%3 at %4,%5; the text is %6 px wide")
                             .arg(text)
                             .arg(ink.width())
                             .arg(ink.height())
                             .arg(ink.x())
                             .arg(ink.y())
                             .arg(advance);
    QVERIFY2(!ink.isEmpty(), qPrintable(seen));
    // The whole text, on one line, not cut at the window's edge.
    QVERIFY2(qAbs(ink.width() - advance) <= 4, qPrintable(seen));
    QVERIFY2(ink.height() <= metrics.height(), qPrintable(seen));
    QVERIFY2(ink.right() < area.width() - 1, qPrintable(seen));
}

void TestX11Desktop::boxesOpenOverTheirWindow_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("second");       // a second editor, which finds the file taken
    QTest::addColumn<QStringList>("keys");  // "type:" types the rest, else keys
    QTest::addColumn<QStringList>("boxes"); // title, then the key that answers it
    QTest::newRow("day above 32,767, then the invalid date")
        << 3 << false << QStringList{"Tab Tab", "type:40000", "Tab"}
        << QStringList{"Korvane Birthdays", "Return", "Invalid Date Entry !!", "Return"};
    QTest::newRow("deleting the last entry")
        << 1 << false << QStringList{"alt+d"}
        << QStringList{"Confirm Delete", "alt+y", "Deleting file!", "Escape"};
    // One box says that the file is open elsewhere and that the editor goes
    // on without it.
    QTest::newRow("file held at start-up")
        << 1 << true << QStringList{} << QStringList{"Korvane Birthdays", "Return"};
}

void TestX11Desktop::boxesOpenOverTheirWindow()
{
    QFETCH(int, records);
    QFETCH(bool, second);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, boxes);

    prepareFolder(Records(records));
    QProcess* editor = startProgram("Natdesk");
    quint64 window = waitForWindow(editor, QStringLiteral("Korvane Birthdays"));
    QVERIFY(window);
    if (second) {
        editor = startProgram("Natdesk");
        window = waitForEditorWindow(editor);
        QVERIFY(window);
    } else {
        QVERIFY(staysActive(window));
    }
    for (const QString& step : std::as_const(keys)) {
        if (step.startsWith(QStringLiteral("type:")))
            m_session->typeText(step.mid(5));
        else
            m_session->keys(step.split(u' '));
    }
    for (qsizetype i = 0; i + 1 < boxes.size(); i += 2) {
        const quint64 box = waitForWindow(editor, boxes[i], {window});
        verifyBoxOver(box, boxes[i], window);
        QVERIFY(staysActive(box));
        m_session->keys({boxes[i + 1]});
        QTRY_VERIFY_WITH_TIMEOUT(!m_session->isViewable(box), kWaitMs);
    }
    QVERIFY(editor->state() == QProcess::Running);
    // No box after the last one.
    QVERIFY(staysActive(window));
}

void TestX11Desktop::positionLabelReadsWhole_data()
{
    QTest::addColumn<int>("entries");
    QTest::newRow("100") << 100;
    QTest::newRow("1,234") << 1234;
    QTest::newRow("32,767") << 32767;
}

void TestX11Desktop::positionLabelReadsWhole()
{
    QFETCH(int, entries);
    // New Entry on a file of one entry fewer shows the longest text there is.
    prepareFolder(Records(entries - 1));
    QProcess* editor = startProgram("Natdesk");
    const quint64 window = waitForWindow(editor, QStringLiteral("Korvane Birthdays"));
    QVERIFY(window);
    QVERIFY(staysActive(window));
    m_session->keys({QStringLiteral("alt+n")});
    const QString n = QString::number(entries);
    verifyPositionLabel(window, QStringLiteral(" %1 of  %1").arg(n));
}

void TestX11Desktop::secondaryWindowHoldsTheInput_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("title");
    QTest::newRow("Help") << "alt+h"
                          << "Korvane Birthdays Help ";
    QTest::newRow("About") << "alt+a"
                           << "About Korvane";
}

void TestX11Desktop::secondaryWindowHoldsTheInput()
{
    QFETCH(QString, key);
    QFETCH(QString, title);
    const QString farewell = QStringLiteral("Don't forget the E-mail !");

    prepareFolder(Records(2));
    QProcess* editor = startProgram("Natdesk");
    const quint64 window = waitForWindow(editor, QStringLiteral("Korvane Birthdays"));
    QVERIFY(window);
    QVERIFY(staysActive(window));
    m_session->keys({key});
    const quint64 secondary = waitForWindow(editor, title);
    QVERIFY(secondary);
    QVERIFY(staysActive(secondary));

    // The main window's close button: refused while the window is shown.
    m_session->click(closeButton(window));
    QVERIFY(staysActive(secondary));
    QVERIFY(m_session->windows(editor->processId(), farewell).isEmpty());
    // A click on the disabled main window: the secondary window comes to the
    // front with the focus, so that Enter presses its OK.
    m_session->click(clientPoint(window, kFirstNameBox));
    QVERIFY(staysActive(secondary));
    QVERIFY(m_session->windows(editor->processId(), farewell).isEmpty());
    QVERIFY(editor->state() == QProcess::Running);
    m_session->keys({QStringLiteral("Return")});
    QTRY_VERIFY_WITH_TIMEOUT(!m_session->isViewable(secondary), kWaitMs);
    QVERIFY(staysActive(window));

    // Now the same close button closes the program, after the farewell box.
    m_session->click(closeButton(window));
    const quint64 box = waitForWindow(editor, farewell);
    verifyBoxOver(box, farewell, window);
    QVERIFY(staysActive(box));
    m_session->keys({QStringLiteral("Return")});
    QVERIFY(editor->waitForFinished(kWaitMs));
}

void TestX11Desktop::scannerAboutComesBackWithTheFocus()
{
    prepareFolder(Records(1, QDate::currentDate().addYears(-30)));
    QProcess* scanner = startProgram("Natwatch");
    const quint64 window = waitForWindow(scanner, QStringLiteral("Korvane Birthdays Vigilar"));
    QVERIFY(window);
    QVERIFY(staysActive(window));
    m_session->click(clientPoint(window, kScannerAboutButton));
    const quint64 about = waitForWindow(scanner, QStringLiteral("About Korvane"));
    QVERIFY(about);
    QVERIFY(staysActive(about));

    // The reminder window's close button is refused while About is shown.
    m_session->click(closeButton(window));
    QVERIFY(staysActive(about));
    QVERIFY(scanner->state() == QProcess::Running);
    QVERIFY(m_session->isViewable(window));

    // Minimized and brought back by activating the main window: About comes
    // back to the front with the focus.
    m_session->minimize(about);
    QTRY_VERIFY_WITH_TIMEOUT(!m_session->isViewable(about), kWaitMs);
    m_session->activate(window);
    QTRY_VERIFY_WITH_TIMEOUT(m_session->isViewable(about), kWaitMs);
    QVERIFY(staysActive(about));

    // Enter presses OK; then Enter presses ">>", which passes the last record.
    m_session->keys({QStringLiteral("Return")});
    QTRY_VERIFY_WITH_TIMEOUT(!m_session->isViewable(about), kWaitMs);
    QVERIFY(staysActive(window));
    m_session->keys({QStringLiteral("Return")});
    QVERIFY(scanner->waitForFinished(kWaitMs));
}

void TestX11Desktop::hardLinkedPairMeetsOneHold()
{
    // Two program folders, the data file of the second a hard link of the
    // first's: the second editor is told in one box that the file is open
    // elsewhere and that it goes on without it; the file is not touched.
    const QByteArray data = Records(2);
    prepareFolder(data);
    QTemporaryDir second;
    QVERIFY(second.isValid());
    copyPrograms(second.path());
    const QString dataFile = m_folder->filePath(QStringLiteral("Birthday.bdy"));
    QCOMPARE(
        ::link(qPrintable(dataFile), qPrintable(second.filePath(QStringLiteral("Birthday.bdy")))),
        0);

    QProcess* first = startProgram("Natdesk");
    const quint64 window = waitForWindow(first, QStringLiteral("Korvane Birthdays"));
    QVERIFY(window);
    QVERIFY(staysActive(window));
    QProcess* other = startProgram("Natdesk", second.path());
    const quint64 otherWindow = waitForEditorWindow(other);
    QVERIFY(otherWindow);
    const QString title = QStringLiteral("Korvane Birthdays");
    const quint64 box = waitForWindow(other, title, {otherWindow});
    verifyBoxOver(box, title, otherWindow);
    QVERIFY(staysActive(box));
    m_session->keys({QStringLiteral("Return")});
    QTRY_VERIFY_WITH_TIMEOUT(!m_session->isViewable(box), kWaitMs);
    QVERIFY(staysActive(otherWindow));
    QVERIFY(m_session->windows(other->processId(), QStringLiteral("File Error")).isEmpty());
    QVERIFY(first->state() == QProcess::Running);
    QVERIFY(other->state() == QProcess::Running);
    QFile file(dataFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), data);
}

void TestX11Desktop::writtenInPlaceUnderTypedEntry_data()
{
    // Three entries; the user moves on `moves` times, types a first name, and
    // another program writes the file in place before the next Enter: copies
    // a backup of three other entries over it (as `cp` does), or cuts it to
    // one entry and 50 stray bytes, before the entry on show.
    QTest::addColumn<int>("moves");
    QTest::addColumn<bool>("copied");
    QTest::addColumn<QString>("position"); // after the one box
    QTest::newRow("copied over in place") << 0 << true << " 1 of  4";
    QTest::newRow("cut to an entry and stray bytes") << 2 << false << " 1 of  2";
}

void TestX11Desktop::writtenInPlaceUnderTypedEntry()
{
    QFETCH(int, moves);
    QFETCH(bool, copied);
    QFETCH(QString, position);

    const QByteArray ours = Records(3);
    prepareFolder(ours);
    QProcess* editor = startProgram("Natdesk");
    const quint64 window = waitForWindow(editor, QStringLiteral("Korvane Birthdays"));
    QVERIFY(window);
    QVERIFY(staysActive(window));
    for (int i = 0; i < moves; ++i)
        m_session->keys({QStringLiteral("Return")});
    // Out of the first-name box and back, which selects its text.
    m_session->keys({QStringLiteral("Tab"), QStringLiteral("shift+Tab")});
    m_session->typeText(QStringLiteral("Zed"));
    // The first-name box has it: what the editor would save.
    BirthdayRecord typed = BirthdayRecord::decode(ours.left(RecordLength));
    typed.FirstName = QStringLiteral("Zed");
    const QByteArray theirs =
        copied ? Record(QStringLiteral("Bo"), QStringLiteral("Kim"), 1, 2).repeated(3)
               : ours.left(RecordLength) + QByteArray(50, 'x');
    {
        // In place, as `cp` writes: the same file, emptied and written anew.
        QFile file(m_folder->filePath(QStringLiteral("Birthday.bdy")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(theirs), theirs.size());
    }
    m_session->keys({QStringLiteral("Return")});

    const QString title = QStringLiteral("Korvane Birthdays");
    const quint64 box = waitForWindow(editor, title, {window});
    verifyBoxOver(box, title, window);
    QVERIFY(staysActive(box));
    // What the other program wrote stays; the typed entry follows its whole
    // entries, over the stray bytes.
    const QByteArray expected =
        (copied ? theirs : theirs.left(RecordLength)) + typed.fitted().encode();
    QCOMPARE(dataFile(), expected);
    m_session->keys({QStringLiteral("Return")});
    QTRY_VERIFY_WITH_TIMEOUT(!m_session->isViewable(box), kWaitMs);
    QVERIFY(staysActive(window));
    verifyPositionLabel(window, position);
    QCOMPARE(dataFile(), expected);
}

void TestX11Desktop::clickIntoBoxThenTyping()
{
    // A click at the end of the day box " 14" and typing 15: the whole text
    // was selected, so the day is 15, not " 1415".
    prepareFolder(Record(QStringLiteral("Ann"), QStringLiteral("Lee"), 14, 6));
    QProcess* editor = startProgram("Natdesk");
    const quint64 window = waitForWindow(editor, QStringLiteral("Korvane Birthdays"));
    QVERIFY(window);
    QVERIFY(staysActive(window));
    m_session->click(clientPoint(window, kDayBoxEnd));
    m_session->typeText(QStringLiteral("15"));
    // Enter saves the entry and shows the last-entry box: no date box before.
    m_session->keys({QStringLiteral("Return")});
    const quint64 box = waitForWindow(editor, QStringLiteral("Last Entry !"), {window});
    QVERIFY(box);
    QVERIFY(
        m_session->windows(editor->processId(), QStringLiteral("Invalid Date Entry !!")).isEmpty());
    QCOMPARE(BirthdayRecord::decode(dataFile()).Day, 15.0);
    QVERIFY(staysActive(box));
    m_session->keys({QStringLiteral("Return")});
    QTRY_VERIFY_WITH_TIMEOUT(!m_session->isViewable(box), kWaitMs);
}

void TestX11Desktop::maximizeRefused_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("key"); // opens the window, after the main one
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("size");
    QTest::newRow("Natdesk") << "Natdesk"
                             << ""
                             << "Korvane Birthdays" << DesignSize(8040, 4515);
    QTest::newRow("Help") << "Natdesk"
                          << "alt+h"
                          << "Korvane Birthdays Help " << DesignSize(6690, 3915);
    QTest::newRow("About") << "Natdesk"
                           << "alt+a"
                           << "About Korvane" << DesignSize(5310, 3045);
    QTest::newRow("Natwatch") << "Natwatch"
                              << ""
                              << "Korvane Birthdays Vigilar" << DesignSize(6135, 4620);
}

void TestX11Desktop::maximizeRefused()
{
    // A double click on the title bar maximizes a window under openbox, hints
    // or not; a window of a fixed size keeps it.
    QFETCH(QString, program);
    QFETCH(QString, key);
    QFETCH(QString, title);
    QFETCH(QSize, size);
    const QDate today(2027, 6, 14);
    prepareFolder(Record(QStringLiteral("Ann"), QStringLiteral("Lee"), 14, 6));
    QProcess* p = startProgram(program.toLatin1().constData(), {}, today);
    quint64 window =
        waitForWindow(p, program == "Natdesk" ? QStringLiteral("Korvane Birthdays")
                                              : QStringLiteral("Korvane Birthdays Vigilar"));
    QVERIFY(window);
    QVERIFY(staysActive(window));
    if (!key.isEmpty()) {
        m_session->keys({key});
        window = waitForWindow(p, title);
        QVERIFY(window);
        QVERIFY(staysActive(window));
    }
    QCOMPARE(m_session->clientRect(window).size(), size);
    QVERIFY(!m_session->property(window, QStringLiteral("_NET_WM_ALLOWED_ACTIONS"))
                 .contains("_NET_WM_ACTION_MAXIMIZE"));

    const QRect frame = m_session->frameRect(window);
    const int bar = m_session->clientRect(window).top() - frame.top();
    m_session->doubleClick(QPoint(frame.center().x(), frame.top() + bar / 2));
    // The window manager takes the requests in turn: once it has minimized
    // the window and shown it again, the double click is behind it.
    m_session->minimize(window);
    QTRY_VERIFY_WITH_TIMEOUT(!m_session->isViewable(window), kWaitMs);
    m_session->activate(window);
    QTRY_VERIFY_WITH_TIMEOUT(m_session->isViewable(window), kWaitMs);
    QCOMPARE(m_session->clientRect(window).size(), size);
    QVERIFY(!m_session->property(window, QStringLiteral("_NET_WM_STATE")).contains("MAXIMIZED"));
    QVERIFY(p->state() == QProcess::Running);
}

void TestX11Desktop::leapDayReminder_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("shown");
    QTest::newRow("28 February 2027") << QDate(2027, 2, 28) << true;
    QTest::newRow("28 February 2028, a leap year") << QDate(2028, 2, 28) << false;
    QTest::newRow("29 February 2028") << QDate(2028, 2, 29) << true;
}

void TestX11Desktop::leapDayReminder()
{
    QFETCH(QDate, today);
    QFETCH(bool, shown);
    prepareFolder(Record(QStringLiteral("Leap"), QStringLiteral("Day"), 29, 2) +
                  Record(QStringLiteral("March"), QStringLiteral("First"), 1, 3));
    QProcess* scanner = startProgram("Natwatch", {}, today);
    if (!shown) {
        // No birthday: the program ends by itself, its window never restored.
        QVERIFY(scanner->waitForFinished(kWaitMs));
        QCOMPARE(scanner->exitCode(), 0);
        return;
    }
    const quint64 window = waitForWindow(scanner, QStringLiteral("Korvane Birthdays Vigilar"));
    QVERIFY(window);
    QVERIFY(staysActive(window));
    // ">>" passes 1 March and ends the program.
    m_session->keys({QStringLiteral("Return")});
    QVERIFY(scanner->waitForFinished(kWaitMs));
    QCOMPARE(scanner->exitCode(), 0);
}

void TestX11Desktop::longNameWindow()
{
    // 30 + 30 letters of a name: the window grows to show the line whole.
    const QString first(30, u'W');
    const QString last(30, u'M');
    const QDate today(2027, 6, 14);
    prepareFolder(Record(first, last, 14, 6));
    QProcess* scanner = startProgram("Natwatch", {}, today);
    const quint64 window = waitForWindow(scanner, QStringLiteral("Korvane Birthdays Vigilar"));
    QVERIFY(window);
    QVERIFY(staysActive(window));

    const QString line = QStringLiteral("That means %1 %2's Birthday today !!!").arg(first, last);
    const int advance = QFontMetrics(desktop::DesignFont(QStringLiteral("MS Sans Serif"), 9.75))
                            .horizontalAdvance(line);
    const QRect client = m_session->clientRect(window);
    QVERIFY2(
        qAbs(client.width() - (kNameLabelLeft + advance + kNameLabelLeft)) <= 6,
        qPrintable(
            QStringLiteral("%1 px wide for a line of %2 px").arg(client.width()).arg(advance)));
    const QRect frame = m_session->frameRect(window);
    // The client area on the screen; the frame's border may pass its edge.
    QVERIFY2(client.left() >= 0 && client.right() < 1024,
             qPrintable(QStringLiteral("frame %1..%2, client %3..%4")
                            .arg(frame.left())
                            .arg(frame.right())
                            .arg(client.left())
                            .arg(client.right())));
    QCOMPARE(client.height(), DesignSize(6135, 4620).height());

    QRect row = kNameLabelRow.translated(client.topLeft());
    row.setWidth(client.width());
    QRect ink;
    (void)QTest::qWaitFor(
        [&] {
            ink = InkBounds(m_session->grab(row));
            return qAbs(ink.width() - advance) <= 6;
        },
        kWaitMs);
    const QString seen = QStringLiteral("ink %1 px wide from %2, the line is %3 px")
                             .arg(ink.width())
                             .arg(ink.x())
                             .arg(advance);
    QVERIFY2(qAbs(ink.width() - advance) <= 6, qPrintable(seen));
    QVERIFY2(ink.right() < client.width() - kNameLabelLeft / 2, qPrintable(seen));
    m_session->keys({QStringLiteral("Return")});
    QVERIFY(scanner->waitForFinished(kWaitMs));
}

QTEST_MAIN(TestX11Desktop)
#include "tst_x11desktop.moc"
