#include "SecondaryWindow.h"

#include "ProgramEnd.h"
#include "ProgramIcon.h"

#include <QPushButton>
#include <QWindow>

namespace desktop {

SecondaryWindow::SecondaryWindow(QWidget* mainWindow, std::function<QWidget*()> create,
                                 QString okButtonName)
    : QObject(mainWindow), m_main(mainWindow), m_create(std::move(create)),
      m_okButtonName(std::move(okButtonName))
{
}

SecondaryWindow::~SecondaryWindow()
{
    delete m_window.data();
}

SecondaryWindow::State SecondaryWindow::state() const
{
    if (!m_window)
        return State::Absent;
    return m_window->isVisible() ? State::Shown : State::Hidden;
}

void SecondaryWindow::open()
{
    if (ProgramHasEnded())
        return;
    if (!m_window) {
        QWidget* w = m_create();
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setWindowIcon(ProgramIcon());
        if (auto* ok = w->findChild<QPushButton*>(m_okButtonName))
            connect(ok, &QPushButton::clicked, this, &SecondaryWindow::hideByOk);
        connect(w, &QObject::destroyed, m_main, [main = m_main] { main->setEnabled(true); });
        w->winId(); // create the native window so it can be made a transient
        if (QWindow* handle = w->windowHandle())
            handle->setTransientParent(m_main->windowHandle());
        m_window = w;
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    m_main->setEnabled(false);
}

void SecondaryWindow::hideByOk()
{
    if (!m_window)
        return;
    m_window->hide();
    m_main->show();
    m_main->raise();
    m_main->activateWindow();
    m_main->setEnabled(true);
}

} // namespace desktop
