/*
 * Finds, reads and replaces the file that holds a PublishState. A path made from the URL, user and
 * data file leads to one file; loading hands its bytes to ReadPublishState(), and saving writes
 * PublishStateText() through a FileReplacement. A load that fails is not reported apart from an
 * absent file, while a save that fails gives its reason.
 */
#include "dav/PublishStateFile.h"

#include "FileReplacement.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QStandardPaths>

namespace natport {

QString PublishStatePath(const QString& url, const QString& user, const QString& dataFile)
{
    // The line breaks keep the parts apart, so moving a character from the end of one to the start
    // of the next gives another key. 32 hex digits are the first 128 bits of the hash.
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
    // canonicalFilePath() is empty for a file that does not exist; the absolute name then stands
    // in, with its links not resolved.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

namespace {

// The whole text of an ordinary file; false when there is none or it cannot
// be read.
bool ReadWhole(FileCalls& calls, const QString& path, QByteArray& text)
{
    bool exists = false;
    FileCalls::Handle handle = 0;
    if (calls.isOrdinaryFile(path, exists) != FileError::None || !exists ||
        calls.open(path, FileCalls::Access::ReadOnly, handle) != FileError::None)
        return false;
    qint64 size = 0;
    bool ok = calls.size(handle, size) == FileError::None;
    if (ok) {
        text.resize(qsizetype(size));
        qint64 got = 0;
        // A read that gives fewer bytes than the size counts as a failure. `text` may then hold
        // unfinished bytes, which LoadPublishStateText() drops.
        ok = calls.readAt(handle, 0, text.data(), size, got) == FileError::None && got == size;
    }
    // Reached on each path after a successful open, so the handle is released even when the size
    // or the read failed.
    calls.close(handle);
    return ok;
}

} // namespace

QByteArray LoadPublishStateText(const QString& path, FileCalls& calls)
{
    QByteArray text;
    return ReadWhole(calls, path, text) ? text : QByteArray();
}

PublishState LoadPublishState(const QString& path, FileCalls& calls)
{
    return ReadPublishState(LoadPublishStateText(path, calls));
}

bool SavePublishState(const QString& path, const PublishState& state, QString& error,
                      FileCalls& calls, FolderCalls& folders)
{
    // The folder has to exist first, since the new file is written beside the old one.
    const QString folder = QFileInfo(path).absolutePath();
    if (folders.make(folder) != FileError::None) {
        error = QStringLiteral("cannot make the folder %1").arg(folder);
        return false;
    }
    // A folder sync that fails after the rename still counts as kept: at
    // worst the next run finds the old state and compares the bodies again.
    FileReplacement file(calls, ResolvedDataFileName(calls, path));
    // The first step that fails stops the ones after it, so commit() runs only after a complete
    // write.
    if (!file.begin() || !file.write(PublishStateText(state)) || !file.commit()) {
        error = file.failure().reason();
        return false;
    }
    return true;
}

} // namespace natport
