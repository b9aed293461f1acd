#include "FileReplacement.h"

#include <QDir>

QString ReplacementFailure::reason() const
{
    using S = Step;
    if (step == S::HardLinks)
        return QStringLiteral("it has more than one hard link, and replacing it would part them");
    if (step == S::TakenByFolder)
        return QStringLiteral("a folder is in the way of its temporary file %1").arg(temporaryName);
    if (step == S::Read && code == FileError::InputPastEnd)
        return QStringLiteral("another program cut it short while it was open");
    if (step == S::Replaced && code != FileError::Internal)
        return QStringLiteral("another program replaced it after it was read, and its file "
                              "could not be put back: it is kept as %1 (%2, error %3)")
            .arg(temporaryName, QString::fromLatin1(FileError::describe(code)))
            .arg(code);
    if (step == S::Replaced)
        return QStringLiteral("another program replaced or removed it after it was read");
    if (step == S::FolderSync && code == FileError::DeviceIO)
        return QStringLiteral("the change may not be on the disk yet: the disk failed to write "
                              "its folder");
    if (step == S::FolderSync)
        return QStringLiteral("the change may not be on the disk yet: its folder could not be "
                              "synced (%1, error %2)")
            .arg(QString::fromLatin1(FileError::describe(code)))
            .arg(code);
    switch (code) {
    case FileError::PermissionDenied:
        if (step == S::Write || step == S::Sync || step == S::Close || step == S::Read)
            return QStringLiteral("access is denied");
        return QStringLiteral("the folder cannot be written");
    case FileError::DiskFull: return QStringLiteral("the disk is full");
    case FileError::DeviceIO: return QStringLiteral("the disk failed to read or write");
    case FileError::OwnerNotKept:
        return QStringLiteral("it belongs to another user or group, whose ownership a new file "
                              "made by this user cannot have");
    case FileError::LinkLoop: return QStringLiteral("its symbolic links lead round in a loop");
    case FileError::PathFileAccess:
        if (step == S::Create)
            return QStringLiteral("its temporary file %1 cannot be made").arg(temporaryName);
        break;
    default: break;
    }
    return QStringLiteral("%1 (error %2)")
        .arg(QString::fromLatin1(FileError::describe(code)))
        .arg(code);
}

QString TemporaryFileNameFor(const QString& target)
{
    // For "/data/x.bdy" the cut is 5 and the result "/data/~~Tmp~~.x.bdy.Tmp". A bare name has no
    // separator, so the cut is -1 and the folder part comes out empty.
    const qsizetype cut = qMax(target.lastIndexOf(u'/'), target.lastIndexOf(QDir::separator()));
    const QString name = target.mid(cut + 1);
    const QString temporary = name == u"Birthday.bdy" ? QStringLiteral("~~Tmp~~.Tmp")
                                                      : QStringLiteral("~~Tmp~~.%1.Tmp").arg(name);
    return target.left(cut + 1) + temporary;
}

QString ResolvedDataFileName(FileCalls& calls, const QString& name)
{
    QString target;
    // An empty target counts as a failed call, so the given name is used.
    return calls.resolveLink(name, target) == FileError::None && !target.isEmpty() ? target : name;
}

FileReplacement::FileReplacement(FileCalls& calls, const QString& target)
    : m_calls(calls), m_target(target), m_temporary(TemporaryFileNameFor(target))
{
    m_failure.temporaryName = QDir::fromNativeSeparators(m_temporary).section(u'/', -1);
}

FileReplacement::~FileReplacement()
{
    // m_created is cleared once the rename is made, so this removes only a temporary file that
    // never got into place.
    if (m_created)
        abandon();
}

bool FileReplacement::failed(ReplacementFailure::Step step, FileErrorCode code)
{
    // The cause is stored before the cleanup, and abandon() ignores the results of its own calls,
    // so they cannot overwrite it.
    m_failure.step = step;
    m_failure.code = code;
    abandon();
    return false;
}

void FileReplacement::fail(ReplacementFailure::Step step, FileErrorCode code)
{
    failed(step, code);
}

bool FileReplacement::begin()
{
    using S = ReplacementFailure::Step;
    using Kind = FileCalls::Entry::Kind;
    FileCalls::Entry data;
    // None is 0, so this branch, like the similar ones below, is entered only on a failure. A
    // target that does not exist yet has the kind Missing and passes.
    if (const FileErrorCode e = m_calls.inspect(m_target, data))
        return failed(S::Read, e);
    if (data.kind == Kind::File && data.links > 1)
        return failed(S::HardLinks, FileError::Internal);

    FileCalls::Entry leftover;
    if (const FileErrorCode e = m_calls.inspect(m_temporary, leftover))
        return failed(S::Leftover, e);
    if (leftover.kind == Kind::Folder)
        return failed(S::TakenByFolder, FileError::PathFileAccess);
    // A file left by a run that was stopped, or anything planted there: only
    // the name goes, never what a link leads to.
    if (leftover.kind != Kind::Missing) {
        // This has to come before createNew(), which fails when anything at all has the name.
        if (const FileErrorCode e = m_calls.remove(m_temporary))
            return failed(S::Leftover, e);
    }
    if (const FileErrorCode e = m_calls.createNew(m_temporary, m_target, m_handle))
        return failed(S::Create, e);
    // Set only now, so that a failure further up never makes abandon() close or remove something
    // this object did not create.
    m_open = true;
    m_created = true;
    m_written = 0;
    return true;
}

bool FileReplacement::write(const QByteArray& bytes)
{
    if (!m_open)
        return false;
    if (const FileErrorCode e =
            m_calls.writeAt(m_handle, m_written, bytes.constData(), bytes.size()))
        return failed(ReplacementFailure::Step::Write, e);
    // The byte count is also the next offset: blocks of 100 and 50 bytes go to offsets 0 and 100
    // and leave 150 here.
    m_written += bytes.size();
    return true;
}

bool FileReplacement::commit()
{
    return finish() && putInPlace();
}

bool FileReplacement::finish()
{
    using S = ReplacementFailure::Step;
    if (!m_open)
        return false;
    // The content must be on the disk before the rename, or a crash could leave the data file's
    // name on a file whose bytes never got there.
    if (const FileErrorCode e = m_calls.sync(m_handle))
        return failed(S::Sync, e);
    // Cleared before the call, so that abandon() does not close the same handle a second time when
    // close() fails.
    m_open = false;
    if (const FileErrorCode e = m_calls.close(m_handle))
        return failed(S::Close, e);
    m_finished = true;
    return true;
}

bool FileReplacement::putInPlace()
{
    using S = ReplacementFailure::Step;
    if (!m_finished)
        return false;
    if (m_expecting) {
        if (!putOverExpected())
            return false;
    } else if (const FileErrorCode e = m_calls.replace(m_temporary, m_target)) {
        return failed(S::Rename, e);
    }
    m_created = false;
    m_finished = false;
    if (const FileErrorCode e = m_calls.syncFolder(m_target)) {
        m_failure.step = S::FolderSync;
        m_failure.code = e;
    }
    return true;
}

// The new file takes the name only while it leads to the file that was read
// (or to none), with no moment between the check and the change: the names
// are swapped in one step and the file that came out is looked at; one that
// is not the file read goes back at once. A data file that was missing is
// made only where the name is still free.
bool FileReplacement::putOverExpected()
{
    using S = ReplacementFailure::Step;
    FileErrorCode e = FileError::None;
    if (m_expected.exists) {
        e = m_calls.exchange(m_temporary, m_target);
        if (e == FileError::None)
            return checkSwapped();
    } else {
        e = m_calls.placeNew(m_temporary, m_target);
        if (e == FileError::None)
            return true;
    }
    if (e != FileError::NotSupported) {
        // Refused because the name is gone, or taken where it was free.
        FileCalls::FileId now;
        if (m_calls.identify(m_target, now) == FileError::None && !(now == m_expected))
            return failed(S::Replaced, FileError::Internal);
        return failed(S::Rename, e);
    }
    // Where the system cannot swap names or keep a taken one: the narrowest
    // check there is, right before the rename. A file another program puts at
    // the name between the two is lost.
    FileCalls::FileId now;
    if (const FileErrorCode e2 = m_calls.identify(m_target, now))
        return failed(S::Read, e2);
    if (!(now == m_expected))
        return failed(S::Replaced, FileError::Internal);
    if (const FileErrorCode e2 = m_calls.replace(m_temporary, m_target))
        return failed(S::Rename, e2);
    return true;
}

// After the swap: the temporary name holds what the data file's name led
// to. The file read goes; any other goes back to its name.
bool FileReplacement::checkSwapped()
{
    using S = ReplacementFailure::Step;
    FileCalls::FileId out;
    const FileErrorCode looked = m_calls.identify(m_temporary, out);
    if (looked == FileError::None && out == m_expected) {
        // Left behind, it is a leftover the next replacement removes.
        m_calls.remove(m_temporary);
        return true;
    }
    if (const FileErrorCode back = m_calls.exchange(m_temporary, m_target)) {
        // The other program's file stays under the temporary name, and the
        // new content is at the data file's name: neither is removed.
        m_created = false;
        m_finished = false;
        m_failure.step = S::Replaced;
        m_failure.code = back;
        return false;
    }
    return failed(S::Replaced, FileError::Internal);
}

void FileReplacement::abandon()
{
    // Closed first, since some systems refuse to remove an open file. The flags make a second call
    // harmless, and m_failure is left alone.
    if (m_open) {
        m_calls.close(m_handle);
        m_open = false;
    }
    if (m_created) {
        m_calls.remove(m_temporary);
        m_created = false;
    }
    m_finished = false;
}
