#pragma once

#include "DataFolder.h"
#include "Mainform.h"
#include "TestDoubles.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>

// One run of Natdesk for one test: the doubles, a fresh current folder with
// whatever data file the test puts there, and the real main window started
// there as the program starts it. The test's folder stands for the program's
// folder.
struct Natdesk
{
    Natdesk();
    ~Natdesk();

    TestDoubles doubles;
    DataFolder folder;
    FaultyFileCalls calls;
    std::unique_ptr<natdesk::Mainform> form;

    void writeRecords(const QList<BirthdayRecord>& records) const;
    QList<BirthdayRecord> records() const;

    // Builds the window and runs its start-up; true when the window is up and
    // active afterwards.
    bool start();

    QWidget* box(int index) const { return form->FieldBoxes(index); }
    QLineEdit* line(int index) const;
    QStringList shown() const;
    QString position() const;
    template <class T = QWidget> T* control(const char* name) const
    {
        return form->findChild<T*>(QString::fromLatin1(name));
    }
    static QWidget* focus() { return QApplication::focusWidget(); }

    // Real mouse input through the window, as the window system delivers it
    // (so modal boxes block it as they block the user).
    void press(QWidget* w, Qt::MouseButton button = Qt::LeftButton) const;
    void release(QWidget* w, Qt::MouseButton button = Qt::LeftButton) const;
    void click(QWidget* w, Qt::MouseButton button = Qt::LeftButton) const;
    void click(QWidget* w, QPoint at) const;
    // Keys to the control that has the focus.
    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static void type(const QString& text);

    int writes() const { return calls.calls(FaultyFileCalls::Op::WriteAt); }
};

// The records of the seven-entry fixture file: "First1" "Last1" ... "First7".
QList<BirthdayRecord> SevenPeople();
