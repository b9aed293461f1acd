#include "RecordOperations.h"

#include "Compaction.h"
#include "FileMessages.h"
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
    const bool existed = somethingAtName();
    m_fileExisted = existed;
    m_state.DataFileNumber =
        m_routines.GuardedOpen(m_state.DataFileName, FileRoutines::RecordAccessMode, RecordLength);
    // An empty window would look as if every entry were lost: every failure
    // is told, also those the file-error dialog has no box for.
    if (m_state.DataFileNumber == 0)
        desktop::MessageBox(CannotOpenText(m_state.DataFileName, m_routines.lastFailure(), existed),
                            BoxCode::OKWithExclamation, QString());
    // Enabled even without a file: every operation of the frame checks for one.
    m_view.enableFileFrame();
    LoadFirstRecord();
}

bool RecordOperations::somethingAtName()
{
    FileCalls::Entry entry;
    return m_routines.store().calls().inspect(m_state.DataFileName, entry) != FileError::None ||
           entry.kind != FileCalls::Entry::Kind::Missing;
}

void RecordOperations::giveUpFile(const QString& why)
{
    m_routines.store().CloseFile(m_state.DataFileNumber);
    m_state.DataFileNumber = 0;
    // Nothing will be written: another program may mend the file meanwhile.
    m_routines.releaseDataFile();
    desktop::MessageBox(why, BoxCode::OKWithExclamation, QString());
}

void RecordOperations::LoadFirstRecord()
{
    if (desktop::ProgramHasEnded() || m_state.DataFileNumber == 0)
        return;
    qint32 length = 0;
    if (const FileErrorCode e =
            m_routines.store().RecordFileLength(m_state.DataFileNumber, length)) {
        giveUpFile(CannotOpenText(m_state.DataFileName, e, true));
        return;
    }
    // Bytes that make no whole entry are no empty file: the first entry
    // would overwrite them.
    if (length > 0 && length < RecordLength) {
        giveUpFile(NoWholeEntryText(m_state.DataFileName, length));
        return;
    }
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
    const FileErrorCode e = m_routines.store().ReadRecord(
        m_state.DataFileNumber, m_state.CurrentRecord, m_state.EditRecord);
    // Cut short by another program since it was counted: the file as it is
    // now is shown from its first entry, once; nothing is made up for the
    // entries that are gone.
    if (e == FileError::InputPastEnd && !m_recounting) {
        m_recounting = true;
        desktop::MessageBox(CutShortText(m_state.DataFileName, m_state.CurrentRecord),
                            BoxCode::OKWithExclamation, QString());
        LoadFirstRecord();
        m_recounting = false;
        return !desktop::ProgramHasEnded();
    }
    if (failed(e))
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

bool RecordOperations::SaveBeforeClose(bool again)
{
    if (desktop::ProgramHasEnded())
        return true;
    m_saveMoment = again ? SaveMoment::ClosingAgain : SaveMoment::Closing;
    const bool saved = saveIfChanged();
    m_saveMoment = SaveMoment::Moving;
    if (saved || desktop::ProgramHasEnded() || m_state.DataFileNumber == 0)
        return true;
    // Not saved to the file opened: unless the change went into the file
    // found at the name instead, it is still in the boxes.
    ReadBoxesIntoRecord();
    return m_state.EditRecord == m_state.LoadedRecord;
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
    if (!stillHoldsFile())
        return false;
    if (const FileErrorCode e = writeWhole(m_state.CurrentRecord, m_state.EditRecord)) {
        if (e == FileError::InputPastEnd) {
            reopenReplaced(true);
            return false;
        }
        desktop::MessageBox(CannotSaveText(e, m_saveMoment), BoxCode::OKWithExclamation, QString());
        return false;
    }
    return true;
}

FileErrorCode RecordOperations::writeWhole(qint32 n, const BirthdayRecord& record)
{
    RecordStore& store = m_routines.store();
    const qint16 number = m_state.DataFileNumber;
    qint32 length = 0;
    if (const FileErrorCode e = store.RecordFileLength(number, length))
        return e;
    const qint64 at = qint64(n - 1) * RecordLength;
    // Cut short since it was counted: a record written past the new end
    // would leave a gap of zeros before it.
    if (at > length)
        return FileError::InputPastEnd;
    QByteArray old;
    QByteArrayView there;
    if (at < length && store.ReadRecordBytes(number, n, there) == FileError::None)
        old = there.toByteArray();
    FileErrorCode e = store.WriteRecord(number, n, record);
    if (e == FileError::None)
        e = WriteThrough(store, number);
    if (e == FileError::None)
        return e;
    // Whole or not at all: the record that was there comes back, a record
    // added goes again, so the file never holds a part of one.
    FileCalls& calls = store.calls();
    const FileCalls::Handle handle = store.handle(number);
    if (!old.isEmpty())
        calls.writeAt(handle, at, old.constData(), old.size());
    else
        calls.resize(handle, length);
    calls.sync(handle);
    return e;
}

bool RecordOperations::stillHoldsFile()
{
    FileCalls& calls = m_routines.store().calls();
    FileCalls::FileId atName;
    FileCalls::FileId open;
    if (calls.identify(m_state.DataFileName, atName) == FileError::None &&
        calls.identifyOpen(m_routines.store().handle(m_state.DataFileNumber), open) ==
            FileError::None &&
        atName == open)
        return true;
    reopenReplaced();
    return false;
}

void RecordOperations::reopenReplaced(bool cutShort)
{
    // What was typed is kept: it is added to the file now at the name.
    ReadBoxesIntoRecord();
    const bool typed = !(m_state.EditRecord == m_state.LoadedRecord);
    const BirthdayRecord typedRecord = m_state.EditRecord;

    m_routines.store().CloseFile(m_state.DataFileNumber);
    m_state.DataFileNumber = 0;
    const bool existed = somethingAtName();
    m_state.DataFileNumber =
        m_routines.GuardedOpen(m_state.DataFileName, FileRoutines::RecordAccessMode, RecordLength);
    if (m_state.DataFileNumber == 0) {
        m_routines.releaseDataFile();
        desktop::MessageBox(
            ReplacedText(m_state.DataFileName, 0) + QStringLiteral("\r\n\r\n") +
                CannotOpenText(m_state.DataFileName, m_routines.lastFailure(), existed),
            BoxCode::OKWithExclamation, QString());
        return;
    }
    qint32 addedAs = 0;
    qint32 length = 0;
    if (typed &&
        m_routines.store().RecordFileLength(m_state.DataFileNumber, length) == FileError::None &&
        length % RecordLength == 0) {
        const qint32 n = length / RecordLength + 1;
        if (writeWhole(n, typedRecord) == FileError::None)
            addedAs = n;
    }
    desktop::MessageBox(ReplacedText(m_state.DataFileName, addedAs, cutShort),
                        BoxCode::OKWithExclamation, QString());
    LoadFirstRecord();
}

void RecordOperations::ShowPreviousRecord()
{
    if (desktop::ProgramHasEnded() || !saveIfChanged())
        return;
    if (m_state.CurrentRecord == 1)
        desktop::MessageBox(QStringLiteral("This is the first entry of the file."),
                            BoxCode::OKWithExclamation, QStringLiteral("First Entry !"));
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
        desktop::MessageBox(QStringLiteral("This is the last entry of the file."),
                            BoxCode::OKWithExclamation, QStringLiteral("Last Entry !"));
    else
        ++m_state.CurrentRecord;
    showCurrent();
}

void RecordOperations::NewEntry()
{
    if (desktop::ProgramHasEnded() || m_state.DataFileNumber == 0)
        return;
    if (!stillHoldsFile() || !saveIfChanged())
        return;

    for (int i = 0; i < EntryView::BoxCount; ++i)
        m_view.setBoxText(i, QString());
    m_view.setBoxText(DayBox, QStringLiteral("1"));
    m_view.setBoxText(MonthBox, QStringLiteral("1"));
    m_view.setBoxText(YearBox, desktop::NumberText(1900));
    ReadBoxesIntoRecord();

    // The new entry is in the file at once, before anything is typed.
    if (const FileErrorCode e = writeWhole(m_state.RecordCount + 1, m_state.EditRecord)) {
        // The first entry of an empty file: no entry to go back to, so the
        // editor goes on without the file, as at any start-up that fails.
        if (m_state.RecordCount == 0) {
            giveUpFile(CannotOpenText(m_state.DataFileName, e, m_fileExisted));
            return;
        }
        desktop::MessageBox(CannotAddText(e), BoxCode::OKWithExclamation, QString());
        // Back to the entry that was on show, saved as it is.
        showCurrent();
        return;
    }
    ++m_state.RecordCount;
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
    const int sure =
        desktop::MessageBox(QStringLiteral("Really Delete Entry ??"),
                            BoxCode::YesNoQuestionNoDefault, QStringLiteral("Confirm Delete"));
    if (sure != BoxAnswer::Yes || m_state.DataFileNumber == 0)
        return;
    if (!stillHoldsFile())
        return;
    RecordStore& store = m_routines.store();
    const QString target = ResolvedDataFileName(store.calls(), m_state.DataFileName);

    if (m_state.RecordCount == 1) {
        deleteLastEntry(target);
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
    if (failure.step == ReplacementFailure::Step::FolderSync)
        desktop::MessageBox(QStringLiteral("The entry is deleted from %1, but %2.")
                                .arg(m_state.DataFileName, failure.reason()),
                            BoxCode::OKWithExclamation, QString());
}

void RecordOperations::deleteLastEntry(const QString& target)
{
    const int go = desktop::MessageBox(
        QStringLiteral("This is the last entry. Deleting it will delete the entire file.\r\n"
                       "\r\n"
                       " KV Birthdays will also be closed.\r\n"
                       "\r\n"
                       " Choose OK to delete the file."),
        BoxCode::OKCancelWithInformation, QStringLiteral("Deleting file!"));
    if (go != BoxAnswer::OK)
        return;
    RecordStore& store = m_routines.store();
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
    // Through a link it is the file that goes: the link stays and leads to
    // the new data file made at the next start.
    if (const FileErrorCode e = store.calls().remove(target)) {
        // Not removed (a folder the user may not write): said as every other
        // refused change, and the editor goes on with the entry.
        ReplacementFailure refused;
        refused.step = ReplacementFailure::Step::Remove;
        refused.code = e;
        cannotChange(refused);
        m_state.DataFileNumber = m_routines.GuardedOpen(
            m_state.DataFileName, FileRoutines::RecordAccessMode, RecordLength);
        if (m_state.DataFileNumber == 0) {
            // Without the file, the editor holds it no longer.
            m_routines.releaseDataFile();
            desktop::MessageBox(
                CannotOpenText(m_state.DataFileName, m_routines.lastFailure(), true),
                BoxCode::OKWithExclamation, QString());
            return;
        }
        showCurrent();
        return;
    }
    m_view.closeWindow();
}

void RecordOperations::cannotChange(const ReplacementFailure& failure)
{
    desktop::MessageBox(
        QStringLiteral("%1 could not be changed: %2.").arg(m_state.DataFileName, failure.reason()),
        BoxCode::OKWithExclamation, QString());
}

} // namespace natdesk
