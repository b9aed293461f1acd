#pragma once

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// An X server of its own (Xvfb, on a display it picks itself) with a window
// manager (openbox), and the command-line tools that look at its windows and
// give it real input (xdotool, xwininfo, xprop, import).
class X11Session
{
public:
    // The programs the session needs that are not installed; empty when all are.
    static QStringList missingPrograms();

    X11Session();
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    // Starts the server and the window manager; false with `error` set when
    // either does not come up in time.
    bool start(QString& error);

    // The environment of a program that shows its windows on this display.
    QProcessEnvironment environment() const;

    // Runs a tool on the display and gives its standard output; `ok` tells
    // whether it ended with status 0.
    QByteArray run(const QString& program, const QStringList& arguments, bool* ok = nullptr) const;

    // ---- Windows: X window ids of top-level client windows.

    // Visible windows of process `pid` whose title is exactly `title`.
    QList<quint64> windows(qint64 pid, const QString& title) const;
    // The client area on the screen, and the frame that the window manager
    // put around it.
    QRect clientRect(quint64 window) const;
    QRect frameRect(quint64 window) const;
    quint64 activeWindow() const;
    bool isViewable(quint64 window) const;
    // A window property as xprop prints it ("NAME(TYPE) = ...").
    QByteArray property(quint64 window, const QString& name) const;

    // ---- Input.
    void keys(const QStringList& keys) const;
    void typeText(const QString& text) const;
    void click(const QPoint& screenPoint) const;
    void doubleClick(const QPoint& screenPoint) const;
    void minimize(quint64 window) const;
    void activate(quint64 window) const;

    // A region of the screen as it is shown now.
    QImage grab(const QRect& screenRect) const;

private:
    QTemporaryDir m_home;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_windowManager;
    QString m_display;
};
