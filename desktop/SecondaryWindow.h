#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace desktop {

// A secondary window (About, Help) of a main window, in one of three states:
//   Absent  - not created yet, or destroyed by the user's close command;
//   Shown   - shown without modality while the main window is disabled;
//   Hidden  - after its OK button; the next opening shows the same window
//             where the user left it.
// The main window is disabled exactly while the window is Shown.
//
// The window is a top-level of its own, tied to the main window only as a
// transient: so it has no task-bar entry, and it stays usable while the main
// window is disabled (a child window would be disabled with its parent).
// Disabling the main window takes the focus from its focus widget; enabling
// it again gives the focus back to that widget. While the window is Shown,
// activating the main window (a click on it, or its restoring) brings this
// window to the front with the focus instead, as an owned window does.
class SecondaryWindow : public QObject
{
    Q_OBJECT
public:
    enum class State { Absent, Shown, Hidden };
    // `create` builds the window at its design place, not shown; its push
    // button named `okButtonName` hides it. The controller owns the window.
    SecondaryWindow(QWidget* mainWindow, std::function<QWidget*()> create, QString okButtonName);
    ~SecondaryWindow() override;

    State state() const;
    QWidget* window() const { return m_window; }

    // Shows the window (created anew when Absent) and disables the main window.
    void open();
    // What OK does: hides the window, brings the main window to the front and
    // enables it.
    void hideByOk();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enableMain();
    void bringToFront();

    QWidget* m_main;
    std::function<QWidget*()> m_create;
    QString m_okButtonName;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_mainFocus;
};

} // namespace desktop
