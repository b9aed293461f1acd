// Deleting an entry is one whole-file change: it reaches the file the user
// means, never writes through a name we did not make, and when it cannot be
// made it changes nothing and says why in one box. An unwritable data file is
// told at start-up.

#include "DataFolder.h"
#include "EditorFixture.h"
#include "ProgramRunner.h"
#include "TestDoubles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <unistd.h>

using natdesk::RecordOperations;

namespace {

using Op = FaultyFileCalls::Op;

const QString DataFile = "Birthday.bdy";
const QString TemporaryFile = "~~Tmp~~.Tmp";
const QByteArray Victim = "a file of the user's that no change may touch\n";
constexpr int Count = 3300; // more than one block of the writers

QList<BirthdayRecord> Stored()
{
    QList<BirthdayRecord> list;
    for (int n = 1; n <= Count; ++n)
        list.append(Person(QString("P%1").arg(n), "Stored", 1 + n % 28, 1 + n % 12).fitted());
    return list;
}

bool RunningAsRoot()
{
    return ::geteuid() == 0;
}

enum class Setup {
    Plain,
    SymbolicLink,    // Birthday.bdy is a link to sync/real.bdy
    HardLinks,       // Birthday.bdy has a second name, copy.bdy
    PlantedLink,     // ~~Tmp~~.Tmp is a link to victim.txt
    PlantedHardLink, // ~~Tmp~~.Tmp is a second name of victim.txt
    FolderAsTemporary,
    FolderRefused,  // the system refuses to create the temporary file
    FolderReadOnly, // mode 0555, for real (not as root)
    DiskFullFirst,  // at the temporary file's first write
    DiskFullSecond,
    RenameRefused,
};

// A tmpfs of `kilobytes` mounted on a new folder `name` (we run as root),
// filled up to the last byte with a file of its own.
struct TinyDisk
{
    QString path;
    bool mounted = false;

    TinyDisk(const DataFolder& folder, const QString& name, int kilobytes)
    {
        path = folder.file(name);
        QDir(folder.path()).mkdir(name);
        const ProgramResult mount =
            ProgramRunner("mount",
                          {"-t", "tmpfs", "-o", QString("size=%1k").arg(kilobytes), "tmpfs", path})
                .run();
        mounted = mount.ended && mount.status == 0;
    }
    ~TinyDisk()
    {
        if (mounted)
            ProgramRunner("umount", {path}).run();
    }
    void fill() const
    {
        QFile filler(path + "/filler");
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(512, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        // The last bytes that fit.
        while (filler.write("f", 1) == 1 && filler.flush()) {
        }
    }
};

} // namespace

class TestDataFileSafety : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void deleteEntry_data();
    void deleteEntry();
    void lastEntryThroughLink();
    void lastEntryWithHardLinks();
    void unwritableAtStart_data();
    void unwritableAtStart();
    void fullDisk_data();
    void fullDisk();
    void folderAtTheDataFileName();
};

void TestDataFileSafety::deleteEntry_data()
{
    QTest::addColumn<int>("setup");
    QTest::addColumn<QString>("refusal"); // the box's text; empty when the entry goes

    const auto row = [](const char* name, Setup setup, const QString& refusal = {}) {
        QTest::newRow(name) << int(setup) << refusal;
    };
    const QString prefix = "Birthday.bdy could not be changed: ";
    row("plain file", Setup::Plain);
    row("symbolic link to the data file", Setup::SymbolicLink);
    row("data file with two hard links", Setup::HardLinks,
        prefix + "it has more than one hard link, and replacing it would part them.");
    row("symbolic link planted at the temporary name", Setup::PlantedLink);
    row("hard link planted at the temporary name", Setup::PlantedHardLink);
    row("folder at the temporary name", Setup::FolderAsTemporary,
        prefix + "a folder is in the way of its temporary file ~~Tmp~~.Tmp.");
    row("folder refused by the system", Setup::FolderRefused,
        prefix + "the folder cannot be written.");
    row("folder of mode 0555", Setup::FolderReadOnly, prefix + "the folder cannot be written.");
    row("disk full at the first write", Setup::DiskFullFirst, prefix + "the disk is full.");
    row("disk full at the second write", Setup::DiskFullSecond, prefix + "the disk is full.");
    row("rename refused", Setup::RenameRefused, prefix + "the folder cannot be written.");
}

void TestDataFileSafety::deleteEntry()
{
    QFETCH(int, setup);
    QFETCH(QString, refusal);
    const Setup s = Setup(setup);
    if (s == Setup::FolderReadOnly && RunningAsRoot())
        QSKIP("Mode bits do not stop root; the row refused by the system stands for it");

    DataFolder folder;
    const QList<BirthdayRecord> stored = Stored();
    folder.write("victim.txt", Victim);
    QString real = folder.file(DataFile); // the file that holds the entries
    if (s == Setup::SymbolicLink) {
        QVERIFY(QDir(folder.path()).mkdir("sync"));
        real = folder.file("sync/real.bdy");
        folder.writeRecords("sync/real.bdy", stored);
        QVERIFY(QFile::link("sync/real.bdy", folder.file(DataFile)));
    } else {
        folder.writeRecords(DataFile, stored);
    }
    if (s == Setup::HardLinks)
        QCOMPARE(::link(qPrintable(folder.file(DataFile)), qPrintable(folder.file("copy.bdy"))), 0);
    if (s == Setup::PlantedLink)
        QVERIFY(QFile::link("victim.txt", folder.file(TemporaryFile)));
    if (s == Setup::PlantedHardLink)
        QCOMPARE(
            ::link(qPrintable(folder.file("victim.txt")), qPrintable(folder.file(TemporaryFile))),
            0);
    if (s == Setup::FolderAsTemporary)
        QVERIFY(QDir(folder.path()).mkdir(TemporaryFile));
    const QByteArray before = folder.read(DataFile);

    Editor e;
    e.ops.OpenBdyFile();
    QCOMPARE(e.state.RecordCount, Count);
    e.view.setBoxText(0, "Typed, not saved");
    switch (s) {
    case Setup::FolderRefused: e.calls.fail(Op::CreateNew, FileError::PermissionDenied); break;
    case Setup::DiskFullFirst: e.calls.failAt(Op::WriteAt, 1, FileError::DiskFull); break;
    case Setup::DiskFullSecond: e.calls.failAt(Op::WriteAt, 2, FileError::DiskFull); break;
    case Setup::RenameRefused: e.calls.fail(Op::Replace, FileError::PermissionDenied); break;
    case Setup::FolderReadOnly:
        QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
        break;
    default: break;
    }
    e.doubles.boxes.answer(BoxAnswer::Yes);
    e.ops.DeleteEntry();
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY(!e.doubles.end.ended);
    QCOMPARE(folder.read("victim.txt"), Victim);
    QVERIFY(!QFileInfo(folder.file(TemporaryFile)).isFile());
    QVERIFY(!QFileInfo::exists(folder.file("sync/~~Tmp~~.real.bdy.Tmp")));
    if (s == Setup::FolderAsTemporary)
        QVERIFY(QFileInfo(folder.file(TemporaryFile)).isDir());
    if (s == Setup::SymbolicLink)
        QVERIFY(QFileInfo(folder.file(DataFile)).isSymLink());
    else
        QVERIFY(!QFileInfo(folder.file(DataFile)).isSymLink());

    QFile realFile(real);
    QVERIFY(realFile.open(QIODevice::ReadOnly));
    const QByteArray now = realFile.readAll();
    if (refusal.isEmpty()) {
        QCOMPARE(e.doubles.boxes.texts(), QStringList{"Really Delete Entry ??"});
        QCOMPARE(now, before.mid(RecordLength));
        QCOMPARE(e.state.RecordCount, Count - 1);
        QCOMPARE(e.view.position, " 1 of  3299");
        QCOMPARE(e.view.boxes[0], "P2");
    } else {
        // Nothing changed: not the file, not the editor, not the boxes.
        const QList<ScriptedMessageBoxes::Box> boxes = e.doubles.boxes.boxes;
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes.last().text, refusal);
        QCOMPARE(boxes.last().code, 48);
        QCOMPARE(now, before);
        QCOMPARE(e.state.RecordCount, Count);
        QCOMPARE(e.state.CurrentRecord, 1);
        QCOMPARE(e.view.position, " 1 of  3300");
        QCOMPARE(e.view.boxes[0], "Typed, not saved");
        if (s == Setup::HardLinks)
            QCOMPARE(folder.read("copy.bdy"), before);
        // And the editor goes on with the same file.
        e.calls.clear();
        e.ops.NewEntry();
        QCOMPARE(e.state.RecordCount, Count + 1);
        QCOMPARE(folder.size(DataFile), qint64(Count + 1) * RecordLength);
    }
}

void TestDataFileSafety::lastEntryThroughLink()
{
    // The only entry left goes with the file it lives in; the link stays and
    // leads to the new data file the next start makes.
    DataFolder folder;
    QVERIFY(QDir(folder.path()).mkdir("sync"));
    folder.writeRecords("sync/real.bdy", {Person("Ann", "Lee", 1, 2)});
    QVERIFY(QFile::link("sync/real.bdy", folder.file(DataFile)));
    Editor e;
    e.ops.OpenBdyFile();
    e.doubles.boxes.answer(BoxAnswer::Yes);
    e.doubles.boxes.answer(BoxAnswer::OK);
    e.ops.DeleteEntry();
    QVERIFY(e.doubles.end.ended);
    QVERIFY(!QFileInfo::exists(folder.file("sync/real.bdy")));
    QVERIFY(QFileInfo(folder.file(DataFile)).isSymLink());
}

void TestDataFileSafety::lastEntryWithHardLinks()
{
    // Removing this name would leave the entry under the other one: nothing
    // is removed, the box says why, and the editor goes on.
    DataFolder folder;
    folder.writeRecords(DataFile, {Person("Ann", "Lee", 1, 2)});
    QCOMPARE(::link(qPrintable(folder.file(DataFile)), qPrintable(folder.file("copy.bdy"))), 0);
    const QByteArray before = folder.read(DataFile);
    Editor e;
    e.ops.OpenBdyFile();
    e.doubles.boxes.answer(BoxAnswer::Yes);
    e.doubles.boxes.answer(BoxAnswer::OK);
    e.ops.DeleteEntry();
    QVERIFY(!e.doubles.end.ended);
    QCOMPARE(e.view.closed, 0);
    QCOMPARE(e.doubles.boxes.texts().last(),
             "Birthday.bdy could not be changed: it has more than one hard link, and replacing it "
             "would part them.");
    QCOMPARE(e.doubles.boxes.boxes.size(), 3);
    QCOMPARE(folder.read(DataFile), before);
    QCOMPARE(folder.read("copy.bdy"), before);
    QCOMPARE(e.state.DataFileNumber, qint16(1));
}

void TestDataFileSafety::fullDisk_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("box"); // "" : none
    QTest::newRow("start-up without a data file")
        << "start"
        << "Birthday.bdy cannot be created: the disk is full.";
    QTest::newRow("New Entry") << "new"
                               << "The new entry could not be added: the disk is full.";
    QTest::newRow("delete") << "delete"
                            << "Birthday.bdy could not be changed: the disk is full.";
    // Rewriting a record in place takes no new room: it is saved.
    QTest::newRow("a changed entry saved in place") << "save"
                                                    << "";
}

void TestDataFileSafety::fullDisk()
{
    QFETCH(QString, action);
    QFETCH(QString, box);
    if (!RunningAsRoot())
        QSKIP("Mounting a tiny file system needs root");
    DataFolder folder;
    TinyDisk disk(folder, "disk", 256);
    if (!disk.mounted)
        QSKIP("tmpfs cannot be mounted here");
    QVERIFY(QDir::setCurrent(disk.path));
    // 1,024 records end at a page's end: one more takes a page the disk has not.
    const QList<BirthdayRecord> stored = Stored().mid(0, 1024);
    if (action != "start")
        folder.writeRecords("disk/" + DataFile, stored);
    disk.fill();

    Editor e;
    e.ops.OpenBdyFile();
    if (action == "start") {
        QCOMPARE(e.doubles.boxes.texts().size(), 1);
        QVERIFY2(e.doubles.boxes.texts().first().startsWith(box),
                 qPrintable(e.doubles.boxes.texts().first()));
        QCOMPARE(e.state.DataFileNumber, qint16(0));
        QCOMPARE(folder.size("disk/" + DataFile), 0); // no part of a record
        QVERIFY(!e.doubles.end.ended);
        QVERIFY(QDir::setCurrent(folder.path()));
        return;
    }
    QVERIFY(e.doubles.boxes.boxes.isEmpty());
    e.view.setBoxText(0, "Typed");
    e.doubles.boxes.answer(BoxAnswer::Yes);
    if (action == "new")
        e.ops.NewEntry();
    else if (action == "delete")
        e.ops.DeleteEntry();
    else
        e.ops.ShowNextRecord();

    QVERIFY(!e.doubles.end.ended);
    QStringList said = e.doubles.boxes.texts();
    said.removeAll("Really Delete Entry ??");
    if (box.isEmpty()) {
        QVERIFY2(said.isEmpty(), qPrintable(said.join(" | ")));
    } else {
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().startsWith(box), qPrintable(said.first()));
    }
    // The file is the old one or the new one, whole; the typed entry is in
    // it or still in the boxes.
    const QList<BirthdayRecord> now = folder.readRecords("disk/" + DataFile);
    QCOMPARE(folder.size("disk/" + DataFile) % RecordLength, 0);
    const bool saved = now.first().FirstName.trimmed() == "Typed";
    QVERIFY(saved || e.view.boxes[0] == "Typed");
    if (!saved)
        QCOMPARE(now, stored);
    else
        QCOMPARE(now.mid(1), stored.mid(1));
    QCOMPARE(saved, action == "save" || action == "new");
    QVERIFY(!QFileInfo::exists(disk.path + "/" + TemporaryFile));
    e.store.CloseAllFiles();
    QVERIFY(QDir::setCurrent(folder.path()));
}

void TestDataFileSafety::folderAtTheDataFileName()
{
    // No data file can be had: said at once, and nothing typed is taken for
    // kept.
    DataFolder folder;
    QVERIFY(QDir(folder.path()).mkdir(DataFile));
    Editor e;
    e.ops.OpenBdyFile();
    QCOMPARE(e.doubles.boxes.texts(),
             QStringList{"Birthday.bdy cannot be opened: a folder, or something else that is no "
                         "ordinary file, has its name.\r\n\r\nThe editor goes on without a data "
                         "file: what you type will not be kept. The file is not changed."});
    QCOMPARE(e.state.DataFileNumber, qint16(0));
    QVERIFY(QFileInfo(folder.file(DataFile)).isDir());
    QVERIFY(!e.doubles.end.ended);
}

void TestDataFileSafety::unwritableAtStart_data()
{
    QTest::addColumn<bool>("forReal"); // mode 0444; otherwise the system's refusal
    QTest::newRow("refused by the system") << false;
    QTest::newRow("mode 0444") << true;
}

void TestDataFileSafety::unwritableAtStart()
{
    QFETCH(bool, forReal);
    if (forReal && RunningAsRoot())
        QSKIP("Mode bits do not stop root; the row refused by the system stands for it");
    DataFolder folder;
    folder.writeRecords(DataFile, Stored());
    const QByteArray before = folder.read(DataFile);
    Editor e;
    if (forReal)
        QVERIFY(QFile::setPermissions(folder.file(DataFile), QFile::ReadOwner | QFile::ReadOther));
    else
        e.calls.failFor(Op::Open, DataFile, FileError::PermissionDenied, -1);
    e.ops.OpenBdyFile();

    QCOMPARE(e.doubles.boxes.texts(),
             QStringList{"Birthday.bdy cannot be opened: it may not be written (permission is "
                         "denied).\r\n\r\nThe editor goes on without a data file: what you type "
                         "will not be kept. The file is not changed."});
    QCOMPARE(e.doubles.boxes.boxes.first().code, 48);
    QVERIFY(!e.doubles.end.ended);
    QCOMPARE(e.state.DataFileNumber, qint16(0));
    QVERIFY(e.view.position.isEmpty());
    // As without a data file: nothing touches it.
    e.view.setBoxText(0, "Typed");
    e.ops.NewEntry();
    e.doubles.boxes.answer(BoxAnswer::Yes);
    e.ops.DeleteEntry();
    QCOMPARE(e.doubles.boxes.boxes.size(), 2);
    QFile::setPermissions(folder.file(DataFile), QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(folder.read(DataFile), before);
}

QTEST_MAIN(TestDataFileSafety)
#include "tst_datafilesafety.moc"
