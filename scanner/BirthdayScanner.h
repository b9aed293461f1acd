#pragma once

#include "BirthdayRecord.h"
#include "ProgramEnd.h"
#include "RecordStore.h"

#include <QDate>
#include <QString>

namespace natwatch {

// The five label texts of a birthday on show, in the order they are filled.
struct BirthdayTexts
{
    QString Wish;
    QString Name;
    QString HomePhone;
    QString BusiPhone;
    QString Email;
};

// The texts for `record`, its fields without their leading and trailing blanks.
BirthdayTexts BirthdayTextsFor(const BirthdayRecord& record);

// What the scan needs of the reminder window.
class ReminderView
{
public:
    virtual ~ReminderView() = default;
    // The first showing, minimized.
    virtual void showMinimizedWindow() = 0;
    // Normal state, restoring the window when it is minimized.
    virtual void showNormalWindow() = 0;
    virtual void setTodayText(const QString& text) = 0;
    virtual void showBirthday(const BirthdayTexts& texts) = 0;
};

// The scanner's whole state.
struct ScannerState
{
    qint16 DataFileNumber = 0; // the data file, open until the program ends
    qint32 RecordCount = 0;    // counted once, at start-up
    qint32 CurrentRecord = 0;  // from 1, only grows
    BirthdayRecord Record;     // the record last shown
};

// Natwatch: looks through the data file for today's birthdays and shows them
// one at a time; the program ends after the last record. Every operation
// returns at once when it has ended the program.
class BirthdayScanner
{
public:
    static constexpr const char* DataFileName = "Birthday.bdy";
    static constexpr const char* EditorName = "Natdesk";

    BirthdayScanner(RecordStore& store, ReminderView& view);
    BirthdayScanner(const BirthdayScanner&) = delete;
    BirthdayScanner& operator=(const BirthdayScanner&) = delete;

    // Start-up: the program's folder, the missing data file, the window shown
    // minimized, today's date, the data file opened, the scan.
    void Load();
    void StartScan();
    // From CurrentRecord on, the next birthday of today is shown (on 28
    // February of a year without 29 February, those of the 29th too); with no
    // record left the program ends.
    void CheckCurrentRecord();
    // ">>": on with the next record.
    void NextButtonClick();
    // The window is being closed: the program ends.
    void Unload();

    const ScannerState& state() const { return m_state; }

private:
    void ReportMissingDataFile();
    // The unexpected failure of a file operation; the program ends.
    static void FileFailure(FileErrorCode code, const char* what);

    RecordStore& m_store;
    ReminderView& m_view;
    ScannerState m_state;
    desktop::EndHook m_closeFiles;
};

} // namespace natwatch
