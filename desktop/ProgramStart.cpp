#include "ProgramStart.h"

#include "DataFileLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace desktop {
namespace {

class ProcessLauncher final : public ProgramLauncher
{
public:
    bool start(const QString& path, const QString& folder) override
    {
        // Detached, the new program outlives this one; the result tells only whether it started,
        // not how it ends.
        return QProcess::startDetached(path, {}, folder);
    }
};

ProgramLauncher* g_launcher = nullptr;
QString g_programFolder;
LocationCalls* g_locationCalls = nullptr;

} // namespace

QString ProgramFolder()
{
    return g_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : g_programFolder;
}

void installProgramFolder(const QString& folder)
{
    g_programFolder = folder;
}

bool EnterDataFolder(QString& problem)
{
    const DataFileLocation location = PrepareDataFolder(
        ProgramFolder(), g_locationCalls ? *g_locationCalls : SystemLocationCalls());
    if (!location.ok()) {
        problem = location.problem;
        return false;
    }
    if (!QDir::setCurrent(location.folder)) {
        problem = QStringLiteral("the folder of the data file %1 could not be made the current "
                                 "folder")
                      .arg(QDir::toNativeSeparators(location.folder));
        return false;
    }
    return true;
}

void installLocationCalls(LocationCalls* calls)
{
    g_locationCalls = calls;
}

void installProgramLauncher(ProgramLauncher* launcher)
{
    g_launcher = launcher;
}

QString ProgramBesideSelf(const QString& bareName)
{
#ifdef Q_OS_WIN
    const QString fileName = bareName + QStringLiteral(".exe");
#else
    const QString fileName = bareName;
#endif
    const QFileInfo info(QDir(ProgramFolder()), fileName);
    // Folders can count as executable too, so isFile is needed to turn away a folder of that name.
    if (!info.isFile() || !info.isExecutable())
        return {};
    return info.absoluteFilePath();
}

bool StartProgramBesideSelf(const QString& bareName)
{
    const QString path = ProgramBesideSelf(bareName);
    if (path.isEmpty())
        return false;
    static ProcessLauncher process;
    return (g_launcher ? g_launcher : &process)->start(path, ProgramFolder());
}

} // namespace desktop
