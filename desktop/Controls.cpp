/*
 * Builds labels and push buttons from fixed design values and adds sizing and key handling that Qt
 * does not give them. The sizing state lives in dynamic properties on the widgets: a label says
 * whether it fits its text, its window whether fitting is on hold. Text changes made during a hold
 * mark the label, and ending the hold fits the marked ones.
 */
#include "Controls.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace desktop {
namespace {

constexpr const char* kAutoSize = "kbAutoSize";
constexpr const char* kHoldSizing = "kbHoldLabelSizing";
constexpr const char* kSizePending = "kbSizePending";

// Enter presses the button that has the focus. Qt does this only for
// auto-default buttons, and an auto-default button may become the window's
// default button, which no button here is.
class EnterPresses final : public QObject
{
public:
    // The button is the filter's parent and deletes it along with itself.
    explicit EnterPresses(QPushButton* button) : QObject(button) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter on the number pad arrives with KeypadModifier set, which must not count as a held
        // modifier.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (!enter || mods != Qt::NoModifier)
            return false;
        // The cast relies on PressOnEnter, which installs the filter on push buttons only.
        auto* button = static_cast<QPushButton*>(watched);
        if (!button->isEnabled())
            return false;
        button->click();
        return true;
    }
};

} // namespace

QLabel* DesignLabel(QWidget* parent, const LabelDesign& design)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(design.name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(design.font);
    if (design.colour) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, *design.colour);
        label->setPalette(palette);
    }
    // A label that fits its text must not wrap, or adjustSize would choose a width of its own and
    // break the lines. The property has to be set before SetLabelText reads it.
    const bool autoSize = design.sizing == LabelSizing::AutoSize;
    label->setProperty(kAutoSize, autoSize);
    label->setWordWrap(!autoSize);
    label->setAlignment(design.alignment | Qt::AlignTop);
    label->setGeometry(design.rect);
    if (!design.text.isEmpty())
        SetLabelText(label, design.text);
    return label;
}

void SetLabelText(QLabel* label, const QString& text)
{
    label->setText(text);
    if (!label->property(kAutoSize).toBool())
        return;
    // The hold is looked up on the label's top-level window, so HoldLabelSizing works only when
    // given that window.
    if (label->window()->property(kHoldSizing).toBool())
        label->setProperty(kSizePending, true);
    else
        label->adjustSize();
}

void HoldLabelSizing(QWidget* window, bool hold)
{
    window->setProperty(kHoldSizing, hold);
    if (hold)
        return;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->property(kSizePending).toBool()) {
            // An invalid QVariant removes the property. However often the text changed, the label
            // is fitted once.
            label->setProperty(kSizePending, QVariant());
            label->adjustSize();
        }
    }
}

void PressOnEnter(QPushButton* button)
{
    button->installEventFilter(new EnterPresses(button));
}

QPushButton* DesignButton(QWidget* parent, const char* name, const QString& caption,
                          const QRect& rect, const QFont& font, TabStop tabStop)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // In a dialog Qt makes push buttons auto-default unless told otherwise.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFont(font);
    button->setGeometry(rect);
    switch (tabStop) {
    case TabStop::Yes: button->setFocusPolicy(Qt::StrongFocus); break;
    case TabStop::ClickOnly: button->setFocusPolicy(Qt::ClickFocus); break;
    case TabStop::No: button->setFocusPolicy(Qt::NoFocus); break;
    }
    PressOnEnter(button);
    return button;
}

} // namespace desktop
