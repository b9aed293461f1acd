/*
 * Scans the birthday records in the data file and shows those whose day and month match today's
 * date, pausing at each match. Load prepares the folder, window and file, then StartScan counts
 * the records and hands over to CheckCurrentRecord. The position lives in m_state.CurrentRecord,
 * so a scan that stopped at a match resumes from there when NextButtonClick steps past it. Errors
 * and the end of the records both lead to the end of the program.
 */
#include "BirthdayScanner.h"

#include "Clock.h"
#include "MessageBox.h"
#include "ProgramStart.h"
#include "TextHelpers.h"

#include <QDir>

namespace natwatch {
namespace {

// Codes of the unexpected failures that are no file operation's.
constexpr int kProgramNotFound = 53;
constexpr int kProgramNotStarted = 51;

} // namespace

// An empty field leaves its sentence standing around the gap: without a business phone the line
// reads "or at his/her Office @    .".
BirthdayTexts BirthdayTextsFor(const BirthdayRecord& record)
{
    using desktop::TrimmedField;
    BirthdayTexts t;
    t.Wish = QStringLiteral("And wish a very Happy Birthday !! ");
    t.Name = QStringLiteral("That means ") + TrimmedField(record.FirstName) + u' ' +
             TrimmedField(record.LastName) + QStringLiteral("'s Birthday today !!!");
    t.HomePhone = QStringLiteral("So call him/her at Home @   ") + TrimmedField(record.HomePhone) +
                  QStringLiteral(" ,");
    t.BusiPhone = QStringLiteral("or at his/her Office @   ") + TrimmedField(record.BusinessPhone) +
                  QStringLiteral(" .");
    t.Email = QStringLiteral("Or E-mail him/her @   <") + TrimmedField(record.Email) +
              QStringLiteral(">  .");
    return t;
}

// Only references are stored here, since Mainform passes itself while still under construction; no
// view method may be called yet. The hook captures this object's address, which stays valid
// because copying is deleted.
BirthdayScanner::BirthdayScanner(RecordStore& store, ReminderView& view)
    : m_store(store), m_view(view), m_closeFiles([this] { m_store.CloseAllFiles(); })
{
}

void BirthdayScanner::FileFailure(FileErrorCode code, const char* what)
{
    desktop::UnexpectedFailure(code, QString::fromLatin1(what) + QStringLiteral(" (") +
                                         QString::fromLatin1(FileError::describe(code)) + u')');
}

void BirthdayScanner::Load()
{
    if (desktop::ProgramHasEnded())
        return;
    // The data file is named without a path, so the folder must be entered before the name is
    // first used.
    if (QString problem; !desktop::EnterDataFolder(problem))
        return desktop::UnexpectedFailure(FileError::PathNotFound, problem);

    bool exists = false;
    const QString dataFile = QString::fromLatin1(DataFileName);
    // A lookup that fails is kept apart from a file that is absent: only the latter leads to the
    // editor.
    if (const FileErrorCode e = m_store.calls().isOrdinaryFile(dataFile, exists))
        return FileFailure(e, "Birthday.bdy could not be looked for");
    if (!exists)
        return ReportMissingDataFile();

    m_view.showMinimizedWindow();
    m_view.setTodayText(desktop::DateText(ProgramClock().today()));

    m_state.DataFileNumber = m_store.AvailableFileNumber();
    if (const FileErrorCode e = m_store.OpenRecordFile(dataFile, m_state.DataFileNumber,
                                                       RecordLength, FileCalls::Access::ReadOnly))
        return FileFailure(e, "Birthday.bdy could not be opened");
    StartScan();
}

void BirthdayScanner::ReportMissingDataFile()
{
    desktop::MessageBox(
        QStringLiteral("        Please run Korvane Birthdays to create a database.\r\n\r\n"
                       "                        Vigilar will then check the file."),
        BoxCode::OK, QStringLiteral("Korvane : Database not created !"));

    const QString editor = QString::fromLatin1(EditorName);
    // Looked up before the start is tried, so that a missing editor and one that fails to start
    // are reported under different codes.
    if (desktop::ProgramBesideSelf(editor).isEmpty()) {
        return desktop::UnexpectedFailure(
            kProgramNotFound, QStringLiteral("the editor %1 was not found in %2")
                                  .arg(editor, QDir::toNativeSeparators(desktop::ProgramFolder())));
    }
    if (!desktop::StartProgramBesideSelf(editor)) {
        return desktop::UnexpectedFailure(
            kProgramNotStarted, QStringLiteral("the editor %1 could not be started").arg(editor));
    }
    // The scanner does not wait for the editor; it ends without scanning.
    desktop::EndProgram();
}

void BirthdayScanner::StartScan()
{
    if (const FileErrorCode e = m_store.CountRecords(m_state.DataFileNumber, m_state.RecordCount))
        return FileFailure(e, "the length of Birthday.bdy could not be read");
    // With an empty file 1 exceeds the count of 0, so the scan ends the program without restoring
    // the window.
    m_state.CurrentRecord = 1;
    CheckCurrentRecord();
}

void BirthdayScanner::CheckCurrentRecord()
{
    if (desktop::ProgramHasEnded())
        return;
    // Today's day and month as numbers, worked out again only when the date
    // read for a record is another than before.
    QDate date;
    double day = 0;
    double month = 0;
    bool leapDayToo = false;
    while (m_state.CurrentRecord <= m_state.RecordCount) {
        QByteArrayView run;
        if (const FileErrorCode e =
                m_store.ReadRecordRun(m_state.DataFileNumber, m_state.CurrentRecord, run))
            return FileFailure(e, "a record of Birthday.bdy could not be read");
        // Division drops an incomplete record at the run's end, and the second limit stops at the
        // counted total: from record 8 of 10, at most 3 are taken.
        const qint64 records = qMin<qint64>(run.size() / RecordLength,
                                            m_state.RecordCount - m_state.CurrentRecord + 1);
        for (const char* record = run.data(); record < run.data() + records * RecordLength;
             record += RecordLength) {
            // The date is read for every record: a scan left showing past
            // midnight compares the later records with the new day.
            if (const QDate today = ProgramClock().today(); today != date) {
                date = today;
                day = date.day();
                month = date.month();
                // In a year without 29 February, those born on it are
                // reminded of on the 28th.
                leapDayToo =
                    date.month() == 2 && date.day() == 28 && !QDate::isLeapYear(date.year());
            }
            // Exact comparison of the stored doubles; NaN equals nothing.
            // Only a match is decoded.
            const double recordDay = RecordDay(record);
            const double recordMonth = RecordMonth(record);
            // On 28 February 2023 both 28/2 and 29/2 match; on 28 February 2024 only 28/2 does.
            if ((recordDay == day && recordMonth == month) ||
                (leapDayToo && recordDay == 29 && recordMonth == 2)) {
                m_state.Record = BirthdayRecord::decode(QByteArrayView(record, RecordLength));
                // Restoring the window lifts Mainform's hold on label sizing, so it comes before
                // the texts are set and measured.
                m_view.showNormalWindow();
                m_view.showBirthday(BirthdayTextsFor(m_state.Record));
                return;
            }
            // Moves in step with the record pointer, so after a run it names the first record of
            // the next one. A match returns before this, leaving the number on the record shown.
            ++m_state.CurrentRecord;
        }
    }
    desktop::EndProgram();
}

void BirthdayScanner::NextButtonClick()
{
    if (desktop::ProgramHasEnded())
        return;
    // Without this step the record on show would match again. After a match on the last record,
    // say 5 of 5, it becomes 6 and the scan ends the program.
    ++m_state.CurrentRecord;
    CheckCurrentRecord();
}

void BirthdayScanner::Unload()
{
    desktop::EndProgram();
}

} // namespace natwatch
