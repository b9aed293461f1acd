// natport's writes reach the file the user means and no other: an import
// goes through a link to the data file and keeps the link, refuses what it
// may not or cannot replace whole, and an export never lands on the data
// file, by whatever path or link it is named.

#include "DataFileHold.h"
#include "NatportRun.h"
#include "TestDoubles.h"
#include "console/ExitStatus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace natport;

namespace {

using Op = FaultyFileCalls::Op;

const QByteArray Victim = "a file of the user's that no change may touch\n";
// There is no Year column, so the imported record is expected with year 0.
const QByteArray Csv = "FirstName,LastName,Day,Month\r\nBob,Marsh,1,1\r\n";

// A file that cannot be opened yields a marker text instead of an empty array, so a lost file does
// not compare equal to an empty one. Links are followed, so a link's name gives the content of its
// target.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(cannot be read)");
}

// Decodes the file one RecordLength at a time. The loop stops when less than a whole record
// remains: with two records and five more bytes it returns two entries.
QList<BirthdayRecord> RecordsOf(const QString& path)
{
    const QByteArray bytes = ReadFile(path);
    QList<BirthdayRecord> records;
    for (qsizetype at = 0; at + RecordLength <= bytes.size(); at += RecordLength)
        records.append(BirthdayRecord::decode(bytes.mid(at, RecordLength)));
    return records;
}

// The effective user is asked for, since that is the one permission checks go by.
bool RunningAsRoot()
{
    return ::geteuid() == 0;
}

// The state import() prepares before the run. FileRefused, FolderRefused and DiskFull are
// simulated through FaultyFileCalls; the others are built for real in the test folder.
enum class Setup {
    SymbolicLink, // Birthday.bdy is a link to sync/real.bdy
    DanglingLink, // the same, sync/real.bdy not there yet
    FileIsTarget, // --file names the link's target directly
    HardLinks,
    PlantedLink, // ~~Tmp~~.Tmp is a link to victim.txt
    PlantedHardLink,
    FolderAsTemporary,
    FileRefused,  // the system refuses to open the data file for writing
    FileReadOnly, // mode 0444, for real (not as root)
    FolderRefused,
    DiskFull,
};

} // namespace

// natport is called here as a function inside the test process, not started as a program. That
// lets a test hand in its own clock and its own file calls, and so provoke failures such as a full
// disk.
class TestNatportSafety : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void import_data();
    void import();
    void noFileAtTheName_data();
    void noFileAtTheName();
    void readingAPipeEnds_data();
    void readingAPipeEnds();
    void leftoversAreCleared();
    void exportOntoDataFile_data();
    void exportOntoDataFile();
};

void TestNatportSafety::import_data()
{
    QTest::addColumn<int>("setup");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message"); // the first line, for a refusal

    // The setup travels through the table as an int and is turned back into a Setup in import().
    // Rows that succeed leave the message empty, as it is not looked at for them.
    const auto row = [](const char* name, Setup s, int status, const QString& message = {}) {
        QTest::newRow(name) << int(s) << status << message;
    };
    row("symbolic link to the data file", Setup::SymbolicLink, Success);
    row("symbolic link to a file not there yet", Setup::DanglingLink, Success);
    row("--file names the target", Setup::FileIsTarget, Success);
    // Replacing a file puts a new one at its name, while a second hard link goes on naming the old
    // content. After such an import copy.bdy would no longer follow Birthday.bdy, so the import is
    // refused.
    row("data file with two hard links", Setup::HardLinks, FileFailure,
        "cannot replace Birthday.bdy: it has more than one hard link, and replacing it would "
        "part them");
    // Writing through a link left at the temporary name would overwrite victim.txt. The import
    // must succeed all the same, so the name has to be freed without touching what it leads to.
    // The hard link in the next row asks the same without a symbolic link to recognise.
    row("symbolic link planted at the temporary name", Setup::PlantedLink, Success);
    row("hard link planted at the temporary name", Setup::PlantedHardLink, Success);
    row("folder at the temporary name", Setup::FolderAsTemporary, FileFailure,
        "cannot replace Birthday.bdy: a folder is in the way of its temporary file ~~Tmp~~.Tmp");
    row("data file refused for writing", Setup::FileRefused, FileFailure,
        "cannot write the data file Birthday.bdy: permission denied (error 70)");
    // The same message as in the row before, this time from real mode bits, so the simulated
    // refusal and the system's own are held to one wording.
    row("data file of mode 0444", Setup::FileReadOnly, FileFailure,
        "cannot write the data file Birthday.bdy: permission denied (error 70)");
    row("folder refused for writing", Setup::FolderRefused, FileFailure,
        "cannot create ~~Tmp~~.Tmp: the folder cannot be written");
    row("disk full", Setup::DiskFull, FileFailure, "cannot write ~~Tmp~~.Tmp: the disk is full");
}

void TestNatportSafety::import()
{
    QFETCH(int, setup);
    QFETCH(int, status);
    QFETCH(QString, message);
    const Setup s = Setup(setup);
    if (s == Setup::FileReadOnly && RunningAsRoot())
        QSKIP("Mode bits do not stop root; the row refused by the system stands for it");

    DataFolder folder;
    const QList<BirthdayRecord> stored = {Person("Ann", "Lee", 20, 12, 1970)};
    folder.write("victim.txt", Victim);
    folder.write("in.csv", Csv);
    // real is the path where the records lie, dataFile the name handed to --file. They part when
    // Birthday.bdy is a link: the import is given the link, and the checks look at its target.
    QString real = folder.file("Birthday.bdy");
    QString dataFile = "Birthday.bdy";
    if (s == Setup::SymbolicLink || s == Setup::FileIsTarget || s == Setup::DanglingLink) {
        QVERIFY(QDir(folder.path()).mkdir("sync"));
        real = folder.file("sync/real.bdy");
        if (s != Setup::DanglingLink)
            folder.writeRecords("sync/real.bdy", stored);
        // The link's text is relative and is resolved from the folder the link is in, so it leads
        // to sync/real.bdy there. For DanglingLink the sync folder exists but the file does not.
        QVERIFY(QFile::link("sync/real.bdy", folder.file("Birthday.bdy")));
        if (s == Setup::FileIsTarget)
            dataFile = real;
    } else {
        folder.writeRecords("Birthday.bdy", stored);
    }
    if (s == Setup::HardLinks)
        QCOMPARE(::link(qPrintable(real), qPrintable(folder.file("copy.bdy"))), 0);
    if (s == Setup::PlantedLink)
        QVERIFY(QFile::link("victim.txt", folder.file("~~Tmp~~.Tmp")));
    if (s == Setup::PlantedHardLink)
        QCOMPARE(
            ::link(qPrintable(folder.file("victim.txt")), qPrintable(folder.file("~~Tmp~~.Tmp"))),
            0);
    if (s == Setup::FolderAsTemporary)
        QVERIFY(QDir(folder.path()).mkdir("~~Tmp~~.Tmp"));
    if (s == Setup::FileReadOnly)
        QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::ReadOther));
    // For DanglingLink this is ReadFile's marker text. It is not used there, since that row
    // succeeds.
    const QByteArray before = ReadFile(real);

    FaultyFileCalls calls;
    // This fault is tied to the data file's name, so the refusal is not aimed at in.csv. The two
    // below are tied to a kind of call instead.
    if (s == Setup::FileRefused)
        calls.failFor(Op::Open, "Birthday.bdy", FileError::PermissionDenied);
    if (s == Setup::FolderRefused)
        calls.fail(Op::CreateNew, FileError::PermissionDenied);
    if (s == Setup::DiskFull)
        calls.fail(Op::WriteAt, FileError::DiskFull);
    const FixedClock clock;
    const RunResult r =
        RunNatportWith({"import", "--file", dataFile, "--format", "csv", "in.csv"}, clock, calls);
    // Gives the owner write permission back after the mode 0444 row. It changes no content, so the
    // comparison with before still holds.
    QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner);

    QCOMPARE(r.status, status);
    QCOMPARE(folder.read("victim.txt"), Victim);
    // isFile() follows links, so a link with no target would pass it; isSymLink() catches that
    // case. Plain existence is not tested because the folder of the FolderAsTemporary row may
    // still be there.
    QVERIFY(!QFileInfo(folder.file("~~Tmp~~.Tmp")).isFile());
    QVERIFY(!QFileInfo(folder.file("~~Tmp~~.Tmp")).isSymLink());
    // When the data file is reached through a link, a temporary file could also be left beside the
    // target, under a name made from real.bdy.
    QVERIFY(!QFileInfo::exists(folder.file("sync/~~Tmp~~.real.bdy.Tmp")));
    // The hold on the data file must be gone after a success and after a refusal alike, or the
    // next writer would be shut out.
    QVERIFY(!DataFileIsHeld(real));
    if (s == Setup::SymbolicLink || s == Setup::FileIsTarget || s == Setup::DanglingLink)
        QVERIFY(QFileInfo(folder.file("Birthday.bdy")).isSymLink());
    // With no earlier records, the file created at the link's target holds the imported entry
    // alone. In the other successful rows that entry comes after the stored one.
    if (s == Setup::DanglingLink) {
        QCOMPARE(RecordsOf(real), QList<BirthdayRecord>({Person("Bob", "Marsh", 1, 1, 0)}));
    } else if (status == Success) {
        QCOMPARE(RecordsOf(real),
                 QList<BirthdayRecord>({stored.first(), Person("Bob", "Marsh", 1, 1, 0)}));
    } else {
        // The whole list is compared: the reason, then the assurance that nothing changed, which
        // names the file as the user gave it. The lines below check that the assurance is true.
        QCOMPARE(
            r.messages(),
            QStringList({message, QString("nothing imported; %1 is unchanged").arg(dataFile)}));
        QCOMPARE(ReadFile(real), before);
        if (s == Setup::HardLinks)
            QCOMPARE(folder.read("copy.bdy"), before);
    }
}

// A name that stands for a pipe or a folder is not the data file: an import
// that put a new file in its place would take it from whoever made it.
void TestNatportSafety::noFileAtTheName_data()
{
    QTest::addColumn<QString>("dataFile");
    QTest::newRow("named pipe") << "pipe.bdy";
    QTest::newRow("symbolic link to a named pipe") << "link.bdy";
    QTest::newRow("folder") << "sub";
}

// The pipe, the link to it and the folder are made for every row, and all three are checked
// afterwards, so harm to one that was not named also shows.
void TestNatportSafety::noFileAtTheName()
{
    QFETCH(QString, dataFile);
    DataFolder folder;
    folder.write("in.csv", Csv);
    QCOMPARE(::mkfifo(qPrintable(folder.file("pipe.bdy")), 0600), 0);
    QVERIFY(QFile::link("pipe.bdy", folder.file("link.bdy")));
    QVERIFY(QDir(folder.path()).mkdir("sub"));

    // No fault is set, so the refusal has to come from what is really at the name.
    FaultyFileCalls calls;
    const FixedClock clock;
    const RunResult r =
        RunNatportWith({"import", "--file", dataFile, "--format", "csv", "in.csv"}, clock, calls);

    QCOMPARE(r.status, int(FileFailure));
    QCOMPARE(
        r.messages(),
        QStringList({QString("cannot write the data file %1: it is no ordinary file").arg(dataFile),
                     QString("nothing imported; %1 is unchanged").arg(dataFile)}));
    struct stat st;
    // lstat looks at the entry itself and does not open it. Opening a pipe to read it could block
    // the test, as nobody has the other end open.
    QCOMPARE(::lstat(qPrintable(folder.file("pipe.bdy")), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
    QVERIFY(QFileInfo(folder.file("link.bdy")).isSymLink());
    QVERIFY(QFileInfo(folder.file("sub")).isDir());
    QVERIFY(!DataFileIsHeld(folder.file(dataFile)));
}

// The four commands that read the data file without changing it.
void TestNatportSafety::readingAPipeEnds_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::newRow("list") << QStringList{"list"};
    QTest::newRow("upcoming") << QStringList{"upcoming"};
    QTest::newRow("check") << QStringList{"check"};
    QTest::newRow("export") << QStringList{"export", "--format", "ics"};
}

// A named pipe at the data file's name has no records to give: the command
// says so and ends instead of waiting for a writer that never comes.
void TestNatportSafety::readingAPipeEnds()
{
    QFETCH(QStringList, command);
    DataFolder folder;
    QCOMPARE(::mkfifo(qPrintable(folder.file("pipe.bdy")), 0600), 0);
    const FixedClock clock;
    // A blocking open of a pipe for reading waits until some process opens it for writing. Nothing
    // does so here, so a command that opened it that way would hang the test instead of failing
    // it.
    const RunResult r =
        RunNatportWith(command + QStringList{"--file", "pipe.bdy"}, clock, SystemFileCalls());
    QCOMPARE(r.status, int(FileFailure));
    // The wording is left open; the message only has to name the file. Empty output shows that no
    // heading or calendar frame was printed before the failure.
    QVERIFY2(r.err.contains("pipe.bdy"), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
}

void TestNatportSafety::leftoversAreCleared()
{
    // What stopped writers left: the temporary file, and the files of an
    // import of an earlier version; a link among them loses only its name.
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Person("Ann", "Lee", 20, 12, 1970)});
    folder.write("in.csv", Csv);
    folder.write("victim.txt", Victim);
    folder.write("~~Tmp~~.Tmp", QByteArray(2000, 'x'));
    // A leftover is told by its full name: the data file's name, then ".natport-", then a number.
    // The two files ending in 4242 and 77 fit and must go. "-notes" has no number and .other.bdy
    // belongs to another data file, so both must stay.
    folder.write(".Birthday.bdy.natport-4242", QByteArray(3000, 'y'));
    QVERIFY(QFile::link("victim.txt", folder.file(".Birthday.bdy.natport-77")));
    folder.write(".Birthday.bdy.natport-notes", "not ours");
    folder.write(".other.bdy.natport-4242", "another data file's");

    const RunResult r = RunNatportOn({"import", "--format", "csv", "in.csv"});
    QCOMPARE(r.status, int(Success));
    QCOMPARE(folder.readRecords("Birthday.bdy"),
             QList<BirthdayRecord>(
                 {Person("Ann", "Lee", 20, 12, 1970), Person("Bob", "Marsh", 1, 1, 0)}));
    // Names that begin with a dot are hidden, so they are asked for explicitly. The complete
    // listing is compared, which catches a leftover that stayed as well as a file wrongly removed.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
             QStringList({".Birthday.bdy.natport-notes", ".other.bdy.natport-4242", "Birthday.bdy",
                          "in.csv", "victim.txt"}));
    QCOMPARE(folder.read("victim.txt"), Victim);
}

void TestNatportSafety::exportOntoDataFile_data()
{
    QTest::addColumn<QString>("output"); // "@" stands for the folder's absolute path
    QTest::addColumn<int>("status");
    QTest::newRow("the data file's own name") << "Birthday.bdy" << int(UsageError);
    QTest::newRow("through the current folder") << "./Birthday.bdy" << int(UsageError);
    QTest::newRow("absolute path") << "@/Birthday.bdy" << int(UsageError);
    QTest::newRow("up and down again") << "sub/../Birthday.bdy" << int(UsageError);
    QTest::newRow("symbolic link to it") << "link.bdy" << int(UsageError);
    // A hard link has a path of its own with no link to resolve, so comparing resolved paths would
    // not reveal it. The two names have to be recognised as the same file.
    QTest::newRow("hard link to it") << "hard.bdy" << int(UsageError);
    // The counterpart to the refusals: a similar name in the same folder is a different file, and
    // the export must go through.
    QTest::newRow("another file") << "Birthday.csv" << int(Success);
}

void TestNatportSafety::exportOntoDataFile()
{
    QFETCH(QString, output);
    QFETCH(int, status);
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", {Person("Ann", "Lee", 20, 12, 1970)});
    // "sub/../Birthday.bdy" can be resolved by the system only if sub exists.
    QVERIFY(QDir(folder.path()).mkdir("sub"));
    QVERIFY(QFile::link("Birthday.bdy", folder.file("link.bdy")));
    QCOMPARE(::link(qPrintable(folder.file("Birthday.bdy")), qPrintable(folder.file("hard.bdy"))),
             0);
    const QByteArray before = folder.read("Birthday.bdy");
    output.replace("@", folder.path());

    const RunResult r = RunNatportOn({"export", "--format", "csv", "-o", output});
    QCOMPARE(r.status, status);
    QCOMPARE(folder.read("Birthday.bdy"), before);
    QVERIFY(QFileInfo(folder.file("link.bdy")).isSymLink());
    if (status == UsageError) {
        // The message repeats the output name as it was given, not the path it resolves to.
        QCOMPARE(r.messages(),
                 QStringList{QString("%1 is the data file Birthday.bdy; nothing written. Give the "
                                     "export another name.")
                                 .arg(output)});
        // The listing leaves out the folder sub, and shows that the refused export left neither an
        // output file nor a temporary one.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 QStringList({"Birthday.bdy", "hard.bdy", "link.bdy"}));
    } else {
        QVERIFY(folder.size(output) > 0);
    }
}

QTEST_GUILESS_MAIN(TestNatportSafety)
#include "tst_natport_safety.moc"
