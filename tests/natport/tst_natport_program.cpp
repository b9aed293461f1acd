// The real natport program, run as a user runs it: exit statuses, and data on
// standard output kept apart from messages on standard error.

#include "BirthdayRecord.h"
#include "DataFileHold.h"
#include "DataFolder.h"
#include "ProgramRunner.h"

#include <QProcess>
#include <QtTest>

namespace {

// What one run left behind. The status starts at -1, so a run that never started or never ended
// cannot be mistaken for any exit status the tests expect (0 to 4).
struct Run
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs `program` in `folder` as it is.
Run RunProgramAs(const QString& program, const QString& folder, const QStringList& arguments,
                 const QByteArray& input = {})
{
    const ProgramResult run =
        ProgramRunner(program, arguments).folder(folder).input(input).timeout(60000).run();
    Run r;
    // qFail only records the failure and does not leave the function, and the QFAIL macro returns
    // without a value, which a function returning Run cannot do. Hence the explicit return; the
    // caller goes on with status -1 and stops at its next status check.
    if (!run.started) {
        QTest::qFail("natport did not start", __FILE__, __LINE__);
        return r;
    }
    if (!run.ended) {
        QTest::qFail("natport did not end normally", __FILE__, __LINE__);
        return r;
    }
    r.status = run.status;
    r.out = run.out;
    r.err = run.err;
    return r;
}

// Runs natport on the data file Birthday.bdy in `folder` (its own default
// file is beside the program), unless the arguments name another.
Run RunProgram(const DataFolder& folder, QStringList arguments, const QByteArray& input = {})
{
    // The match is on a whole argument, so "--file=x" would not count and the default would still
    // be added. The list is the function's own copy: {"list"} runs as "list --file Birthday.bdy",
    // a relative name that is found because the program runs in `folder`.
    if (!arguments.contains("--file"))
        arguments << "--file"
                  << "Birthday.bdy";
    return RunProgramAs(NATPORT_PROGRAM, folder.path(), arguments, input);
}

// A copy of natport in `folder`, as an install of one's own has it.
QString ProgramCopyIn(const QString& folder)
{
    const QString copy = folder + "/natport";
    // QFile::copy refuses to overwrite, so the folder must not hold a natport yet. The owner needs
    // the execute right to run the copy. An empty string tells the caller that either step failed.
    if (!QFile::copy(NATPORT_PROGRAM, copy) ||
        !QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    return copy;
}

} // namespace

// QtTest calls each private slot as a test, and a slot ending in _data supplies the rows for the
// slot it is named after. Every test makes its own DataFolder, so none depends on files another
// left behind.
class TestNatportProgram : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void failures_data();
    void failures();
    void dataOnOutputMessagesOnError();
    void upcomingFromTheSystemDate();
    void upcomingFromAGivenDate();
    void importFromStandardInput();
    void help();
    void importRefusedWhileHeld();
    void fullStandardOutput();
    void version_data();
    void version();
    void defaultDataFileBesideTheProgram();
};

void TestNatportProgram::failures_data()
{
    // Column names and types must match the QFETCH lines in failures(); a mismatch shows only when
    // the test runs, not when it is compiled.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("withDataFile");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("firstMessage");
    // RunProgram still appends --file and its value, so the program does receive arguments here,
    // just no command among them.
    QTest::newRow("no command") << QStringList{} << true << 2
                                << QByteArray("natport: no command given\n");
    QTest::newRow("bad option") << QStringList{"list", "--bogus"} << true << 2
                                << QByteArray("natport: unknown option --bogus\n");
    QTest::newRow("bad value") << QStringList{"export", "--format", "pdf"} << true << 2
                               << QByteArray("natport: export --format takes ics, vcf, vcf4, csv, "
                                             "remind, birthdays, not \"pdf\"\n");
    // The only row without a data file. It also shows that a failed list does not create one,
    // through the exists check at the end of failures().
    QTest::newRow("missing data file") << QStringList{"list"} << false << 3
                                       << QByteArray("natport: there is no data file "
                                                     "Birthday.bdy\n");
    QTest::newRow("missing input")
        << QStringList{"import", "--format", "csv", "none.csv"} << true << 3
        << QByteArray("natport: cannot read none.csv: No such file or "
                      "directory\n");
    QTest::newRow("unreadable input")
        << QStringList{"import", "--format", "vcf", "bad.vcf"} << true << 3
        << QByteArray("natport: bad.vcf: line 1: text outside a "
                      "card (BEGIN:VCARD ... END:VCARD)\n");
    // This row names its own file, so RunProgram adds no second --file. The empty message is not
    // compared, because failures() takes another branch for status 1.
    QTest::newRow("check finds a fault")
        << QStringList{"check", "--file", "odd.bdy"} << true << 1 << QByteArray();
}

void TestNatportProgram::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, withDataFile);
    QFETCH(int, status);
    QFETCH(QByteArray, firstMessage);
    DataFolder folder;
    if (withDataFile)
        folder.writeRecords("Birthday.bdy", {Person("Ann", "Lee", 20, 12, 1970)});
    folder.write("bad.vcf", "FN:Nobody\r\n");
    // The encoding of a single record is a complete one-record data file. 31 April gives check its
    // fault.
    folder.write("odd.bdy", Person("Dan", "Odd", 31, 4, 1980).encode());
    const QByteArray before = folder.read("Birthday.bdy");

    const Run r = RunProgram(folder, arguments);
    QCOMPARE(r.status, status);
    // The expected status can choose the branch because the comparison above has already shown the
    // real one equal to it.
    if (status == 1) {
        // check's report is the data asked for.
        QVERIFY(r.out.contains("Entry 1 (Dan Odd): day 31, month 4 is no calendar day\n"));
        QCOMPARE(r.err, QByteArray());
    } else {
        QCOMPARE(r.out, QByteArray());
        // Only the start is compared, so text after the first message does not matter; on a
        // mismatch the whole error output is printed.
        QVERIFY2(r.err.startsWith(firstMessage), r.err.constData());
    }
    QCOMPARE(folder.read("Birthday.bdy"), before);
    // Contents alone might not tell a missing file from one newly created empty, so existence is
    // checked as well.
    QCOMPARE(folder.exists("Birthday.bdy"), withDataFile);
}

void TestNatportProgram::dataOnOutputMessagesOnError()
{
    DataFolder folder;
    folder.writeRecords("Birthday.bdy",
                        {Person("Ann", "Lee", 20, 12, 1970), Person("Dan", "Odd", 31, 4, 1980)});
    const Run r = RunProgram(folder, {"export", "--format", "ics"});
    QCOMPARE(r.status, 0);
    QVERIFY(r.out.startsWith("BEGIN:VCALENDAR\r\n"));
    QVERIFY(r.out.endsWith("END:VCALENDAR\r\n"));
    // Two records but one event: the impossible 31 April is left out and reported on standard
    // error, while the export still ends with status 0.
    QCOMPARE(r.out.count("BEGIN:VEVENT"), 1);
    QVERIFY(!r.out.contains("natport:"));
    QCOMPARE(r.err, QByteArray("natport: entry 2 (Dan Odd): day 31, month 4 is no calendar day; it "
                               "has no event\n"));
}

void TestNatportProgram::upcomingFromTheSystemDate()
{
    DataFolder folder;
    // A week ahead: inside the default 14 days even if the date turns while
    // the test runs.
    const QDate soon = QDate::currentDate().addDays(7);
    // Bob falls 67 days from now, well outside the 14. If soon is 10 March, his day is 9 May.
    folder.writeRecords("Birthday.bdy", {Person("Ann", "Lee", soon.day(), soon.month(), 0),
                                         Person("Bob", "Far", soon.addDays(60).day(),
                                                soon.addDays(60).month(), 0)});
    const Run r = RunProgram(folder, {"upcoming"});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, QByteArray());
    QVERIFY(r.out.startsWith("Day "));
    QVERIFY(r.out.contains("Ann Lee"));
    QVERIFY(!r.out.contains("Bob Far"));
}

void TestNatportProgram::upcomingFromAGivenDate()
{
    // The same table on whatever day the test runs.
    DataFolder folder;
    // The records are out of date order on purpose: the table must be sorted by day while No keeps
    // each record's place in the file. Year 0 gives Bob no age.
    folder.writeRecords("Birthday.bdy",
                        {Person("Ann", "Lee", 1, 3, 1980), Person("Fay", "Quo", 29, 2, 1992),
                         Person("Bob", "", 27, 2, 0)});
    // 2027 has no 29 February, so Fay appears on the 28th, turning 2027 - 1992 = 35. Ann follows
    // on 1 March, two days after the start, turning 2027 - 1980 = 47.
    const Run r = RunProgram(folder, {"upcoming", "--from", "2027-02-27", "--days", "3"});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, QByteArray());
    QCOMPARE(QString::fromUtf8(r.out),
             QString("Day             No  Name     When\n"
                     "today            3  Bob      birthday today\n"
                     "tomorrow         2  Fay Quo  turns 35 tomorrow   (born 29 February)\n"
                     "Mon 1 Mar 2027   1  Ann Lee  turns 47 in 2 days\n"));
}

void TestNatportProgram::importFromStandardInput()
{
    DataFolder folder;
    // The folder starts without a data file, so import has to create it. The "-" makes it read the
    // CSV text passed as input.
    const Run r = RunProgram(folder, {"import", "--format", "csv", "-"},
                             "FirstName,LastName,Day,Month,Year\r\nAnn,Lee,20,12,1970\r\n");
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, QByteArray());
    // The success message goes to standard error too, which leaves standard output empty for a
    // command that yields no data.
    QCOMPARE(r.err, QByteArray("natport: 1 entry added to Birthday.bdy, which now holds 1\n"));
    QCOMPARE(folder.read("Birthday.bdy"), Person("Ann", "Lee", 20, 12, 1970).encode());
}

void TestNatportProgram::help()
{
    DataFolder folder;
    // No data file exists in this folder, yet help must still end with status 0.
    const Run r = RunProgram(folder, {"upcoming", "--help"});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, QByteArray());
    QVERIFY(r.out.startsWith("Usage: natport upcoming"));
    QVERIFY(r.out.contains("A birthday on 29 February is shown on 28 February in years without a "
                           "29th."));
}

void TestNatportProgram::importRefusedWhileHeld()
{
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Person("Ann", "Lee", 20, 12, 1970)});
    const QByteArray before = folder.read("Birthday.bdy");
    // The input is well formed, so the hold is the only reason left for refusing the import.
    folder.write("in.csv", "FirstName,LastName,Day,Month\r\nBob,Marsh,1,1\r\n");
    // This process stands for the editor in another process.
    DataFileHold editor;
    // The hold must be in place before the program starts, and `editor` stays in scope until the
    // file has been compared.
    QCOMPARE(editor.take(folder.file("Birthday.bdy")), FileError::None);
    const Run r = RunProgram(folder, {"import", "--format", "csv", "in.csv"});
    QCOMPARE(r.status, 4);
    QCOMPARE(r.out, QByteArray());
    QCOMPARE(r.err, QByteArray("natport: Birthday.bdy is in use by the editor (Natdesk) or another "
                               "import; nothing imported. Close the editor and import again.\n"));
    QCOMPARE(folder.read("Birthday.bdy"), before);
}

void TestNatportProgram::fullStandardOutput()
{
    // On Linux, /dev/full is a device on which every write fails for lack of space. A regular file
    // of that name would accept the output, so it is skipped as well.
    if (!QFileInfo("/dev/full").exists() || QFileInfo("/dev/full").isFile())
        QSKIP("no /dev/full here");
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Person("Ann", "Lee", 20, 12, 1970)});
    QProcess p;
    // The redirection takes effect only if set before the start, which is why this test handles
    // its own QProcess instead of calling RunProgram.
    p.setStandardOutputFile("/dev/full", QIODevice::Append);
    ProgramRunner natport(NATPORT_PROGRAM, {"list", "--file", "Birthday.bdy"});
    QVERIFY(natport.folder(folder.path()).start(p));
    QVERIFY(p.waitForFinished(60000));
    // An exit code means something only after a normal exit, so this comes first.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 3);
    QCOMPARE(p.readAllStandardError(), QByteArray("natport: cannot write to standard output\n"));
}

void TestNatportProgram::version_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("--version") << QStringList{"--version"};
    QTest::newRow("-V") << QStringList{"-V"};
    QTest::newRow("after a command") << QStringList{"list", "--version"};
    QTest::newRow("before a help") << QStringList{"--version", "--help"};
}

void TestNatportProgram::version()
{
    QFETCH(QStringList, arguments);
    DataFolder folder;
    // RunProgramAs passes the arguments untouched; RunProgram would append --file.
    const Run r = RunProgramAs(NATPORT_PROGRAM, folder.path(), arguments);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, QByteArray());
    // KB_VERSION_TEXT must expand to a string literal, since it is joined to its neighbours at
    // compile time.
    QCOMPARE(r.out, QByteArray("natport (Korvane Birthdays) " KB_VERSION_TEXT "\n"));
}

void TestNatportProgram::defaultDataFileBesideTheProgram()
{
    // Run from another folder, whose own Birthday.bdy is not the one.
    DataFolder folder;
    QVERIFY(QDir(folder.path()).mkdir("programs"));
    // The default file is looked for beside the executable, so the test needs a copy in a folder
    // it controls.
    const QString program = ProgramCopyIn(folder.file("programs"));
    QVERIFY(!program.isEmpty());
    folder.writeRecords("programs/Birthday.bdy", {Person("Ann", "Lee", 20, 12, 1970)});
    folder.writeRecords("Birthday.bdy", {Person("Bob", "Marsh", 1, 1, 1980)});
    // Messages give the default file by its full path in the platform's separators, unlike a name
    // given with --file, which appears as typed.
    const QString dataFile = QDir::toNativeSeparators(folder.file("programs/Birthday.bdy"));

    Run r = RunProgramAs(program, folder.path(), {"list", "--csv"});
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.contains("Ann,Lee") && !r.out.contains("Bob"), r.out.constData());
    r = RunProgramAs(program, folder.path(), {"check"});
    QCOMPARE(r.status, 0);
    // One record makes 164 bytes. This check has to run before the import below, which adds a
    // second record.
    QVERIFY2(r.out.startsWith(dataFile.toUtf8() + ": 164 bytes, 1 record\n"), r.out.constData());
    r = RunProgramAs(program, folder.path(), {"import", "--format", "csv", "-"},
                     "FirstName,LastName,Day,Month\r\nCy,Dee,2,2\r\n");
    QCOMPARE(r.status, 0);
    QCOMPARE(QString::fromUtf8(r.err),
             "natport: 1 entry added to " + dataFile + ", which now holds 2\n");
    QCOMPARE(folder.readRecords("programs/Birthday.bdy").size(), 2);
    // The file in the working folder still has its single record, so the import went only to the
    // one beside the program.
    QCOMPARE(folder.readRecords("Birthday.bdy").size(), 1);
    // --file still chooses another.
    r = RunProgramAs(program, folder.path(), {"list", "--csv", "--file", "Birthday.bdy"});
    QVERIFY2(r.out.contains("Bob,Marsh") && !r.out.contains("Ann"), r.out.constData());

    // Without a data file the message names the one looked for.
    QVERIFY(QFile::remove(folder.file("programs/Birthday.bdy")));
    r = RunProgramAs(program, folder.path(), {"list"});
    QCOMPARE(r.status, 3);
    QCOMPARE(QString::fromUtf8(r.err), "natport: there is no data file " + dataFile + "\n");
}

// Provides a main without a GUI, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestNatportProgram)
#include "tst_natport_program.moc"
