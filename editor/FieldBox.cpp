#include "FieldBox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QValidator>

namespace natdesk {

qsizetype InsertableCount(qsizetype limit, qsizetype remaining, qsizetype inserted)
{
    if (limit <= 0 || remaining + inserted <= limit)
        return inserted;
    return qMax<qsizetype>(0, limit - remaining);
}

namespace {

// Breaks in plain text as the multi-line box holds them ("\n"), from CR LF,
// CR or LF.
QString BreaksAsNewlines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// Characters that `text` (breaks as "\n") takes in the stored form.
qsizetype StoredLength(const QString& text)
{
    return text.size() + text.count(u'\n');
}

// The first characters of `text` that take at most `length` in the stored
// form; a line break is never split.
QString StoredLeft(const QString& text, qsizetype length)
{
    qsizetype used = 0;
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const qsizetype next = used + (text[i] == u'\n' ? 2 : 1);
        if (next > length)
            break;
        used = next;
    }
    return text.left(i);
}

} // namespace

bool FocusClick::swallowPress(const QMouseEvent* event)
{
    m_swallowing = m_pending && event->button() == Qt::LeftButton;
    m_pending = false;
    return m_swallowing;
}

bool FocusClick::swallowRelease()
{
    const bool swallow = m_swallowing;
    m_swallowing = false;
    return swallow;
}

// The line box's typing limit. The toolkit calls the validator after every
// change with the new text; the box's text before the change is known to the
// box, so the characters the edit added can be told from the rest.
class FieldLineBox::Limiter final : public QValidator
{
public:
    explicit Limiter(FieldLineBox* box) : QValidator(box), m_box(box) {}

    State validate(QString& text, int& caret) const override
    {
        return m_box->limitEdit(text, caret) ? Acceptable : Invalid;
    }

private:
    FieldLineBox* m_box;
};

FieldLineBox::FieldLineBox(int typingLimit, QWidget* parent)
    : QLineEdit(parent), m_limit(typingLimit)
{
    // QLineEdit's own maximum length would cut text that the program sets too.
    if (m_limit != NoLimit) {
        m_limiter = new Limiter(this);
        setValidator(m_limiter);
    }
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) { m_shown = t; });
}

FieldLineBox::~FieldLineBox()
{
    setValidator(nullptr);
}

void FieldLineBox::setFieldText(const QString& text)
{
    m_programSets = true;
    setText(text);
    m_programSets = false;
    m_shown = text;
    setCursorPosition(0); // the beginning of a long text in view
}

void FieldLineBox::selectWholeText()
{
    setSelection(0, static_cast<int>(text().size()));
}

bool FieldLineBox::limitEdit(QString& text, int& caret) const
{
    if (m_programSets || text.size() <= m_limit)
        return true;
    // The edit replaced the middle of the old text with what lies between the
    // common beginning and the common end; the caret stands after the part
    // typed or pasted, so the common end starts at the caret or later.
    const QString& old = m_shown;
    const qsizetype maxSuffix = qMin<qsizetype>(old.size(), text.size() - caret);
    qsizetype suffix = 0;
    while (suffix < maxSuffix && old[old.size() - 1 - suffix] == text[text.size() - 1 - suffix])
        ++suffix;
    const qsizetype maxPrefix = qMin(old.size(), text.size()) - suffix;
    qsizetype prefix = 0;
    while (prefix < maxPrefix && old[prefix] == text[prefix])
        ++prefix;
    const qsizetype inserted = text.size() - suffix - prefix;
    const qsizetype keep = InsertableCount(m_limit, text.size() - inserted, inserted);
    if (keep == inserted)
        return true;
    if (keep == 0)
        return false;
    text = text.left(prefix + keep) + text.right(suffix);
    caret = static_cast<int>(prefix + keep);
    return true;
}

void FieldLineBox::focusInEvent(QFocusEvent* event)
{
    m_focusClick.focusIn(event->reason());
    QLineEdit::focusInEvent(event);
    Q_EMIT gotFocus(event->reason());
}

void FieldLineBox::focusOutEvent(QFocusEvent* event)
{
    m_focusClick.focusOut();
    QLineEdit::focusOutEvent(event);
    Q_EMIT lostFocus(event->reason());
}

void FieldLineBox::mousePressEvent(QMouseEvent* event)
{
    if (m_focusClick.swallowPress(event))
        return event->accept();
    QLineEdit::mousePressEvent(event);
}

void FieldLineBox::mouseMoveEvent(QMouseEvent* event)
{
    if (m_focusClick.swallowMove())
        return event->accept();
    QLineEdit::mouseMoveEvent(event);
}

void FieldLineBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_focusClick.swallowRelease())
        return event->accept();
    QLineEdit::mouseReleaseEvent(event);
}

FieldTextBox::FieldTextBox(int typingLimit, QWidget* parent)
    : QPlainTextEdit(parent), m_limit(typingLimit)
{
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDocumentMargin(1);
}

QString FieldTextBox::fieldText() const
{
    if (!document()->isModified())
        return m_programText;
    QString text = document()->toRawText(); // keeps non-breaking spaces as they are
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return text;
}

void FieldTextBox::setFieldText(const QString& text)
{
    m_programText = text;
    setPlainText(BreaksAsNewlines(text));
    document()->setModified(false);
    moveCursor(QTextCursor::Start);
}

void FieldTextBox::selectWholeText()
{
    selectAll();
}

void FieldTextBox::typeLineBreak()
{
    typeText(QStringLiteral("\n"));
}

qsizetype FieldTextBox::storedLength() const
{
    // Every block but the last ends in a line break.
    return document()->characterCount() - 1 + document()->blockCount() - 1;
}

qsizetype FieldTextBox::selectedStoredLength() const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return 0;
    const qsizetype length = cursor.selectionEnd() - cursor.selectionStart();
    const int breaks = document()->findBlock(cursor.selectionEnd()).blockNumber() -
                       document()->findBlock(cursor.selectionStart()).blockNumber();
    return length + breaks;
}

void FieldTextBox::typeText(const QString& text)
{
    const qsizetype inserted = StoredLength(text);
    const qsizetype keep =
        InsertableCount(m_limit, storedLength() - selectedStoredLength(), inserted);
    const QString kept = StoredLeft(text, keep);
    if (kept.isEmpty() && !text.isEmpty())
        return; // nothing of it fits: the box stays as it is
    QTextCursor cursor = textCursor();
    cursor.insertText(kept);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void FieldTextBox::focusInEvent(QFocusEvent* event)
{
    m_focusClick.focusIn(event->reason());
    QPlainTextEdit::focusInEvent(event);
    Q_EMIT gotFocus(event->reason());
}

void FieldTextBox::focusOutEvent(QFocusEvent* event)
{
    m_focusClick.focusOut();
    QPlainTextEdit::focusOutEvent(event);
    Q_EMIT lostFocus(event->reason());
}

void FieldTextBox::mousePressEvent(QMouseEvent* event)
{
    if (m_focusClick.swallowPress(event))
        return event->accept();
    QPlainTextEdit::mousePressEvent(event);
}

void FieldTextBox::mouseMoveEvent(QMouseEvent* event)
{
    if (m_focusClick.swallowMove())
        return event->accept();
    QPlainTextEdit::mouseMoveEvent(event);
}

void FieldTextBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_focusClick.swallowRelease())
        return event->accept();
    QPlainTextEdit::mouseReleaseEvent(event);
}

void FieldTextBox::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool typing = !text.isEmpty() && text.at(0).isPrint() && !isReadOnly() &&
                        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!typing) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    typeText(text);
    event->accept();
}

void FieldTextBox::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = BreaksAsNewlines(event->commitString());
    if (commit.isEmpty() || event->replacementLength() != 0) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    const qsizetype keep =
        InsertableCount(m_limit, storedLength() - selectedStoredLength(), StoredLength(commit));
    QInputMethodEvent limited(event->preeditString(), event->attributes());
    limited.setCommitString(StoredLeft(commit, keep));
    QPlainTextEdit::inputMethodEvent(&limited);
    event->accept();
}

void FieldTextBox::insertFromMimeData(const QMimeData* source)
{
    if (!source || !source->hasText())
        return;
    typeText(BreaksAsNewlines(source->text()));
}

} // namespace natdesk
