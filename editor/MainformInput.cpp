// Mouse and keys: the window watches presses and keys before its controls
// do, so that the date check runs before the focus moves, Enter presses the
// right button and the access keys work as clicks.

#include "Mainform.h"

#include "FieldBox.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>

namespace natdesk {

namespace {

// The widget that a mouse press on `receiver` gives the focus to, as the
// toolkit chooses it: the first enabled widget upward that takes the focus by
// click, through its focus proxy.
QWidget* ClickFocusTarget(QWidget* receiver)
{
    for (QWidget* w = receiver; w; w = w->parentWidget()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
            while (w->focusProxy())
                w = w->focusProxy();
            return w;
        }
        if (w->isWindow())
            break;
    }
    return nullptr;
}

} // namespace

void Mainform::watchInput()
{
    // Installed after the controls' own filters, so the window sees every
    // key and press first (a filter installed last runs first).
    installEventFilter(this);
    // Mouse presses are watched where the window system delivers them too.
    create();
    windowHandle()->installEventFilter(this);
    const QList<QWidget*> children = findChildren<QWidget*>();
    for (QWidget* w : children)
        w->installEventFilter(this);
}

void Mainform::Label10MouseDown(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        ShowPreviousRecord();
    else if (button == Qt::RightButton)
        ShowNextRecord();
}

bool Mainform::eventFilter(QObject* watched, QEvent* event)
{
    if (desktop::ProgramHasEnded())
        return false;
    if (watched == windowHandle()) {
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick)
            return windowMousePressed(static_cast<QMouseEvent*>(event));
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !widget->isEnabled())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (widget == m_label10) {
            Label10MouseDown(static_cast<QMouseEvent*>(event)->button());
            return true;
        }
        return false;
    case QEvent::KeyPress: {
        QWidget* focus = focusWidget();
        if (widget != (focus ? focus : this))
            return false; // the same key passed on to a parent
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return enterPressed(key);
        // The access keys "<" and ">" are typed with Shift on many keyboards;
        // where the toolkit does not match Alt+Shift+< to Alt+<, the key
        // comes here instead.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if ((mods == Qt::AltModifier || mods == (Qt::AltModifier | Qt::ShiftModifier)) &&
            (key->key() == Qt::Key_Less || key->key() == Qt::Key_Greater)) {
            QPushButton* button = key->key() == Qt::Key_Less ? m_previousButton : m_nextButton;
            return button->isEnabled() && buttonShortcut(button);
        }
        return false;
    }
    case QEvent::Shortcut: {
        if (static_cast<QShortcutEvent*>(event)->isAmbiguous())
            return false;
        if (auto* button = qobject_cast<QPushButton*>(widget))
            return buttonShortcut(button);
        if (auto* label = qobject_cast<QLabel*>(widget))
            return label->buddy() && !mayLeaveFocusedBox(label->buddy());
        return false;
    }
    default: return false;
    }
}

bool Mainform::windowMousePressed(QMouseEvent* event)
{
    // Seen as the window system delivers the press, before the toolkit moves
    // the focus for it. When the press would take the focus from a box, the
    // date check runs now. When it reports a fault the press is over: the
    // focus stays in the faulty box, and the box's modal loop has taken the
    // press's release, so a left press on a push button runs the button's
    // operation right here, after the check's box, and nothing is left down.
    if (!isEnabled() || (QGuiApplication::mouseButtons() & ~event->button()) != Qt::NoButton)
        return false;
    QWidget* receiver = childAt(event->position().toPoint());
    QWidget* target = ClickFocusTarget(receiver ? receiver : this);
    if (!target || target == focusWidget() || mayLeaveFocusedBox(target))
        return false;
    auto* button = qobject_cast<QPushButton*>(target);
    if (button && event->button() == Qt::LeftButton && !desktop::ProgramHasEnded())
        button->click();
    return true;
}

bool Mainform::buttonShortcut(QPushButton* button)
{
    // As a click: the focus moves to the button, then it is pressed.
    if (mayLeaveFocusedBox(button))
        button->setFocus(Qt::ShortcutFocusReason);
    if (!desktop::ProgramHasEnded())
        button->click();
    return true;
}

bool Mainform::enterPressed(QKeyEvent* event)
{
    QWidget* focus = focusWidget();
    if (focus == m_businessBox &&
        ((event->modifiers() & Qt::ControlModifier) || !m_nextIsDefault)) {
        m_businessBox->typeLineBreak();
        return true;
    }
    if (auto* button = qobject_cast<QPushButton*>(focus)) {
        button->click();
        return true;
    }
    if (m_nextIsDefault && m_nextButton->isEnabled()) {
        m_nextButton->click();
        return true;
    }
    return false;
}

} // namespace natdesk
