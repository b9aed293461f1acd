#pragma once

#include "FileCalls.h"

#include <QByteArray>
#include <QString>

// Why a whole-file change could not be made. The data file is untouched then.
struct ReplacementFailure
{
    enum class Step {
        None,
        HardLinks,     // the data file has more names than one
        TakenByFolder, // a folder has the temporary file's name
        Leftover,      // what has the temporary file's name cannot be removed
        Create,
        Write,
        Sync,
        Close,
        Rename,
        Read,     // reading the data file's own records
        Replaced, // another program replaced or removed the file since it was read
        Remove,   // removing the data file itself (its last entry deleted)
        // The new file is in place, but its name may not be on the disk yet:
        // the folder could not be synced. The only step after which the
        // change is made.
        FolderSync,
    };
    Step step = Step::None;
    FileErrorCode code = FileError::None;
    QString temporaryName;

    explicit operator bool() const { return step != Step::None; }
    // "the folder cannot be written", "the disk is full": for a message that
    // names the file first.
    QString reason() const;
};

// The name of the temporary file beside data file `target` (links resolved):
// "~~Tmp~~.Tmp" for "Birthday.bdy", "~~Tmp~~.NAME.Tmp" for any other name, so
// that two data files in one folder never share one.
QString TemporaryFileNameFor(const QString& target);

// `name` with a symbolic link at its end followed to the file itself; `name`
// unchanged when it is no link or cannot be resolved.
QString ResolvedDataFileName(FileCalls& calls, const QString& name);

// Gives a data file new content in one step. begin() makes the temporary file
// beside it, always as a new file of its own: whatever has that name (a file
// left by a run that was stopped, or a link) is removed first, and the file is
// then created exclusively, without following a link, with the data file's
// permissions. write() appends to it; commit() puts it on the disk and renames
// it over the data file, so that at every instant the data file is the whole
// old file or the whole new one. A data file with more than one hard link is
// refused in begin(): replacing it would part it from its other names.
//
// After a failure the temporary file is gone (as far as the system lets us)
// and the data file is as it was. The caller holds the data file's hold.
class FileReplacement
{
public:
    // `target`: the data file itself, links resolved.
    FileReplacement(FileCalls& calls, const QString& target);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    bool begin();
    bool write(const QByteArray& bytes);
    // finish() then putInPlace().
    bool commit();
    // Puts the new content on the disk and closes it.
    bool finish();
    // Renames it over the data file (whose open handles the caller may close
    // first: some systems refuse to replace a file that is open), then syncs
    // the folder: true once the rename is made, see unsynced().
    bool putInPlace();
    // The file the content was read from (FileId() for none): putInPlace()
    // refuses to rename over any other (one that another program put at the
    // name since, or none), and where the system can swap two names in one
    // step no such file is lost, however late it came.
    void expect(const FileCalls::FileId& id)
    {
        m_expected = id;
        m_expecting = true;
    }
    // After a putInPlace() that succeeded: whether the folder's sync failed.
    bool unsynced() const { return m_failure.step == ReplacementFailure::Step::FolderSync; }
    // Gives up: the temporary file goes, the data file stays.
    void abandon();
    // For a caller whose own step failed (a read of the data file).
    void fail(ReplacementFailure::Step step, FileErrorCode code);

    const ReplacementFailure& failure() const { return m_failure; }
    QString temporaryName() const { return m_temporary; }

private:
    bool putOverExpected();
    bool checkSwapped();
    bool failed(ReplacementFailure::Step step, FileErrorCode code);

    FileCalls& m_calls;
    QString m_target;
    QString m_temporary;
    FileCalls::Handle m_handle = -1;
    bool m_open = false;
    bool m_created = false;
    bool m_finished = false;
    qint64 m_written = 0;
    FileCalls::FileId m_expected;
    bool m_expecting = false;
    ReplacementFailure m_failure;
};
