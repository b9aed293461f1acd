/*
 * Chooses the data file's folder by putting each question about the system to a LocationCalls
 * object, so the rule itself touches no disk and reads no environment. LocateDataFile only looks,
 * and answers with a folder or a problem text. PrepareDataFolder starts from that answer and, for
 * a per-user folder not yet there, climbs to the nearest existing folder and makes the missing
 * ones downwards.
 */
#include "DataFileLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class SystemLocation final : public LocationCalls
{
public:
    bool anythingAt(const QString& path) override
    {
        const QFileInfo info(path);
        // exists() follows links and is false for one whose target is gone; isSymLink() makes such
        // a link count too.
        return info.exists() || info.isSymLink();
    }
    bool isFolder(const QString& path) override { return QFileInfo(path).isDir(); }
    bool mayWrite(const QString& folder) override
    {
        // The user's own right to write, as the system checks it at a
        // file's creation, not the mode bits alone.
        const QFileInfo info(folder);
        return info.isDir() && info.isWritable();
    }
    QString variable(const char* name) override { return qEnvironmentVariable(name); }
    bool systemInstall() override
    {
#ifdef KB_SYSTEM_INSTALL
        return true;
#else
        return false;
#endif
    }
    bool makePrivateFolder(const QString& folder) override
    {
        // Makes one level only and fails when the parent is missing, so callers go from the
        // outermost folder in.
        return QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

QString WithoutTrailingSlash(QString path)
{
    // Stops at one character, so the root "/" stays "/".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace

LocationCalls& SystemLocationCalls()
{
    static SystemLocation calls;
    return calls;
}

DataFileLocation LocateDataFile(const QString& programFolder, LocationCalls& calls)
{
    DataFileLocation location;
    const QString programs = WithoutTrailingSlash(QDir::cleanPath(programFolder));
    // A file already there wins even in a system install or an unwritable folder; the right to
    // write matters only without one.
    if (calls.anythingAt(programs + QStringLiteral("/Birthday.bdy")) ||
        (!calls.systemInstall() && calls.mayWrite(programs))) {
        location.folder = programs;
        return location;
    }
    location.perUser = true;
    const QString dataHome = calls.variable("XDG_DATA_HOME");
    const QString home = calls.variable("HOME");
    QString base;
    // An unset variable comes back empty, which is not absolute, so it falls through to HOME just
    // as a relative path does.
    if (QDir::isAbsolutePath(dataHome))
        base = QDir::cleanPath(dataHome);
    else if (QDir::isAbsolutePath(home))
        base = QDir::cleanPath(home) + QStringLiteral("/.local/share");
    else {
        location.problem =
            QStringLiteral("the programs' folder %1 cannot be written, and neither XDG_DATA_HOME "
                           "nor HOME names a folder for the data file")
                .arg(QDir::toNativeSeparators(programs));
        return location;
    }
    location.folder = WithoutTrailingSlash(base) + QStringLiteral("/korvane-birthdays");
    return location;
}

DataFileLocation PrepareDataFolder(const QString& programFolder, LocationCalls& calls)
{
    DataFileLocation location = LocateDataFile(programFolder, calls);
    if (!location.ok() || !location.perUser || calls.isFolder(location.folder))
        return location;

    // The folders missing on the way, from the outermost in.
    QStringList missing;
    // With only /home/a there, this collects /home/a/.local, then .local/share, then
    // .local/share/korvane-birthdays, in the order they must be made.
    for (QString path = location.folder; !calls.isFolder(path);) {
        // Not a folder, yet something has the name: a file, or a link that leads to no folder.
        if (calls.anythingAt(path)) {
            location.problem =
                QStringLiteral("the folder for the data file %1 cannot be made: %2 is in the way, "
                               "and it is no folder")
                    .arg(QDir::toNativeSeparators(location.folder), QDir::toNativeSeparators(path));
            return location;
        }
        missing.prepend(path);
        const QString parent = QFileInfo(path).path();
        // The root is its own parent; without this stop the climb would never end.
        if (parent == path)
            break;
        path = parent;
    }
    for (const QString& path : std::as_const(missing)) {
        // The first failure ends the work; folders made before it stay. Asking mayWrite()
        // afterwards only picks the wording.
        if (!calls.makePrivateFolder(path)) {
            const QString parent = QFileInfo(path).path();
            location.problem =
                QStringLiteral("the folder for the data file %1 cannot be made: %2")
                    .arg(QDir::toNativeSeparators(location.folder),
                         calls.mayWrite(parent) ? QStringLiteral("the system refused to make %1")
                                                      .arg(QDir::toNativeSeparators(path))
                                                : QStringLiteral("the folder %1 cannot be written")
                                                      .arg(QDir::toNativeSeparators(parent)));
            return location;
        }
    }
    return location;
}
