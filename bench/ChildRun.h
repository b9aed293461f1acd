#pragma once

// Running another program from a benchmark: its wall time, its peak memory
// (the resident set the system reports for that one child) and its status.
// The program runs in the surroundings every test gives the programs it
// runs: a private home, the clock in UTC and the C locale.

#include "ProgramRunner.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench {

struct ChildResult
{
    double ms = 0;    // wall time, start to end
    double cpuMs = 0; // processor time, user and system
    long peakKiB = 0;
    int status = -1; // the exit status, or -1 when it did not exit normally
};

// Runs `program` with `arguments` in `folder`, its standard output into
// `output` (a file name; /dev/null to drop it) and standard error dropped.
// The home and the environment are made before the clock starts.
inline ChildResult RunChild(const QString& program, const QStringList& arguments,
                            const QString& folder, const QString& output = "/dev/null")
{
    QList<QByteArray> args{program.toLocal8Bit()};
    for (const QString& a : arguments)
        args.append(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray dir = folder.toLocal8Bit();
    const QByteArray out = output.toLocal8Bit();
    const ProgramRunner runner(program, arguments);
    QList<QByteArray> variables;
    for (const QString& v : runner.environment().toStringList())
        variables.append(v.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);

    ChildResult result;
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.constData()) != 0)
            ::_exit(126);
        const int o = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open("/dev/null", O_WRONLY);
        if (o < 0 || e < 0)
            ::_exit(126);
        ::dup2(o, 1);
        ::dup2(e, 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage
    {
    };
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid)
        return result;
    result.ms = double(timer.nsecsElapsed()) / 1e6;
    result.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                   (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    result.peakKiB = usage.ru_maxrss;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Whether a program of that name is on the search path; its full path or empty.
inline QString FindProgram(const QString& name)
{
    const QByteArray path = qgetenv("PATH");
    for (const QByteArray& dir : path.split(':')) {
        const QString candidate = QString::fromLocal8Bit(dir) + u'/' + name;
        if (::access(candidate.toLocal8Bit().constData(), X_OK) == 0)
            return candidate;
    }
    return {};
}

} // namespace bench
