#include "SecondaryWindow.h"

#include "ProgramEnd.h"
#include "ProgramIcon.h"

#include <QEvent>
#include <QPushButton>
#include <QWindow>

namespace desktop {

SecondaryWindow::SecondaryWindow(QWidget* mainWindow, std::function<QWidget*()> create,
                                 QString okButtonName)
    : QObject(mainWindow), m_main(mainWindow), m_create(std::move(create)),
      m_okButtonName(std::move(okButtonName))
{
    m_main->installEventFilter(this);
}

SecondaryWindow::~SecondaryWindow()
{
    if (QWidget* w = m_window) {
        w->removeEventFilter(this);
        w->disconnect(this);
        delete w;
    }
}

SecondaryWindow::State SecondaryWindow::state() const
{
    const QWidget* w = m_window;
    if (!w)
        return State::Absent;
    return w->isVisible() ? State::Shown : State::Hidden;
}

void SecondaryWindow::open()
{
    if (ProgramHasEnded())
        return;
    QWidget* w = m_window;
    if (!w) {
        w = m_create();
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setWindowIcon(ProgramIcon());
        if (auto* ok = w->findChild<QPushButton*>(m_okButtonName))
            connect(ok, &QPushButton::clicked, this, &SecondaryWindow::hideByOk);
        w->installEventFilter(this);
        // Destroyed in any other way, it must not leave the main window disabled.
        connect(w, &QObject::destroyed, this, &SecondaryWindow::enableMain);
        // The native windows must exist for the transient tie.
        m_main->winId();
        w->winId();
        if (QWindow* handle = w->windowHandle())
            handle->setTransientParent(m_main->windowHandle());
        m_window = w;
    }
    if (m_main->isEnabled())
        m_mainFocus = m_main->focusWidget();
    w->show();
    w->raise();
    w->activateWindow();
    m_main->setEnabled(false);
}

void SecondaryWindow::hideByOk()
{
    QWidget* w = m_window;
    if (!w || !w->isVisible())
        return;
    w->hide();
    m_main->show();
    m_main->raise();
    m_main->activateWindow();
    enableMain();
}

bool SecondaryWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The window manager activates the disabled main window when it is
    // clicked or restored; the focus belongs to this window then. Queued, so
    // that the activation in progress is over first.
    if (watched == m_main && event->type() == QEvent::WindowActivate) {
        if (state() == State::Shown)
            QMetaObject::invokeMethod(this, &SecondaryWindow::bringToFront, Qt::QueuedConnection);
        return false;
    }
    // The user's close command (close box, system menu, Alt+F4): the window
    // is destroyed (WA_DeleteOnClose) and the main window is enabled at once,
    // not only when the deferred delete comes.
    if (watched == m_window && event->type() == QEvent::Close) {
        watched->removeEventFilter(this);
        // Its deferred deletion must not enable the main window again later,
        // when a new window may be shown.
        disconnect(watched, &QObject::destroyed, this, &SecondaryWindow::enableMain);
        m_window.clear();
        enableMain();
    }
    return QObject::eventFilter(watched, event);
}

void SecondaryWindow::bringToFront()
{
    QWidget* w = m_window;
    if (!w || state() != State::Shown || ProgramHasEnded())
        return;
    if (w->isMinimized())
        w->showNormal();
    w->raise();
    w->activateWindow();
}

void SecondaryWindow::enableMain()
{
    m_main->setEnabled(true);
    QWidget* focus = m_mainFocus;
    if (focus && focus->window() == m_main && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
}

} // namespace desktop
