/*
 * Finds, reads and replaces the file that holds a collection's state, with the file system reached
 * through OwnFolderCalls. Reading and saving both begin with OpenStateFolder() and then work by
 * file name inside the open folder, which has to be closed on each way out after that. Saving
 * writes a second file beside the first, syncs and closes it, and only then renames it, so the
 * order of these steps is what keeps the old state whole until the new one is complete.
 */
#include "dav/PublishStateFile.h"

#include "FileReplacement.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QStandardPaths>

namespace natport {

QString PublishStatePath(const QString& url, const QString& user, const QString& dataFile)
{
    // The line breaks keep the three parts apart: without them a URL ending in x and a user y
    // would give the same key as the shorter URL and a user xy. The first 32 hex digits stand for
    // 128 bits of the hash.
    const QByteArray key =
        QCryptographicHash::hash((url + u'\n' + user + u'\n' + dataFile).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/korvane-birthdays/collection-%1.state").arg(QString::fromLatin1(key));
}

QString DataFileKey(const QString& dataFile)
{
    const QFileInfo info(dataFile);
    // canonicalFilePath() is empty for a file that does not exist; the absolute path then serves,
    // with its links unresolved.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

namespace {

using Refusal = OwnFolderCalls::Refusal;

// Empty text means no refusal, and OpenStateFolder() relies on that; a new kind of refusal needs
// its own text here.
QString FolderRefusalText(Refusal refusal, const QString& folder)
{
    switch (refusal) {
    case Refusal::Link: return QStringLiteral("the folder %1 is a symbolic link").arg(folder);
    case Refusal::NotOrdinary: return QStringLiteral("%1 is no folder").arg(folder);
    case Refusal::OthersOwn:
        return QStringLiteral("the folder %1 belongs to another user").arg(folder);
    case Refusal::None: break;
    }
    return {};
}

QString FileRefusalText(Refusal refusal, const QString& path)
{
    switch (refusal) {
    case Refusal::Link: return QStringLiteral("%1 is a symbolic link").arg(path);
    case Refusal::NotOrdinary: return QStringLiteral("%1 is no ordinary file").arg(path);
    case Refusal::OthersOwn: return QStringLiteral("%1 belongs to another user").arg(path);
    case Refusal::None: break;
    }
    return {};
}

// The state's folder, open; false with `refused` or `error` when it is not
// to be used.
bool OpenStateFolder(OwnFolderCalls& calls, const QString& path, OwnFolderCalls::Handle& folder,
                     QString& refused, FileErrorCode& error)
{
    const QString dir = QFileInfo(path).absolutePath();
    Refusal refusal = Refusal::None;
    // There are two ways to fail: a failed call sets `error` and leaves `refused` untouched, while
    // a refusal sets `refused` and leaves `error` clear. SavePublishState() tells them apart by
    // the code.
    error = calls.openFolder(dir, folder, refusal);
    if (error)
        return false;
    refused = FolderRefusalText(refusal, dir);
    return refused.isEmpty();
}

} // namespace

StateFileReading ReadStateFile(const QString& path, OwnFolderCalls& calls)
{
    StateFileReading reading;
    OwnFolderCalls::Handle folder = 0;
    FileErrorCode error = FileError::None;
    if (!OpenStateFolder(calls, path, folder, reading.refused, error))
        return reading;
    OwnFolderCalls::Entry entry;
    QByteArray text;
    // A failed read leaves the reading empty, just as if there were no state; neither `refused`
    // nor `tooLarge` is set for it.
    if (calls.read(folder, QFileInfo(path).fileName(), kStateBound, text, entry) ==
        FileError::None) {
        reading.refused = FileRefusalText(entry.refusal(), path);
        // The bound is 64 * 1024 * 1024 = 67108864 bytes: a file of exactly that size is still
        // taken, one byte more is too large.
        reading.tooLarge = reading.refused.isEmpty() && entry.size > kStateBound;
        if (reading.refused.isEmpty() && !reading.tooLarge)
            reading.text = text;
    }
    calls.closeFolder(folder);
    return reading;
}

QByteArray LoadPublishStateText(const QString& path, OwnFolderCalls& calls)
{
    return ReadStateFile(path, calls).text;
}

PublishState LoadPublishState(const QString& path, OwnFolderCalls& calls)
{
    return ReadPublishState(LoadPublishStateText(path, calls));
}

bool SavePublishState(const QString& path, const PublishState& state, QString& error,
                      OwnFolderCalls& calls)
{
    OwnFolderCalls::Handle folder = 0;
    FileErrorCode code = FileError::None;
    if (!OpenStateFolder(calls, path, folder, error, code)) {
        if (code)
            error = QStringLiteral("cannot make the folder %1").arg(QFileInfo(path).absolutePath());
        return false;
    }
    const QString name = QFileInfo(path).fileName();
    // The new file lies in the same folder as the old one, so the rename never has to cross file
    // systems.
    const QString temporary = u'.' + name + QStringLiteral(".new");
    ReplacementFailure failure;
    OwnFolderCalls::Entry there;
    code = calls.inspect(folder, name, there);
    if (!code && there.refusal() != Refusal::None) {
        error = FileRefusalText(there.refusal(), path);
        calls.closeFolder(folder);
        return false;
    }
    // A file left by a run that was stopped goes first.
    OwnFolderCalls::Entry left;
    if (!code && calls.inspect(folder, temporary, left) == FileError::None &&
        left.kind != OwnFolderCalls::Entry::Kind::Missing)
        calls.remove(folder, temporary);
    OwnFolderCalls::Handle file = 0;
    bool created = false;
    if (!code) {
        code = calls.create(folder, temporary, file);
        // The step is noted before its code is looked at; it matters only when `code` is set, and
        // then names the step that failed.
        failure.step = ReplacementFailure::Step::Create;
        created = !code;
    }
    if (created) {
        code = calls.write(file, PublishStateText(state));
        failure.step = ReplacementFailure::Step::Write;
        if (!code) {
            // The bytes are synced before the rename; otherwise a crash could leave the final name
            // on a file whose content never reached the disk.
            code = calls.sync(file);
            failure.step = ReplacementFailure::Step::Sync;
        }
        // The file is closed even after a failed write or sync. An error from closing counts only
        // when there was none before, so the first cause is the one reported.
        const FileErrorCode closed = calls.close(file);
        if (!code && closed) {
            code = closed;
            failure.step = ReplacementFailure::Step::Close;
        }
        if (!code) {
            code = calls.replace(folder, temporary, name);
            failure.step = ReplacementFailure::Step::Rename;
        }
        if (code)
            calls.remove(folder, temporary);
    }
    // A folder sync that fails after the rename still counts as kept: at
    // worst the next run finds the old state and compares the bodies again.
    if (!code)
        calls.syncFolder(folder);
    // Failures after the inspection do not return early, so that they too pass this line.
    calls.closeFolder(folder);
    if (code) {
        failure.code = code;
        error = failure.reason();
        return false;
    }
    return true;
}

} // namespace natport
