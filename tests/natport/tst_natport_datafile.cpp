// natport's own data file when --file names none: the one Natdesk and
// Natwatch use, in the user's data folder when natport's folder is a system
// one.

#include "DataFolder.h"
#include "FixedClock.h"
#include "Natport.h"
#include "NatportRun.h"
#include "SystemFolderStandIn.h"
#include "console/Console.h"

#include <QBuffer>
#include <QtTest>

namespace {

// Checks which data file natport picks when its own folder cannot be written, and that the user's
// folder is made only when something is to be stored. A run gets its streams from memory buffers,
// its date from a fixed clock, and its program folder and LocationCalls from the test. The tests
// set read-only folders and environment variables in a SystemFolderStandIn before the first run,
// and may use it for several runs, whose files on disk carry over from one to the next.
RunResult RunFrom(const QString& programFolder, LocationCalls& calls, const QStringList& arguments,
                  const QByteArray& input = {})
{
    QBuffer in;
    in.setData(input);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    const FixedClock clock(QDate(2026, 12, 20));
    natport::Console console(&in, out, err, clock);
    RunResult r;
    r.status = natport::RunNatport(arguments, console, programFolder, calls);
    r.out = out.data();
    r.err = err.data();
    return r;
}

// One entry, fed to import through standard input, which the argument "-" stands for.
const QByteArray kCsv = "FirstName,LastName,Day,Month,Year\r\nAnn,Lee,20,12,1970\r\n";

} // namespace

class TestNatportDataFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void userFolderOfASystemInstall_data();
    void userFolderOfASystemInstall();
    void userFolderThatCannotBeMade();
    void helpMakesNothing();
};

void TestNatportDataFile::userFolderOfASystemInstall_data()
{
    QTest::addColumn<bool>("dataHomeSet");
    QTest::addColumn<QString>("expected"); // the data file, below the test's folder
    // HOME is set in both rows, so this one also shows that XDG_DATA_HOME goes before it.
    QTest::newRow("XDG_DATA_HOME") << true << "xdg/korvane-birthdays/Birthday.bdy";
    QTest::newRow("no XDG_DATA_HOME")
        << false << "home/.local/share/korvane-birthdays/Birthday.bdy";
}

// The order of the runs matters: list first finds no file, import then makes folder and file, and
// only after that can list and check read the entry.
void TestNatportDataFile::userFolderOfASystemInstall()
{
    QFETCH(bool, dataHomeSet);
    QFETCH(QString, expected);
    DataFolder folder; // the current folder, whose Birthday.bdy is no one's
    folder.writeRecords("Birthday.bdy", {Person("Bob", "Marsh", 1, 1, 1980)});
    QVERIFY(QDir(folder.path()).mkpath("programs"));
    QVERIFY(QDir(folder.path()).mkpath("home"));
    SystemFolderStandIn calls;
    const QString programs = folder.file("programs");
    calls.readOnly.insert(programs);
    calls.variables.insert("HOME", folder.file("home"));
    if (dataHomeSet)
        calls.variables.insert("XDG_DATA_HOME", folder.file("xdg"));
    const QString dataFile = QDir::toNativeSeparators(folder.file(expected));

    RunResult r = RunFrom(programs, calls, {"list"});
    QCOMPARE(r.status, 3);
    QCOMPARE(r.messages(), QStringList{"there is no data file " + dataFile});

    r = RunFrom(programs, calls, {"import", "--format", "csv", "-"}, kCsv);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.messages(), QStringList{"1 entry added to " + dataFile + ", which now holds 1"});
    QCOMPARE(folder.readRecords(expected),
             QList<BirthdayRecord>{Person("Ann", "Lee", 20, 12, 1970)});
    // Nothing may land beside the program, and the file in the current folder must keep its one
    // record.
    QVERIFY(!folder.exists("programs/Birthday.bdy"));
    QCOMPARE(folder.readRecords("Birthday.bdy").size(), 1);
    const QString made = QFileInfo(dataFile).path();
    // Only the bits for group and others are compared, and none may be set: mode 0700 passes, 0750
    // does not.
    QCOMPARE(QFileInfo(made).permissions() &
                 (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther | QFile::ReadGroup |
                  QFile::WriteGroup | QFile::ExeGroup),
             QFile::Permissions());

    r = RunFrom(programs, calls, {"list", "--csv"});
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.contains("Ann,Lee") && !r.out.contains("Bob"), r.out.constData());
    r = RunFrom(programs, calls, {"check"});
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.startsWith(dataFile.toUtf8() + ": 164 bytes, 1 record\n"), r.out.constData());
}

// The xdg folder exists but counts as read-only, so import has to stop with a message naming both
// the folder it wanted and the one in its way, without turning to another place.
void TestNatportDataFile::userFolderThatCannotBeMade()
{
    DataFolder folder;
    QVERIFY(QDir(folder.path()).mkpath("programs"));
    QVERIFY(QDir(folder.path()).mkpath("xdg"));
    SystemFolderStandIn calls;
    calls.readOnly.insert(folder.file("programs"));
    calls.readOnly.insert(folder.file("xdg"));
    calls.variables.insert("XDG_DATA_HOME", folder.file("xdg"));
    const RunResult r =
        RunFrom(folder.file("programs"), calls, {"import", "--format", "csv", "-"}, kCsv);
    QCOMPARE(r.status, 3);
    QCOMPARE(r.messages(),
             QStringList{QString("the folder for the data file %1 cannot be made: the folder %2 "
                                 "cannot be written")
                             .arg(QDir::toNativeSeparators(folder.file("xdg/korvane-birthdays")),
                                  QDir::toNativeSeparators(folder.file("xdg")))});
    QVERIFY(!QFileInfo::exists(folder.file("xdg/korvane-birthdays")));
}

// The program's folder counts as read-only, so a command that stores data would need the user's
// folder; help and version have to answer without making it.
void TestNatportDataFile::helpMakesNothing()
{
    DataFolder folder;
    SystemFolderStandIn calls;
    calls.readOnly.insert(folder.path());
    calls.variables.insert("XDG_DATA_HOME", folder.file("xdg"));
    for (const QStringList& arguments :
         {QStringList{"--help"}, QStringList{"list", "--help"}, QStringList{"--version"}}) {
        const RunResult r = RunFrom(folder.path(), calls, arguments);
        QCOMPARE(r.status, 0);
        QVERIFY(!r.out.isEmpty());
    }
    QVERIFY(calls.made.isEmpty());
    QVERIFY(!QFileInfo::exists(folder.file("xdg")));
}

QTEST_GUILESS_MAIN(TestNatportDataFile)
#include "tst_natport_datafile.moc"
