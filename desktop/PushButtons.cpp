/*
 * Gives a button an event filter that turns a press of Enter into a click.
 */
#include "PushButtons.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace desktop {
namespace {

class EnterPresses final : public QObject
{
public:
    // The button is the parent, so the filter is deleted with it.
    explicit EnterPresses(QPushButton* button) : QObject(button), m_button(button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_button || event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The numeric pad's Enter carries KeypadModifier, so that is ignored, as is Shift;
        // Ctrl+Enter passes through unhandled.
        const Qt::KeyboardModifiers other =
            key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        if (!enter || other != Qt::NoModifier || !m_button->isEnabled())
            return false;
        // A held key clicks once; its repeats are swallowed.
        if (!key->isAutoRepeat())
            m_button->click();
        return true;
    }

private:
    QPushButton* m_button;
};

} // namespace

void PressOnEnter(QPushButton* button)
{
    button->setDefault(false);
    button->setAutoDefault(false);
    button->installEventFilter(new EnterPresses(button));
}

} // namespace desktop
