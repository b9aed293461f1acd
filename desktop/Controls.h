#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <optional>

class QLabel;
class QPushButton;
class QWidget;

namespace desktop {

enum class LabelSizing {
    AutoSize, // width and height follow the text, on one line without wrapping
    FixedBox, // keeps its box, wraps at word boundaries, cuts off what does not fit
};

struct LabelDesign
{
    const char* name;
    QString text;
    QRect rect; // of the design text, in pixels (see TwipsRect)
    QFont font;
    std::optional<QColor> colour = std::nullopt; // none: the system's window text colour
    LabelSizing sizing = LabelSizing::AutoSize;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// A label at its design place. Its text is plain text always: a record's
// field may hold "<" or "&" and is shown as it is.
QLabel* DesignLabel(QWidget* parent, const LabelDesign& design);

// Replaces a label's text as a whole; an AutoSize label then takes the size of
// its new text, growing to the right from its left edge (a parent cuts it off
// at its edge; the parent itself does not grow).
void SetLabelText(QLabel* label, const QString& text);

// While a window holds back the sizing of its labels, an AutoSize label that
// gets a new text keeps its size until the window lets go; then every such
// label takes the size of its text. Sizing needs the fonts loaded: a window
// that may end without being seen need not load them.
void HoldLabelSizing(QWidget* window, bool hold);

// How a button takes the keyboard focus.
enum class TabStop {
    Yes,       // in the Tab cycle; a click gives it the focus too
    ClickOnly, // out of the Tab cycle; a click gives it the focus
    No,        // never takes the focus; the mouse still presses it
};

// A push button that is never a default or auto-default button: Enter and
// Space press it while it has the keyboard focus.
QPushButton* DesignButton(QWidget* parent, const char* name, const QString& caption,
                          const QRect& rect, const QFont& font, TabStop tabStop);

// Makes Enter (either key) press `button` while it has the focus, as Space
// does, without making it a default button.
void PressOnEnter(QPushButton* button);

} // namespace desktop
