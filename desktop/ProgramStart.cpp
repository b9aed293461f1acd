#include "ProgramStart.h"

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
        return QProcess::startDetached(path, {}, folder);
    }
};

ProgramLauncher* g_launcher = nullptr;

} // namespace

bool EnterProgramFolder()
{
    return QDir::setCurrent(QCoreApplication::applicationDirPath());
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
    const QFileInfo info(QDir(QCoreApplication::applicationDirPath()), fileName);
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
    return (g_launcher ? g_launcher : &process)->start(path, QCoreApplication::applicationDirPath());
}

} // namespace desktop
