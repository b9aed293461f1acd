#pragma once

#include "BirthdayScanner.h"
#include "RecordStore.h"
#include "SecondaryWindow.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace natwatch {

// Natwatch's reminder window. It opens minimized and is set to normal size at
// every birthday of today that the scan finds.
class Mainform final : public QWidget, private ReminderView
{
    Q_OBJECT
public:
    // The window's title, which untitled message boxes bear too.
    static QString ProgramTitle() { return QStringLiteral("Korvane Birthdays Vigilar"); }

    explicit Mainform(FileCalls& calls = SystemFileCalls());
    ~Mainform() override;

    // The start-up, run before any user event is handled.
    void Load();

    const BirthdayScanner& scanner() const { return m_scanner; }
    desktop::SecondaryWindow& about() { return m_about; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showMinimizedWindow() override;
    void showNormalWindow() override;
    void setTodayText(const QString& text) override;
    void showBirthday(const BirthdayTexts& texts) override;
    // Wide enough for the longest line on show; the design width when all fit.
    void fitLongestLine();

    RecordStore m_store;
    BirthdayScanner m_scanner;
    desktop::SecondaryWindow m_about;

    QLabel* Label10;
    QPushButton* NextButton;
    QLabel* EmailLabel;
    QPushButton* AboutButton;
    QLabel* Label12;
    QLabel* TodayLabel;
    QLabel* NameLabel;
    QLabel* HomePhoneLabel;
    QLabel* BusiPhoneLabel;
    QLabel* WishLabel;
};

} // namespace natwatch
