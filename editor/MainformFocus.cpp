// The boxes' focus, and the birth-date check that guards every move of the
// focus out of a box.

#include "Mainform.h"

#include "DateCheck.h"
#include "FieldBox.h"
#include "MessageBox.h"

#include <QApplication>

namespace natdesk {

void Mainform::FieldBoxesGotFocus(int index, Qt::FocusReason reason)
{
    // The window coming back to the front, or a context menu closing, is no
    // move of the focus inside the window.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    m_boxes.at(static_cast<size_t>(index))->selectWholeText();
}

void Mainform::FieldBoxesLostFocus(int, Qt::FocusReason reason)
{
    if (m_checkingDate || desktop::ProgramHasEnded())
        return;
    // Another program, or the very box that a check shows, taking the front.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    QWidget* now = QApplication::focusWidget();
    if (!now || now->window() != this)
        return;
    checkBirthDate();
}

bool Mainform::checkBirthDate()
{
    const QList<DateCheckBox> faults = CheckBirthDate(boxText(2), boxText(3), boxText(4));
    if (faults.isEmpty())
        return false;
    // The check's own moves of the focus check nothing.
    m_checkingDate = true;
    for (const DateCheckBox& fault : faults) {
        desktop::MessageBox(fault.text, fault.code, fault.title);
        if (desktop::ProgramHasEnded())
            break;
        focusBox(fault.focusBox);
    }
    m_checkingDate = false;
    return true;
}

int Mainform::focusedBox() const
{
    const QWidget* focus = focusWidget();
    for (int i = 0; i < BoxCount; ++i) {
        if (m_boxes[static_cast<size_t>(i)]->widget() == focus)
            return i;
    }
    return -1;
}

bool Mainform::mayLeaveFocusedBox(QWidget* target)
{
    const int from = focusedBox();
    if (from < 0 || m_checkingDate || !target || target == FieldBoxes(from))
        return true;
    return !checkBirthDate();
}

bool Mainform::focusNextPrevChild(bool next)
{
    // Tab and Shift+Tab leave the box only when its date check lets them.
    if (!mayLeaveFocusedBox(this))
        return true;
    return QWidget::focusNextPrevChild(next);
}

} // namespace natdesk
