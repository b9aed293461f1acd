#include "RecordOperations.h"

#include "Compaction.h"
#include "MessageBox.h"
#include "ProgramEnd.h"
#include "TextHelpers.h"

namespace natdesk {

namespace {

// The boxes in index order: 0 first name, 1 last name, 2 day, 3 month,
// 4 year, 5 home telephone, 6 business telephone, 7 e-mail address.
enum Box { FirstNameBox, LastNameBox, DayBox, MonthBox, YearBox, HomeBox, BusinessBox, EmailBox };

// A number box shows nothing for 0.
QString NumberBoxText(double value)
{
    return value == 0 ? QString() : desktop::NumberText(value);
}

// Puts what was just written to the data file on the disk, before the editor
// shows its next state.
FileErrorCode WriteThrough(RecordStore& store, qint16 number)
{
    return store.calls().sync(store.handle(number));
}

} // namespace

RecordOperations::RecordOperations(EditorState& state, FileRoutines& routines, EntryView& view)
    : m_state(state), m_routines(routines), m_view(view)
{
}

QString RecordOperations::PositionText(qint32 current, qint32 count)
{
    return desktop::NumberText(current) + QStringLiteral(" of ") + desktop::NumberText(count);
}

bool RecordOperations::failed(FileErrorCode code)
{
    if (code == FileError::None)
        return false;
    desktop::UnexpectedFailure(code, QString::fromLatin1(FileError::describe(code)));
    return true;
}

void RecordOperations::OpenBdyFile()
{
    if (desktop::ProgramHasEnded())
        return;
    m_state.DataFileNumber = 0;
    m_state.DataFileName = QStringLiteral("Birthday.bdy");
    m_state.DataFileNumber =
        m_routines.GuardedOpen(m_state.DataFileName, FileRoutines::RecordAccessMode, RecordLength);
    // The open shows no box for a file that may be read but not written; an
    // empty window would look as if every entry were lost.
    if (m_state.DataFileNumber == 0 && m_routines.lastFailure() == FileError::PermissionDenied)
        desktop::MessageBox(
            QStringLiteral("%1 cannot be written: permission is denied. The editor goes on "
                           "without it; the file is not changed.")
                .arg(m_state.DataFileName),
            48, QString());
    // Enabled even without a file: every operation of the frame checks for one.
    m_view.enableFileFrame();
    LoadFirstRecord();
}

void RecordOperations::LoadFirstRecord()
{
    if (desktop::ProgramHasEnded() || m_state.DataFileNumber == 0)
        return;
    qint32 count = 0;
    if (failed(m_routines.store().CountRecords(m_state.DataFileNumber, count)))
        return;
    m_state.RecordCount = count;
    m_state.CurrentRecord = 1;
    if (m_state.RecordCount >= 1) {
        showCurrent();
        return;
    }
    // An empty file: the boxes hold what New Entry will store, so its save
    // step finds nothing changed and writes nothing.
    m_view.setBoxText(DayBox, QStringLiteral("1"));
    m_view.setBoxText(MonthBox, QStringLiteral("1"));
    m_view.setBoxText(YearBox, desktop::NumberText(1900));
    ReadBoxesIntoRecord();
    m_state.LoadedRecord = m_state.EditRecord;
    NewEntry();
}

void RecordOperations::ShowCurrentRecord()
{
    if (!desktop::ProgramHasEnded())
        showCurrent();
}

bool RecordOperations::showCurrent()
{
    if (m_state.DataFileNumber == 0)
        return true;
    if (failed(m_routines.store().ReadRecord(m_state.DataFileNumber, m_state.CurrentRecord,
                                             m_state.EditRecord)))
        return false;
    m_view.setPositionText(PositionText(m_state.CurrentRecord, m_state.RecordCount));

    const BirthdayRecord& r = m_state.EditRecord;
    m_view.setBoxText(FirstNameBox, desktop::TrimmedField(r.FirstName));
    m_view.setBoxText(LastNameBox, desktop::TrimmedField(r.LastName));
    m_view.setBoxText(DayBox, NumberBoxText(r.Day));
    m_view.setBoxText(MonthBox, NumberBoxText(r.Month));
    m_view.setBoxText(YearBox, NumberBoxText(r.Year));
    m_view.setBoxText(HomeBox, desktop::TrimmedField(r.HomePhone));
    m_view.setBoxText(BusinessBox, desktop::TrimmedField(r.BusinessPhone));
    m_view.setBoxText(EmailBox, desktop::TrimmedField(r.Email));

    // What the boxes hold, not what the file holds: a record that differs
    // from its display only in blanks is not rewritten by being left.
    ReadBoxesIntoRecord();
    m_state.LoadedRecord = m_state.EditRecord;
    m_view.makeNextButtonDefault();
    return true;
}

void RecordOperations::ReadBoxesIntoRecord()
{
    BirthdayRecord& r = m_state.EditRecord;
    r.FirstName = FitField(m_view.boxText(FirstNameBox), BirthdayRecord::FirstNameWidth);
    r.LastName = FitField(m_view.boxText(LastNameBox), BirthdayRecord::LastNameWidth);
    r.Day = desktop::LeadingNumber(m_view.boxText(DayBox));
    r.Month = desktop::LeadingNumber(m_view.boxText(MonthBox));
    r.Year = desktop::LeadingNumber(m_view.boxText(YearBox));
    r.HomePhone = FitField(m_view.boxText(HomeBox), BirthdayRecord::HomePhoneWidth);
    r.BusinessPhone = FitField(m_view.boxText(BusinessBox), BirthdayRecord::BusinessPhoneWidth);
    r.Email = FitField(m_view.boxText(EmailBox), BirthdayRecord::EmailWidth);
}

void RecordOperations::SaveRecordIfChanged()
{
    if (!desktop::ProgramHasEnded())
        saveIfChanged();
}

bool RecordOperations::saveIfChanged()
{
    if (m_state.DataFileNumber == 0)
        return true;
    ReadBoxesIntoRecord();
    // Fixed-width texts character for character (case counts, blanks at the
    // end do not), numbers as numbers.
    if (m_state.EditRecord == m_state.LoadedRecord)
        return true;
    RecordStore& store = m_routines.store();
    return !failed(store.WriteRecord(m_state.DataFileNumber, m_state.CurrentRecord,
                                     m_state.EditRecord)) &&
           !failed(WriteThrough(store, m_state.DataFileNumber));
}

void RecordOperations::ShowPreviousRecord()
{
    if (desktop::ProgramHasEnded() || !saveIfChanged())
        return;
    if (m_state.CurrentRecord == 1)
        desktop::MessageBox(QStringLiteral("This is the first entry of the file."), 48,
                            QStringLiteral("First Entry !"));
    else
        --m_state.CurrentRecord;
    // After the box too: the same entry is read and shown again.
    showCurrent();
}

void RecordOperations::ShowNextRecord()
{
    if (desktop::ProgramHasEnded() || !saveIfChanged())
        return;
    if (m_state.CurrentRecord == m_state.RecordCount)
        desktop::MessageBox(QStringLiteral("This is the last entry of the file."), 48,
                            QStringLiteral("Last Entry !"));
    else
        ++m_state.CurrentRecord;
    showCurrent();
}

void RecordOperations::NewEntry()
{
    if (desktop::ProgramHasEnded() || m_state.DataFileNumber == 0)
        return;
    if (!saveIfChanged())
        return;

    for (int i = 0; i < EntryView::BoxCount; ++i)
        m_view.setBoxText(i, QString());
    m_view.setBoxText(DayBox, QStringLiteral("1"));
    m_view.setBoxText(MonthBox, QStringLiteral("1"));
    m_view.setBoxText(YearBox, desktop::NumberText(1900));
    ReadBoxesIntoRecord();

    // The new entry is in the file at once, before anything is typed.
    ++m_state.RecordCount;
    if (failed(m_routines.store().WriteRecord(m_state.DataFileNumber, m_state.RecordCount,
                                              m_state.EditRecord)) ||
        failed(WriteThrough(m_routines.store(), m_state.DataFileNumber)))
        return;
    m_state.CurrentRecord = m_state.RecordCount;
    // The focus first: the box left now is checked against the defaults just
    // set, not against the entry that was on show.
    m_view.focusBox(FirstNameBox);
    showCurrent();
}

void RecordOperations::DeleteEntry()
{
    if (desktop::ProgramHasEnded())
        return;
    // The question comes first, whatever the state of the file.
    const int sure = desktop::MessageBox(QStringLiteral("Really Delete Entry ??"), 292,
                                         QStringLiteral("Confirm Delete"));
    if (sure != BoxAnswer::Yes || m_state.DataFileNumber == 0)
        return;
    RecordStore& store = m_routines.store();
    const QString target = ResolvedDataFileName(store.calls(), m_state.DataFileName);

    if (m_state.RecordCount == 1) {
        const int go = desktop::MessageBox(
            QStringLiteral("This is the last entry. Deleting it will delete the entire file.\r\n"
                           "\r\n"
                           " KV Birthdays will also be closed.\r\n"
                           "\r\n"
                           " Choose OK to delete the file."),
            65, QStringLiteral("Deleting file!"));
        if (go != BoxAnswer::OK)
            return;
        // Removing one of several names would not delete the entries.
        FileCalls::Entry entry;
        if (store.calls().inspect(target, entry) == FileError::None &&
            entry.kind == FileCalls::Entry::Kind::File && entry.links > 1) {
            ReplacementFailure refused;
            refused.step = ReplacementFailure::Step::HardLinks;
            cannotChange(refused);
            return;
        }
        const FileErrorCode closed = store.CloseFile(m_state.DataFileNumber);
        // The number is free whatever the close gave; nothing may use it now,
        // the close handling's save step included.
        m_state.DataFileNumber = 0;
        if (failed(closed))
            return;
        // A file that cannot be deleted (another program holds it) stays with
        // its one entry; the editor closes all the same. Through a link it is
        // the file that goes: the link stays and leads to the new data file
        // made at the next start.
        store.calls().remove(target);
        m_view.closeWindow();
        return;
    }

    // The file is written anew without the entry, in one step; until that
    // step is taken nothing has changed, on the disk or on the screen.
    ReplacementFailure failure;
    if (!RewriteDataFile(m_state, m_routines, m_state.CurrentRecord, failure)) {
        cannotChange(failure);
        return;
    }
    --m_state.RecordCount;
    if (m_state.RecordCount < m_state.CurrentRecord)
        m_state.CurrentRecord = m_state.RecordCount;
    showCurrent();
}

void RecordOperations::cannotChange(const ReplacementFailure& failure)
{
    desktop::MessageBox(
        QStringLiteral("%1 could not be changed: %2.").arg(m_state.DataFileName, failure.reason()),
        48, QString());
}

} // namespace natdesk
