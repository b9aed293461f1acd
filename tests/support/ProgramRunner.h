#pragma once

// Running another program from a test or a benchmark, always in the same
// surroundings: a private home (HOME and the XDG folders inside it), the
// clock in UTC and the C locale in UTF-8, so that what a program writes does
// not depend on the machine or the user running the tests.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <utility>

struct ProgramResult
{
    bool started = false;
    bool ended = false; // ended by itself within the time allowed
    int status = -1;    // the exit status; -1 when it did not start, crashed or was stopped
    QByteArray out;
    QByteArray err;

    // The lines on standard error, each without a leading "name: ".
    QStringList messages(const QString& name = {}) const;
    QString text() const { return QString::fromUtf8(out); }
    // Why the run did not end normally, for a test to report; empty if it did.
    QString failure() const;

    QString program;
};

class ProgramRunner
{
public:
    explicit ProgramRunner(QString program, QStringList arguments = {});

    // The private home; without one, a fresh temporary folder that lives as
    // long as this runner. HOME is that folder and XDG_CONFIG_HOME,
    // XDG_DATA_HOME, XDG_CACHE_HOME and XDG_STATE_HOME are folders inside it.
    ProgramRunner& home(const QString& folder);
    // The working folder; the home unless given.
    ProgramRunner& folder(const QString& folder);
    // A variable set, or set anew, on top of the fixed surroundings.
    ProgramRunner& set(const QString& name, const QString& value);
    ProgramRunner& unset(const QString& name);
    // What the program reads on standard input; without it, nothing (the
    // input ends at once). nullInput() gives it the null device instead.
    ProgramRunner& input(const QByteArray& bytes);
    ProgramRunner& nullInput();
    // Standard input left open by start(), for the test to write to.
    ProgramRunner& openInput();
    // Run in a session of its own (setsid), with no controlling terminal.
    ProgramRunner& withoutTerminal();
    // How long run() waits before it stops the program; two minutes unless set.
    ProgramRunner& timeout(int ms);

    QString program() const { return m_program; }
    QStringList arguments() const { return m_arguments; }
    QString homePath() const;
    QString workingFolder() const;
    QProcessEnvironment environment() const;

    // Starts the program in `process` (its input given and closed) and
    // returns once it runs: for tests that stop it on the way. False when
    // it did not start.
    bool start(QProcess& process) const;
    // Runs the program to its end, or stops it at the timeout.
    ProgramResult run() const;

private:
    QString m_program;
    QStringList m_arguments;
    QString m_home;
    QString m_folder;
    QList<std::pair<QString, QString>> m_set;
    QStringList m_unset;
    QByteArray m_input;
    bool m_nullInput = false;
    bool m_openInput = false;
    bool m_withoutTerminal = false;
    int m_timeoutMs = 120000;
    mutable std::shared_ptr<QTemporaryDir> m_ownHome;
};
