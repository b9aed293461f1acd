/*
 * Gives tests a private X display with a window manager, and looks at and drives programs on it
 * through command-line tools. start() has to succeed first: it runs Xvfb, learns the display's
 * number, then runs openbox and waits until it has announced itself. The other calls build on
 * run(), which starts one tool in environment() and blocks until it ends. Most of them read the
 * tool's printed text without asking whether it succeeded, so a window that is gone shows up as
 * zeros, false or an empty result.
 */
#include "X11Session.h"

#include "ProgramRunner.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

namespace {

// Generous: under load a server, a window manager or one tool run can take
// many seconds, and nothing here waits longer than what it waits for needs.
constexpr int kStartMs = 60000;
constexpr int kToolMs = 60000;

QString windowArg(quint64 window)
{
    return QString::number(window);
}

// A title as a POSIX extended regular expression that matches it alone.
QString exactTitle(const QString& title)
{
    // The anchors keep "Save" from also finding "Save as", and the characters with a meaning in
    // the expression get a backslash: "a.b (1)" becomes "^a\.b \(1\)$".
    QString out = QStringLiteral("^");
    for (QChar c : title) {
        if (QStringLiteral(".[]()*+?{}|^$\\").contains(c))
            out += u'\\';
        out += c;
    }
    return out + u'$';
}

void stop(std::unique_ptr<QProcess>& process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    // Asks politely first and kills after three seconds, so a process that hangs holds up the
    // test's end by about six seconds at most.
    process->terminate();
    if (!process->waitForFinished(3000)) {
        process->kill();
        process->waitForFinished(3000);
    }
}

} // namespace

// Looks along the test process's own PATH. An empty list means that the tools used below were all
// found.
QStringList X11Session::missingPrograms()
{
    QStringList missing;
    for (const char* name : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty())
            missing.append(QString::fromLatin1(name));
    }
    return missing;
}

X11Session::X11Session() = default;

X11Session::~X11Session()
{
    // The window manager is a client of the server, so it goes first; the other way round it would
    // lose its display while still running.
    stop(m_windowManager);
    stop(m_server);
}

bool X11Session::start(QString& error)
{
    // The server picks a free display itself and writes its number.
    m_server = std::make_unique<QProcess>();
    // The display's number is read from standard output, so the server's messages must stay out of
    // it; they are kept for the error text.
    m_server->setProcessChannelMode(QProcess::SeparateChannels);
    m_server->start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                     QStringLiteral("0"), QStringLiteral("1024x768x24"),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray number;
    // One deadline covers both waits: the window manager gets what the server has left of it.
    const QDeadlineTimer deadline(kStartMs);
    // The number may come in pieces, and just the newline tells that it is whole: "9" followed by
    // "9\n" is display 99, not 9.
    while (!number.endsWith('\n') && !deadline.hasExpired()) {
        // 200 ms without output is no failure while the server lives; the loop gives up early once
        // the process is gone.
        if (!m_server->waitForReadyRead(200) && m_server->state() == QProcess::NotRunning)
            break;
        number += m_server->readAllStandardOutput();
    }
    if (!number.endsWith('\n')) {
        error = QStringLiteral("Xvfb did not start: ") +
                QString::fromLocal8Bit(m_server->readAllStandardError());
        return false;
    }
    // From here on environment() names a usable display, which the window manager and the tools
    // need.
    m_display = u':' + QString::fromLatin1(number.trimmed());

    // The window manager with its own default settings, whatever the home holds.
    m_windowManager = std::make_unique<QProcess>();
    QProcessEnvironment env = environment();
    // Replaces the home's .config with the home folder itself, so settings kept in the usual place
    // are not found.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path());
    m_windowManager->setProcessEnvironment(env);
    m_windowManager->setProcessChannelMode(QProcess::MergedChannels);
    m_windowManager->start(QStringLiteral("openbox"), {});
    while (!deadline.hasExpired()) {
        if (m_windowManager->state() == QProcess::NotRunning)
            break;
        bool ok = false;
        const QByteArray check =
            run(QStringLiteral("xprop"),
                {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}, &ok);
        // The tool can succeed without finding the property, so its text is checked as well: a
        // window id there means that a window manager has taken charge. A running process alone
        // would be too early, as windows opened then might not be managed yet.
        if (ok && check.contains("window id"))
            return true;
        QThread::msleep(50);
    }
    error = QStringLiteral("openbox did not start: ") +
            QString::fromLocal8Bit(m_windowManager->readAll());
    return false;
}

QProcessEnvironment X11Session::environment() const
{
    // The surroundings of every program a test runs (the session's folder
    // its home), on this display.
    QProcessEnvironment env = ProgramRunner(QString()).home(m_home.path()).environment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    // Qt programs are held to X11 here, and without WAYLAND_DISPLAY others do not turn to the
    // desktop the test was started from.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

QByteArray X11Session::run(const QString& program, const QStringList& arguments, bool* ok) const
{
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(program, arguments);
    // A tool giving input is never cut short: half a key sequence would be
    // worse than a slow one.
    const bool finished = p.waitForFinished(kToolMs);
    // `finished` is also false when the program could not be started. The output is returned in
    // either case, so a caller that needs to tell failure from silence has to pass `ok`.
    if (ok)
        *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return p.readAllStandardOutput();
}

QList<quint64> X11Session::windows(qint64 pid, const QString& title) const
{
    // --all asks for windows that fit both the process and the title; without it xdotool accepts a
    // match of either.
    const QByteArray out = run(QStringLiteral("xdotool"),
                               {QStringLiteral("search"), QStringLiteral("--all"),
                                QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                QString::number(pid), QStringLiteral("--name"), exactTitle(title)});
    QList<quint64> ids;
    for (const QByteArray& line : out.split('\n')) {
        bool isNumber = false;
        const quint64 id = line.trimmed().toULongLong(&isNumber);
        // The output ends in a newline, so the last piece is empty and is dropped here as no
        // number. With no window found the list is empty.
        if (isNumber)
            ids.append(id);
    }
    return ids;
}

QRect X11Session::clientRect(quint64 window) const
{
    const QString info = QString::fromLocal8Bit(
        run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), windowArg(window)}));
    const auto field = [&](const char* name) {
        const QRegularExpression re(QString::fromLatin1(name) + QStringLiteral(":\\s*(-?\\d+)"));
        // A missing label captures nothing and counts as 0, so an unknown window gives a rectangle
        // of no size. The sign is allowed because a window may reach past the left or upper edge.
        return re.match(info).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                 field("Height"));
}

QRect X11Session::frameRect(quint64 window) const
{
    const QString extents = QString::fromLocal8Bit(
        run(QStringLiteral("xprop"),
            {QStringLiteral("-id"), windowArg(window), QStringLiteral("_NET_FRAME_EXTENTS")}));
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    const QRegularExpression re(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)"));
    const QRegularExpressionMatch m = re.match(extents);
    const QRect client = clientRect(window);
    // A window without announced extents is taken to have no frame.
    if (!m.hasMatch())
        return client;
    // The property's order is left, right, top, bottom, but adjusted() wants left, top, right,
    // bottom, hence captures 1, 3, 2, 4. With extents 1, 1, 20, 5 a 200x50 client at (100, 100)
    // gives a 202x75 frame at (99, 80).
    return client.adjusted(-m.captured(1).toInt(), -m.captured(3).toInt(), m.captured(2).toInt(),
                           m.captured(4).toInt());
}

quint64 X11Session::activeWindow() const
{
    // No active window leaves no number to read, and the result is 0.
    return run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")})
        .trimmed()
        .toULongLong();
}

bool X11Session::isViewable(quint64 window) const
{
    // The other map states, IsUnMapped and IsUnviewable, do not contain this word.
    return run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), windowArg(window)})
        .contains("IsViewable");
}

QByteArray X11Session::property(quint64 window, const QString& name) const
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-id"), windowArg(window), name});
}

void X11Session::keys(const QStringList& keys) const
{
    // One run presses the keys in list order, and they go to whichever window has the focus. A
    // combination such as ctrl+s is one entry.
    run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys);
}

void X11Session::typeText(const QString& text) const
{
    run(QStringLiteral("xdotool"), {QStringLiteral("type"), text});
}

void X11Session::click(const QPoint& screenPoint) const
{
    // The point is in screen coordinates, as clientRect() gives them, and the click lands on
    // whatever window is on top there.
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(screenPoint.x()),
         QString::number(screenPoint.y()), QStringLiteral("click"), QStringLiteral("1")});
}

void X11Session::doubleClick(const QPoint& screenPoint) const
{
    // Both clicks come from one run, 80 ms apart; two runs would add the time of starting a tool
    // and might be taken for two single clicks.
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(screenPoint.x()),
         QString::number(screenPoint.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
         QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"),
         QStringLiteral("1")});
}

void X11Session::minimize(quint64 window) const
{
    run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), windowArg(window)});
}

void X11Session::activate(quint64 window) const
{
    // This is a request to the window manager and does not wait for it to be carried out, so a
    // test should poll activeWindow() before it sends keys.
    run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), windowArg(window)});
}

QImage X11Session::grab(const QRect& r) const
{
    // Width, height, then the offset: a 300x200 rectangle at (10, 20) becomes 300x200+10+20.
    const QString crop =
        QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
    // The picture is cut from the whole screen, so anything that covers the rectangle is in it
    // too. It comes back through standard output with no file in between, and unreadable data
    // gives a null image.
    const QByteArray png =
        run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                       QStringLiteral("-crop"), crop, QStringLiteral("png:-")});
    return QImage::fromData(png, "PNG");
}
