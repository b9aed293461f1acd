#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>

class QMimeData;
class QMouseEvent;

namespace natdesk {

// How many of `inserted` characters an edit may keep in a box whose typing is
// limited to `limit` characters, when the box holds `remaining` characters
// besides them (its text without the part the edit replaces). The limit binds
// only what the user adds: a longer text that the program put into the box
// stays whole and can be shortened, but nothing is added to it until it is
// shorter than the limit.
qsizetype InsertableCount(qsizetype limit, qsizetype remaining, qsizetype inserted);

// One of the eight edit boxes of the editor's main window (FieldBoxes). The
// program sets its text with setFieldText, which no typing limit binds; the
// user's typing and pasting are held to the limit.
class FieldBox
{
public:
    virtual ~FieldBox() = default;

    virtual QString fieldText() const = 0;
    virtual void setFieldText(const QString& text) = 0;
    // The whole text selected, the caret at its end.
    virtual void selectWholeText() = 0;
    virtual QWidget* widget() = 0;

    static constexpr int NoLimit = 0;
};

// The left click that gives a box the focus: the focus selects the whole text,
// and the click must not then put the caret where it points, nor drag a
// selection of its own. A click into the box that has the focus already works
// as usual.
class FocusClick
{
public:
    // The focus came by a mouse press, which comes next.
    void focusIn(Qt::FocusReason reason) { m_pending = reason == Qt::MouseFocusReason; }
    void focusOut() { m_pending = m_swallowing = false; }
    // Whether the box passes over this press, and then the moves and the
    // release that belong to it.
    bool swallowPress(const QMouseEvent* event);
    bool swallowMove() const { return m_swallowing; }
    bool swallowRelease();

private:
    bool m_pending = false;
    bool m_swallowing = false;
};

// A single-line box.
class FieldLineBox final : public QLineEdit, public FieldBox
{
    Q_OBJECT
public:
    FieldLineBox(int typingLimit, QWidget* parent);
    ~FieldLineBox() override;

    QString fieldText() const override { return text(); }
    void setFieldText(const QString& text) override;
    void selectWholeText() override;
    QWidget* widget() override { return this; }

    int typingLimit() const { return m_limit; }

Q_SIGNALS:
    void gotFocus(Qt::FocusReason reason);
    void lostFocus(Qt::FocusReason reason);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Limiter;
    friend class Limiter;
    // The limit applied to an edit that turns the shown text into `text`,
    // with the caret at `caret`; false when nothing of it may stay.
    bool limitEdit(QString& text, int& caret) const;

    int m_limit;
    FocusClick m_focusClick;
    bool m_programSets = false;
    QString m_shown; // the text before the edit under way
    Limiter* m_limiter = nullptr;
};

// The multi-line box. A line break in it is stored as CR LF and counts as two
// characters against the typing limit; Ctrl+Enter types one (the window
// decides when Enter does, see typeLineBreak).
class FieldTextBox final : public QPlainTextEdit, public FieldBox
{
    Q_OBJECT
public:
    FieldTextBox(int typingLimit, QWidget* parent);

    QString fieldText() const override;
    void setFieldText(const QString& text) override;
    void selectWholeText() override;
    QWidget* widget() override { return this; }

    int typingLimit() const { return m_limit; }
    // Types a line break at the caret, as far as the typing limit allows.
    void typeLineBreak();

Q_SIGNALS:
    void gotFocus(Qt::FocusReason reason);
    void lostFocus(Qt::FocusReason reason);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Inserts typed or pasted text (line breaks as "\n") at the caret, cut to
    // the typing limit; nothing at all when none of it fits.
    void typeText(const QString& text);
    qsizetype storedLength() const;
    qsizetype selectedStoredLength() const;

    int m_limit;
    FocusClick m_focusClick;
    QString m_programText; // what the program set, kept exactly until the user edits
};

} // namespace natdesk
