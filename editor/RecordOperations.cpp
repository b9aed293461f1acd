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
    m_shownRecord = 0;
    m_state.DataFileNumber = openDataFile();
    // An empty window would look as if every entry were lost: every failure
    // is told, also those the file-error dialog has no box for, in one box.
    if (m_state.DataFileNumber == 0)
        desktop::MessageBox(CannotOpenText(m_state.DataFileName, m_routines.lastFailure(), existed),
                            BoxCode::OKWithExclamation, QString());
    // Enabled even without a file: every operation of the frame checks for one.
    m_view.enableFileFrame();
    LoadFirstRecord();
}

qint16 RecordOperations::openDataFile()
{
    // "That file is already open." alone would not say that the editor goes
    // on without the file; the caller's box says both.
    m_routines.setHeldFileToldByCaller(true);
    const qint16 number =
        m_routines.GuardedOpen(m_state.DataFileName, FileRoutines::RecordAccessMode, RecordLength);
    m_routines.setHeldFileToldByCaller(false);
    return number;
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
    // Another program may have cut the file or added to it since it was
    // counted: the position counts what it holds now.
    if (!m_recounting) {
        bool told = false;
        if (!recount(m_state.CurrentRecord, told))
            return false;
        if (m_state.CurrentRecord > m_state.RecordCount)
            return showFromFirst();
    }
    QByteArrayView bytes;
    const FileErrorCode e =
        m_routines.store().ReadRecordBytes(m_state.DataFileNumber, m_state.CurrentRecord, bytes);
    // Cut short in the moment since it was measured: told as above.
    if (e == FileError::InputPastEnd && !m_recounting) {
        desktop::MessageBox(CutShortText(m_state.DataFileName, m_state.CurrentRecord),
                            BoxCode::OKWithExclamation, QString());
        return showFromFirst();
    }
    if (failed(e))
        return false;
    m_shownBytes = bytes.toByteArray();
    m_shownRecord = m_state.CurrentRecord;
    m_state.EditRecord = BirthdayRecord::decode(m_shownBytes);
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

bool RecordOperations::showFromFirst()
{
    // Nothing is made up for the entries that are gone.
    m_recounting = true;
    m_shownRecord = 0;
    LoadFirstRecord();
    m_recounting = false;
    return !desktop::ProgramHasEnded();
}

bool RecordOperations::recount(qint32 wanted, bool& told)
{
    told = false;
    qint32 length = 0;
    if (failed(m_routines.store().RecordFileLength(m_state.DataFileNumber, length)))
        return false;
    const qint32 count = length / RecordLength;
    const qint32 gone = wanted > count ? wanted : (m_shownRecord > count ? m_shownRecord : 0);
    if (gone > 0) {
        desktop::MessageBox(CutShortText(m_state.DataFileName, gone), BoxCode::OKWithExclamation,
                            QString());
        // Told once: the entry gone is no longer the one on show.
        m_shownRecord = 0;
        told = true;
    }
    m_state.RecordCount = count;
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
    // Only over the entry as it was read: another program may have written
    // the file in place meanwhile (a copy over it, a tool that syncs it).
    switch (entryOnDisk()) {
    case OnDisk::Same: break;
    case OnDisk::Rewritten: keepTyped(FileChange::Rewritten); return false;
    case OnDisk::CutShort: keepTyped(FileChange::CutShort); return false;
    case OnDisk::Ended: return false;
    }
    // Just read and found as shown: the bytes the write puts back if it fails.
    if (const FileErrorCode e =
            writeWhole(m_state.CurrentRecord, m_state.EditRecord, &m_shownBytes)) {
        if (e == FileError::InputPastEnd) {
            keepTyped(FileChange::CutShort);
            return false;
        }
        desktop::MessageBox(CannotSaveText(e, m_saveMoment), BoxCode::OKWithExclamation, QString());
        return false;
    }
    return true;
}

FileErrorCode RecordOperations::writeWhole(qint32 n, const BirthdayRecord& record,
                                           const QByteArray* there)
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
    // What is there now, a whole record or the bytes after the last whole
    // one (which a record added overwrites), to be put back if the write fails.
    FileCalls& calls = store.calls();
    QByteArray old(qMin<qint64>(RecordLength, length - at), Qt::Uninitialized);
    if (there && there->size() == old.size()) {
        old = *there;
    } else if (!old.isEmpty()) {
        qint64 got = 0;
        if (const FileErrorCode e =
                calls.readAt(store.handle(number), at, old.data(), old.size(), got))
            return e;
        old.truncate(got);
    }
    FileErrorCode e = store.WriteRecord(number, n, record);
    if (e == FileError::None)
        e = WriteThrough(store, number);
    if (e == FileError::None)
        return e;
    // Whole or not at all: what was there comes back and the length is as it
    // was, so the file never holds a part of a record.
    const FileCalls::Handle handle = store.handle(number);
    if (!old.isEmpty())
        calls.writeAt(handle, at, old.constData(), old.size());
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
    keepTyped(FileChange::Replaced);
    return false;
}

RecordOperations::OnDisk RecordOperations::entryOnDisk()
{
    QByteArrayView now;
    const FileErrorCode e =
        m_routines.store().ReadRecordBytes(m_state.DataFileNumber, m_state.CurrentRecord, now);
    if (e == FileError::InputPastEnd)
        return OnDisk::CutShort;
    if (failed(e))
        return OnDisk::Ended;
    return m_state.CurrentRecord == m_shownRecord && now == m_shownBytes ? OnDisk::Same
                                                                         : OnDisk::Rewritten;
}

void RecordOperations::keepTyped(FileChange change)
{
    // What was typed is kept: it is added to the file as it is now.
    ReadBoxesIntoRecord();
    const bool typed = !(m_state.EditRecord == m_state.LoadedRecord);
    const BirthdayRecord typedRecord = m_state.EditRecord;
    const qint32 entry = m_state.CurrentRecord;

    if (change == FileChange::Replaced) {
        m_routines.store().CloseFile(m_state.DataFileNumber);
        m_state.DataFileNumber = 0;
        m_shownRecord = 0;
        const bool existed = somethingAtName();
        m_state.DataFileNumber = openDataFile();
        if (m_state.DataFileNumber == 0) {
            m_routines.releaseDataFile();
            desktop::MessageBox(
                ReplacedText(m_state.DataFileName, 0) + QStringLiteral("\r\n\r\n") +
                    CannotOpenText(m_state.DataFileName, m_routines.lastFailure(), existed),
                BoxCode::OKWithExclamation, QString());
            return;
        }
    }
    qint32 addedAs = 0;
    FileErrorCode notAdded = FileError::None;
    if (typed) {
        // After the last whole entry, over any bytes that make no entry.
        qint32 length = 0;
        notAdded = m_routines.store().RecordFileLength(m_state.DataFileNumber, length);
        if (notAdded == FileError::None) {
            const qint32 n = length / RecordLength + 1;
            notAdded = writeWhole(n, typedRecord);
            if (notAdded == FileError::None)
                addedAs = n;
        }
    }
    desktop::MessageBox(
        ReplacedText(m_state.DataFileName, addedAs, change, entry, notAdded, m_saveMoment),
        BoxCode::OKWithExclamation, QString());
    if (notAdded != FileError::None) {
        // Kept in the boxes: the next move finds the file still changed
        // under the entry on show and tries again.
        qint32 count = 0;
        if (m_routines.store().CountRecords(m_state.DataFileNumber, count) == FileError::None)
            m_state.RecordCount = count;
        return;
    }
    showFromFirst();
}

bool RecordOperations::measureForMove(bool& gone)
{
    gone = false;
    if (m_state.DataFileNumber == 0)
        return true;
    qint32 length = 0;
    if (failed(m_routines.store().RecordFileLength(m_state.DataFileNumber, length)))
        return false;
    const qint32 count = length / RecordLength;
    // A cut that took the entry on show is told by the show that follows.
    gone = count < m_state.CurrentRecord;
    if (!gone)
        m_state.RecordCount = count;
    return true;
}

void RecordOperations::ShowPreviousRecord()
{
    if (desktop::ProgramHasEnded() || !saveIfChanged())
        return;
    // The move goes by the entries the file holds now.
    bool gone = false;
    if (!measureForMove(gone))
        return;
    if (m_state.CurrentRecord == 1) {
        if (!gone)
            desktop::MessageBox(QStringLiteral("This is the first entry of the file."),
                                BoxCode::OKWithExclamation, QStringLiteral("First Entry !"));
    } else {
        --m_state.CurrentRecord;
    }
    // After the box too: the same entry is read and shown again.
    showCurrent();
}

void RecordOperations::ShowNextRecord()
{
    if (desktop::ProgramHasEnded() || !saveIfChanged())
        return;
    bool gone = false;
    if (!measureForMove(gone))
        return;
    if (m_state.CurrentRecord >= m_state.RecordCount) {
        if (!gone)
            desktop::MessageBox(QStringLiteral("This is the last entry of the file."),
                                BoxCode::OKWithExclamation, QStringLiteral("Last Entry !"));
    } else {
        ++m_state.CurrentRecord;
    }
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

    // After the entries the file holds now, never over one another program
    // added; a cut that took the entry on show is told.
    bool told = false;
    if (!recount(0, told))
        return;
    // The new entry is in the file at once, before anything is typed.
    if (const FileErrorCode e = writeWhole(m_state.RecordCount + 1, m_state.EditRecord)) {
        // The first entry of an empty file: no entry to go back to, so the
        // editor goes on without the file, as at any start-up that fails.
        if (m_state.RecordCount == 0) {
            giveUpFile(CannotOpenText(m_state.DataFileName, e, m_fileExisted));
            return;
        }
        desktop::MessageBox(CannotAddText(e), BoxCode::OKWithExclamation, QString());
        // Back to the entry that was on show, saved as it is (or, when the
        // file was cut under it, to the file's first entry).
        if (told)
            showFromFirst();
        else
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
    // The entry to delete is the one on show, as it was read: one another
    // program wrote in its place is left as it is.
    switch (entryOnDisk()) {
    case OnDisk::Same: break;
    case OnDisk::CutShort: {
        // Gone already: told, and the file shown as it is.
        bool told = false;
        if (recount(m_state.CurrentRecord, told))
            showFromFirst();
        return;
    }
    case OnDisk::Rewritten:
        desktop::MessageBox(NotDeletedText(m_state.DataFileName, m_state.CurrentRecord),
                            BoxCode::OKWithExclamation, QString());
        showFromFirst();
        return;
    case OnDisk::Ended: return;
    }
    RecordStore& store = m_routines.store();
    const QString target = ResolvedDataFileName(store.calls(), m_state.DataFileName);
    // Entries another program added behind the last one counted go along.
    qint32 length = 0;
    if (failed(store.RecordFileLength(m_state.DataFileNumber, length)))
        return;
    m_state.RecordCount = qMax(m_state.RecordCount, length / RecordLength);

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
    m_shownRecord = 0; // the entry on show is gone with the deletion, not by a cut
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
