// The one way the suites run another program: the surroundings it gets
// whatever the machine's or the test process's own, its input, its session,
// its end; and variables a suite changes put back as they were.

#include "ProgramRunner.h"
#include "SavedVariables.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What a shell sees of one variable: "unset", or its value in brackets.
QString Seen(const ProgramRunner& runner)
{
    const ProgramResult r = runner.run();
    // When the shell fails, the reason takes the value's place, so a failed comparison shows why.
    return r.ended && r.status == 0 ? r.text() : r.failure();
}

ProgramRunner Show(const QString& name)
{
    // `${NAME+x}` gives x for any variable that is set, even to nothing, so an empty value prints
    // as [] and not as unset. Both %1 become the name; the %s is left for printf.
    return ProgramRunner("/bin/sh", {"-c", QString("if [ -n \"${%1+x}\" ]; then printf '[%s]' "
                                                   "\"$%1\"; else printf unset; fi")
                                               .arg(name)});
}

} // namespace

class TestProgramRunner : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void fixedSurroundings_data();
    void fixedSurroundings();
    void variablesSetAndUnset();
    void workingFolder();
    void input_data();
    void input();
    void ownSession_data();
    void ownSession();
    void statusOutputAndMessages();
    void notStarted();
    void stoppedAtTheTimeout();
    void variablesPutBack();

private:
    // Filled when the test object is built, before the first init(), so it holds the values the
    // process came with.
    const SavedVariables m_environment{
        "TZ", "LC_ALL", "LANG", "HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "KB_RUNNER_PASSED"};
};

// This process's own surroundings, which a program run must not take on.
void TestProgramRunner::init()
{
    // Values unlike the ones the runner fixes, so that any that leaked through would show in a
    // comparison. KB_RUNNER_PASSED is the exception: it is meant to arrive unchanged.
    qputenv("TZ", "Pacific/Kiritimati");
    qputenv("LC_ALL", "de_DE.ISO-8859-1");
    qputenv("LANG", "tr_TR.UTF-8");
    qputenv("HOME", "/nonexistent-home");
    qputenv("XDG_CONFIG_HOME", "/nonexistent-config");
    qputenv("XDG_CACHE_HOME", "/nonexistent-cache");
    qputenv("KB_RUNNER_PASSED", "kept");
}

void TestProgramRunner::cleanup()
{
    // Runs after each test function and each data row, so the same saved values are put back many
    // times over.
    m_environment.restore();
}

void TestProgramRunner::fixedSurroundings_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value"); // "~" stands for the home
    QTest::newRow("HOME") << "HOME"
                          << "[~]";
    QTest::newRow("XDG_CONFIG_HOME") << "XDG_CONFIG_HOME"
                                     << "[~/.config]";
    // init() does not set this variable or XDG_STATE_HOME; their rows show that the runner
    // supplies them by itself.
    QTest::newRow("XDG_DATA_HOME") << "XDG_DATA_HOME"
                                   << "[~/.local/share]";
    QTest::newRow("XDG_CACHE_HOME") << "XDG_CACHE_HOME"
                                    << "[~/.cache]";
    QTest::newRow("XDG_STATE_HOME") << "XDG_STATE_HOME"
                                    << "[~/.local/state]";
    QTest::newRow("TZ") << "TZ"
                        << "[UTC]";
    QTest::newRow("LC_ALL") << "LC_ALL"
                            << "[C.UTF-8]";
    QTest::newRow("LANG") << "LANG"
                          << "[C.UTF-8]";
    QTest::newRow("another variable passes") << "KB_RUNNER_PASSED"
                                             << "[kept]";
}

void TestProgramRunner::fixedSurroundings()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    // A home of its own, one given, and the given one's fixed folders.
    ProgramRunner own = Show(name);
    const QString ownHome = own.homePath();
    QVERIFY(QFileInfo(ownHome).isDir());
    // QDir::homePath() follows this process's HOME, which init() has pointed at a folder that
    // should not exist.
    QVERIFY(ownHome != QDir::homePath());
    // replace() changes the string it is called on, so it works on a copy: `value` still needs its
    // "~" for the second home below.
    QCOMPARE(Seen(own), QString(value).replace("~", ownHome));
    QTemporaryDir given;
    QCOMPARE(Seen(Show(name).home(given.path())), QString(value).replace("~", given.path()));
}

void TestProgramRunner::variablesSetAndUnset()
{
    QCOMPARE(Seen(Show("TZ").set("TZ", "Asia/Tokyo")), "[Asia/Tokyo]");
    // home() comes after set() here, yet the cache folder stays /c: a variable set by name is not
    // overruled by the home's fixed folders, whatever the order.
    QCOMPARE(Seen(Show("XDG_CACHE_HOME").set("XDG_CACHE_HOME", "/c").home("/h").folder("/")),
             "[/c]");
    QCOMPARE(Seen(Show("KB_RUNNER_PASSED").unset("KB_RUNNER_PASSED")), "unset");
    // One of the runner's own fixed variables can be taken away too, not just one that is passed
    // on.
    QCOMPARE(Seen(Show("LANG").unset("LANG")), "unset");
    // The last word counts.
    QCOMPARE(Seen(Show("LANG").unset("LANG").set("LANG", "C")), "[C]");
    QCOMPARE(Seen(Show("LANG").set("LANG", "C").unset("LANG")), "unset");
}

void TestProgramRunner::workingFolder()
{
    ProgramRunner inHome("/bin/sh", {"-c", "pwd -P"});
    // With no folder given the program starts in its home. `pwd -P` prints the path with links
    // resolved, so the expected one is made canonical too; otherwise a temporary folder behind a
    // link would fail the comparison.
    QCOMPARE(inHome.run().text(), QDir(inHome.homePath()).canonicalPath() + "\n");
    QTemporaryDir folder;
    QCOMPARE(ProgramRunner("/bin/sh", {"-c", "pwd -P"}).folder(folder.path()).run().text(),
             QDir(folder.path()).canonicalPath() + "\n");
}

void TestProgramRunner::input_data()
{
    QTest::addColumn<int>("how"); // 0 nothing given, 1 bytes, 2 the null device
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<QByteArray>("device");
    QTest::newRow("nothing") << 0 << QByteArray() << QByteArray() << QByteArray("pipe");
    // The length is given because the bytes hold a NUL, at which a plain string would end: a, NUL,
    // b, newline, c make five.
    QTest::newRow("bytes") << 1 << QByteArray("a\0b\nc", 5) << QByteArray("a\0b\nc", 5)
                           << QByteArray("pipe");
    QTest::newRow("null device") << 2 << QByteArray() << QByteArray() << QByteArray("/dev/null");
}

void TestProgramRunner::input()
{
    QFETCH(int, how);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, read);
    QFETCH(QByteArray, device);
    // cat returns at the end of its input, so the first case also shows that a program given
    // nothing is not left waiting. What descriptor 0 is goes to the error output, apart from the
    // copied bytes.
    ProgramRunner cat("/bin/sh", {"-c", "cat; readlink /proc/self/fd/0 >&2"});
    if (how == 1)
        cat.input(bytes);
    else if (how == 2)
        cat.nullInput();
    const ProgramResult r = cat.timeout(20000).run();
    QVERIFY2(r.ended, qPrintable(r.failure()));
    QCOMPARE(r.out, read);
    // The link of a pipe goes on with a number that differs from run to run, as in pipe:[1234], so
    // just its beginning is compared.
    QVERIFY2(r.err.startsWith(device), r.err.constData());
}

void TestProgramRunner::ownSession_data()
{
    QTest::addColumn<bool>("withoutTerminal");
    QTest::newRow("own session") << true;
    QTest::newRow("the test's session") << false;
}

void TestProgramRunner::ownSession()
{
    QFETCH(bool, withoutTerminal);
    // The shell's process id and its session's, from its own stat line.
    ProgramRunner shell("/bin/sh", {"-c", "read -r pid name state parent group session rest "
                                          "< /proc/self/stat; echo \"$$ $pid $session\""});
    if (withoutTerminal)
        shell.withoutTerminal();
    const QStringList ids = shell.run().text().split(u' ');
    QCOMPARE(ids.size(), 3);
    // `read` is built into the shell, so /proc/self is the shell and not a child of it; the two
    // equal ids confirm that the session read is the shell's own.
    QCOMPARE(ids[0], ids[1]);
    // The leader of a session has the session's id as its process id, so the two agree just when
    // the shell got a session of its own. trimmed() drops the newline of echo.
    QCOMPARE(ids[0] == ids[2].trimmed(), withoutTerminal);
}

void TestProgramRunner::statusOutputAndMessages()
{
    const ProgramResult r =
        ProgramRunner("/bin/sh", {"-c", "echo out; echo 'prog: one' >&2; echo two >&2; exit 3"})
            .run();
    // A status other than 0 is still a normal end, which is why failure() is empty further down.
    QVERIFY(r.started && r.ended);
    QCOMPARE(r.status, 3);
    QCOMPARE(r.out, QByteArray("out\n"));
    // The given program name is cut from the front of a line with its colon and space; a line
    // without it stays whole.
    QCOMPARE(r.messages("prog"), QStringList({"one", "two"}));
    QCOMPARE(r.messages(), QStringList({"prog: one", "two"}));
    QCOMPARE(r.failure(), QString());
}

void TestProgramRunner::notStarted()
{
    const ProgramResult r = ProgramRunner("/nonexistent/program").run();
    QVERIFY(!r.started);
    QCOMPARE(r.status, -1);
    QCOMPARE(r.failure(), "/nonexistent/program did not start");
}

void TestProgramRunner::stoppedAtTheTimeout()
{
    // exec puts sleep in the shell's place, so stopping the one process started leaves no sleeping
    // child behind.
    const ProgramResult r =
        ProgramRunner("/bin/sh", {"-c", "echo begun; exec sleep 600"}).timeout(200).run();
    QVERIFY(r.started);
    QVERIFY(!r.ended);
    QCOMPARE(r.status, -1);
    QCOMPARE(r.failure(), "/bin/sh did not end normally");
}

void TestProgramRunner::variablesPutBack()
{
    // One variable is set beforehand and one is not, so both ways of putting back are tried:
    // giving the old value and removing.
    qunsetenv("KB_RUNNER_UNSET");
    {
        const SavedVariables saved{"KB_RUNNER_PASSED", "KB_RUNNER_UNSET"};
        qputenv("KB_RUNNER_PASSED", "changed");
        qputenv("KB_RUNNER_UNSET", "now set");
        // restore() does not use up what was saved. The variables are changed again after it, so
        // that the destructor at the end of the block has something to put back.
        saved.restore();
        QCOMPARE(qgetenv("KB_RUNNER_PASSED"), QByteArray("kept"));
        QVERIFY(!qEnvironmentVariableIsSet("KB_RUNNER_UNSET"));
        qunsetenv("KB_RUNNER_PASSED");
        qputenv("KB_RUNNER_UNSET", "set again");
    }
    // And once more as it goes.
    QCOMPARE(qgetenv("KB_RUNNER_PASSED"), QByteArray("kept"));
    QVERIFY(!qEnvironmentVariableIsSet("KB_RUNNER_UNSET"));
}

// No window is needed, so the suite runs without a display.
QTEST_GUILESS_MAIN(TestProgramRunner)
#include "tst_programrunner.moc"
