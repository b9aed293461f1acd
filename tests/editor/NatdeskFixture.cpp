/*
 * Runs the real main window in a test's own folder and drives it with simulated mouse and keyboard
 * input. A test writes its records first, then calls start(), and only then uses the helpers that
 * read or click the window, since form is null until start() has built it.
 */
#include "NatdeskFixture.h"

#include "ProgramStart.h"

#include <QtTest>

using natdesk::EntryView;
using natdesk::Mainform;

Natdesk::Natdesk()
{
    desktop::installProgramFolder(folder.path());
}

Natdesk::~Natdesk()
{
    // The window goes while the program folder is still the test's; left to the members' own
    // destruction, it would outlive that setting.
    form.reset();
    desktop::installProgramFolder({});
}

void Natdesk::writeRecords(const QList<BirthdayRecord>& list) const
{
    folder.writeRecords("Birthday.bdy", list);
}

QList<BirthdayRecord> Natdesk::records() const
{
    return folder.readRecords("Birthday.bdy");
}

bool Natdesk::start()
{
    form = std::make_unique<Mainform>(calls);
    form->Load();
    // Start-up may end the program or leave the window hidden; waiting for it to become active
    // would then be pointless.
    if (desktop::ProgramHasEnded() || !form->isVisible())
        return false;
    form->activateWindow();
    return QTest::qWaitForWindowActive(form.get());
}

QLineEdit* Natdesk::line(int index) const
{
    // Null when the box at this index is not a QLineEdit.
    return qobject_cast<QLineEdit*>(box(index));
}

QStringList Natdesk::shown() const
{
    QStringList texts;
    for (int i = 0; i < EntryView::BoxCount; ++i)
        texts.append(form->boxText(i));
    return texts;
}

QString Natdesk::position() const
{
    return control<QLabel>("PositionLabel")->text();
}

void Natdesk::press(QWidget* w, Qt::MouseButton button) const
{
    // The event goes to the native window, so the control's centre is converted to window
    // coordinates.
    QTest::mousePress(form->windowHandle(), button, {}, w->mapTo(form.get(), w->rect().center()));
}

void Natdesk::release(QWidget* w, Qt::MouseButton button) const
{
    QTest::mouseRelease(form->windowHandle(), button, {}, w->mapTo(form.get(), w->rect().center()));
}

void Natdesk::click(QWidget* w, Qt::MouseButton button) const
{
    QTest::mouseClick(form->windowHandle(), button, {}, w->mapTo(form.get(), w->rect().center()));
}

void Natdesk::click(QWidget* w, QPoint at) const
{
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, w->mapTo(form.get(), at));
}

void Natdesk::key(Qt::Key k, Qt::KeyboardModifiers modifiers)
{
    // With no focused control, the key goes to the active window.
    QWidget* target = focus() ? focus() : QApplication::activeWindow();
    QTest::keyClick(target, k, modifiers);
}

void Natdesk::type(const QString& text)
{
    QTest::keyClicks(focus(), text);
}

QList<BirthdayRecord> SevenPeople()
{
    QList<BirthdayRecord> list;
    // Every value follows from i, so a mixed-up entry shows: the third is First3 Last3, 3, 3,
    // 1973.
    for (int i = 1; i <= 7; ++i)
        list.append(Person(QStringLiteral("First%1").arg(i), QStringLiteral("Last%1").arg(i), i, i,
                           1970 + i));
    return list;
}
