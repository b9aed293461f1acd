/*
 * Collects a program's surroundings and input through chained setters, then starts it from them.
 * run() calls start(), which takes its variables from environment() and its folder from
 * workingFolder(); both fall back on homePath(). The setters only store values, so they have to be
 * called before start() or run() to count, and one runner can be run repeatedly.
 */
#include "ProgramRunner.h"

#include <QDir>

#include <unistd.h>

QStringList ProgramResult::messages(const QString& name) const
{
    QStringList lines = QString::fromUtf8(err).split(u'\n', Qt::SkipEmptyParts);
    if (name.isEmpty())
        return lines;
    const QString prefix = name + QStringLiteral(": ");
    for (QString& line : lines) {
        if (line.startsWith(prefix))
            line.remove(0, prefix.size());
    }
    return lines;
}

// Looks at how the run ended, not at the status: a program that exits with 3 has ended normally
// and gives an empty text.
QString ProgramResult::failure() const
{
    if (!started)
        return program + QStringLiteral(" did not start");
    if (!ended)
        return program + QStringLiteral(" did not end normally");
    return {};
}

ProgramRunner::ProgramRunner(QString program, QStringList arguments)
    : m_program(std::move(program)), m_arguments(std::move(arguments))
{
}

ProgramRunner& ProgramRunner::home(const QString& folder)
{
    m_home = folder;
    return *this;
}

ProgramRunner& ProgramRunner::folder(const QString& folder)
{
    m_folder = folder;
    return *this;
}

ProgramRunner& ProgramRunner::set(const QString& name, const QString& value)
{
    // set() and unset() each take the name out of the other's list, so the later call wins;
    // otherwise environment(), which removes after it inserts, would let an old unset() beat a
    // newer set().
    m_unset.removeAll(name);
    m_set.append({name, value});
    return *this;
}

ProgramRunner& ProgramRunner::unset(const QString& name)
{
    m_set.removeIf([&](const std::pair<QString, QString>& v) { return v.first == name; });
    m_unset.append(name);
    return *this;
}

ProgramRunner& ProgramRunner::input(const QByteArray& bytes)
{
    // The three kinds of input exclude each other, so each of these setters clears what the other
    // two left.
    m_input = bytes;
    m_nullInput = false;
    m_openInput = false;
    return *this;
}

ProgramRunner& ProgramRunner::nullInput()
{
    m_input.clear();
    m_nullInput = true;
    m_openInput = false;
    return *this;
}

ProgramRunner& ProgramRunner::openInput()
{
    m_input.clear();
    m_nullInput = false;
    m_openInput = true;
    return *this;
}

ProgramRunner& ProgramRunner::withoutTerminal()
{
    m_withoutTerminal = true;
    return *this;
}

ProgramRunner& ProgramRunner::timeout(int ms)
{
    m_timeoutMs = ms;
    return *this;
}

QString ProgramRunner::homePath() const
{
    if (!m_home.isEmpty())
        return m_home;
    // Made on first use and kept, so later calls give the same folder. Copies of the runner share
    // it if it existed when they were made; otherwise each makes its own.
    if (!m_ownHome)
        m_ownHome = std::make_shared<QTemporaryDir>();
    return m_ownHome->path();
}

QString ProgramRunner::workingFolder() const
{
    return m_folder.isEmpty() ? homePath() : m_folder;
}

QProcessEnvironment ProgramRunner::environment() const
{
    const QString home = homePath();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("XDG_STATE_HOME", home + "/.local/state");
    env.insert("TZ", "UTC");
    env.insert("LC_ALL", "C.UTF-8");
    env.insert("LANG", "C.UTF-8");
    env.remove("LANGUAGE");
    // Applied after the fixed values so that a test can override them. Setting HOME here changes
    // the variable only; the working folder still follows homePath().
    for (const auto& [name, value] : m_set)
        env.insert(name, value);
    for (const QString& name : m_unset)
        env.remove(name);
    return env;
}

bool ProgramRunner::start(QProcess& process) const
{
    process.setProcessEnvironment(environment());
    process.setWorkingDirectory(workingFolder());
    if (m_nullInput)
        process.setStandardInputFile(QProcess::nullDevice());
    // Runs in the child between fork and exec, where only async-signal-safe calls such as setsid()
    // are allowed.
    if (m_withoutTerminal)
        process.setChildProcessModifier([] { ::setsid(); });
    process.start(m_program, m_arguments);
    if (!process.waitForStarted(20000))
        return false;
    if (!m_nullInput && !m_openInput) {
        process.write(m_input);
        // Without this a program that reads to the end of its input would wait for more; the
        // channel closes once the queued bytes are written.
        process.closeWriteChannel();
    }
    return true;
}

ProgramResult ProgramRunner::run() const
{
    ProgramResult r;
    r.program = m_program;
    QProcess p;
    if (!start(p))
        return r;
    r.started = true;
    if (!p.waitForFinished(m_timeoutMs)) {
        p.kill();
        // Waits for the killed process to go, so that what it wrote before then can still be
        // collected below.
        p.waitForFinished();
    } else if (p.exitStatus() == QProcess::NormalExit) {
        // Reached only on a normal exit; after a crash or a timeout `ended` stays false and the
        // status -1.
        r.ended = true;
        r.status = p.exitCode();
    }
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}
