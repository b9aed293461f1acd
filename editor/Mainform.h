#pragma once

#include "EditorState.h"
#include "EntryView.h"
#include "FileCalls.h"
#include "FileRoutines.h"
#include "MessageBoxService.h"
#include "ProgramEnd.h"
#include "RecordOperations.h"
#include "RecordStore.h"

#include <QWidget>

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;

namespace desktop {
class SecondaryWindow;
}

namespace natdesk {

class FieldBox;
class FieldTextBox;

// The editor's main window. It holds the editor's state and shows one entry
// at a time in the eight boxes FieldBoxes(0) to FieldBoxes(7) (object names
// "FieldBoxes(0)" ... "FieldBoxes(7)"); the record operations work on it
// through EntryView.
//
// Focus and keys, as the window's own handling:
// - A box that gets the focus selects its whole text, by the keyboard or by
//   a click (which then leaves the selection as it is); leaving a box for another control of
//   the window checks the birth date. The check runs before the focus moves,
//   so that a click on a button shows the check's box first and then runs the
//   button's operation.
// - Enter presses the focused push button; anywhere else it presses the
//   default button, NextButton, once an entry has been shown. Enter moves no
//   focus. In the multi-line box Ctrl+Enter types a line break.
// - A button's access key works as a click: the focus moves to the button,
//   then it is pressed.
class Mainform final : public QWidget, public EntryView
{
    Q_OBJECT
public:
    explicit Mainform(FileCalls& calls = SystemFileCalls());
    ~Mainform() override;

    // The start-up: the program's folder made current, the welcome box on a
    // first run, the window shown, today's date, the data file opened and the
    // first entry on show, the focus in the first box.
    void Load();

    void OpenBdyFile();
    void ShowPreviousRecord();
    void ShowNextRecord();

    EditorState& state() { return m_state; }
    desktop::SecondaryWindow& helpWindow() { return *m_help; }
    desktop::SecondaryWindow& aboutWindow() { return *m_about; }
    QWidget* FieldBoxes(int index) const;

    // EntryView
    QString boxText(int index) const override;
    void setBoxText(int index, const QString& text) override;
    void setPositionText(const QString& text) override;
    void makeNextButtonDefault() override;
    void focusBox(int index) override;
    void enableFileFrame() override;
    void closeWindow() override;

    static const QString WelcomeTitle;
    static const QString WelcomeText;
    static const QString FarewellTitle;
    static const QString FarewellText;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Routes the file routines' boxes to the desktop's message boxes.
    class DesktopBoxes final : public MessageBoxService
    {
    public:
        int show(const QString& text, int code, const QString& title) override;
    };

    void buildWindow();
    void buildFieldBoxes();
    void buildTabOrder();
    void connectControls();
    void watchInput();

    void FieldBoxesGotFocus(int index, Qt::FocusReason reason);
    void FieldBoxesLostFocus(int index, Qt::FocusReason reason);
    void Label10MouseDown(Qt::MouseButton button);
    void AddRecordClick();
    void DeleteRecordClick();
    void Command2Click();
    void AboutButtonClick();
    // False when the close is refused (see closeEvent).
    bool Unload();

    // The birth-date check; true when it reported a fault and put the focus
    // on the faulty box.
    bool checkBirthDate();
    int focusedBox() const;
    // Before the focus leaves the box that has it for `target`: the date
    // check. False when the check put the focus on a faulty box instead.
    bool mayLeaveFocusedBox(QWidget* target);
    bool windowMousePressed(QMouseEvent* event);
    bool buttonShortcut(QPushButton* button);
    bool enterPressed(QKeyEvent* event);

    FileCalls& m_calls;
    RecordStore m_store;
    DesktopBoxes m_boxService;
    FileRoutines m_routines;
    EditorState m_state;
    RecordOperations m_operations;
    desktop::EndHook m_closeFiles;

    QLabel* m_label10 = nullptr;
    QGroupBox* m_frame1 = nullptr;
    QLabel* m_dateLabel = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
    QLabel* m_label9 = nullptr;
    QGroupBox* m_telephones = nullptr;
    QLabel* m_positionLabel = nullptr;
    QGroupBox* m_fileIOFrame = nullptr;
    QPushButton* m_addRecord = nullptr;
    QPushButton* m_deleteRecord = nullptr;
    QPushButton* m_previousButton = nullptr;
    QPushButton* m_nextButton = nullptr;
    QPushButton* m_command2 = nullptr;
    QPushButton* m_aboutButton = nullptr;
    std::array<FieldBox*, BoxCount> m_boxes{};
    FieldTextBox* m_businessBox = nullptr;

    desktop::SecondaryWindow* m_help = nullptr;
    desktop::SecondaryWindow* m_about = nullptr;
    bool m_nextIsDefault = false;
    bool m_checkingDate = false;
    bool m_unloading = false;
    bool m_closeRefused = false;
};

} // namespace natdesk
