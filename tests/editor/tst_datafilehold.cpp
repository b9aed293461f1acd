// One editor per data file, across processes: this suite starts itself a
// second time as the "holder", an editor that opens the data file and then
// waits for commands on its standard input.

#include "Compaction.h"
#include "DataFolder.h"
#include "ProgramRunner.h"
#include "TestDoubles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <cstring>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#include <iostream>
#include <string>

namespace {

const QString DataFile = "Birthday.bdy";

// The holder: opens the data file as the editor's start-up does, reports
// "open <number> <boxes>", then runs "compact" (delete entry 1) or "quit".
int RunHolder(const QString& folder)
{
    if (!QDir::setCurrent(folder))
        return 2;
    RecordStore store;
    ScriptedMessageBoxes boxes;
    FileRoutines routines(store, boxes);
    EditorState state;
    state.DataFileName = DataFile;
    state.DataFileNumber = routines.GuardedOpen(DataFile, 4, RecordLength);
    if (state.DataFileNumber != 0)
        store.CountRecords(state.DataFileNumber, state.RecordCount);
    std::printf("open %d %d\n", state.DataFileNumber, int(boxes.boxes.size()));
    std::fflush(stdout);

    std::string command;
    while (std::getline(std::cin, command)) {
        if (command == "compact") {
            BirthdayRecord buffer;
            for (qint32 n = 1; n < state.RecordCount; ++n) {
                store.ReadRecord(state.DataFileNumber, n + 1, buffer);
                store.WriteRecord(state.DataFileNumber, n, buffer);
            }
            --state.RecordCount;
            ReplacementFailure failure;
            RewriteDataFile(state, routines, 0, failure);
            std::printf("compacted %d %d\n", failure.code, state.DataFileNumber);
            std::fflush(stdout);
        } else if (command == "quit") {
            return 0;
        }
    }
    return 0;
}

// A running holder in `folder`, with its first report read.
struct Holder
{
    ProgramRunner runner;
    QProcess process;

    explicit Holder(const DataFolder& folder) : Holder(folder.path()) {}

    // `account`: run as that user and group id (we are root) through setpriv.
    explicit Holder(const QString& folder, const QString& account = {})
        : runner(account.isEmpty() ? QCoreApplication::applicationFilePath()
                                   : QStringLiteral("setpriv"),
                 account.isEmpty()
                     ? QStringList{"--hold", folder}
                     : QStringList{"--reuid=" + account, "--regid=" + account, "--clear-groups",
                                   "--", QCoreApplication::applicationFilePath(), "--hold", folder})
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // It works in the held folder, one the account may enter.
        runner.folder(folder).openInput().start(process);
    }

    ~Holder()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    QString reply()
    {
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(60000))
                return "no reply";
        }
        return QString::fromLatin1(process.readLine()).trimmed();
    }

    QString send(const QByteArray& command)
    {
        process.write(command + "\n");
        return reply();
    }

    bool quit()
    {
        process.write("quit\n");
        process.closeWriteChannel();
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }
};

// The second editor: its own record store and boxes in this process.
struct SecondEditor
{
    RecordStore store;
    ScriptedMessageBoxes boxes;
    FileRoutines routines{store, boxes};

    qint16 open() { return routines.GuardedOpen(DataFile, 4, RecordLength); }
};

QList<BirthdayRecord> People()
{
    return {Person("Ann", "Lee", 3, 4), Person("Bob", "Ray", 5, 6), Person("Cy", "Ng", 7, 8)};
}

} // namespace

class TestDataFileHold : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void secondEditorIsRefused();
    void holdGoesWithKilledHolder();
    void holdOutlastsCompaction();
    void twoPathsMeetAtOneHold_data();
    void twoPathsMeetAtOneHold();
    void twoFilesInOneFolder();
    void holderThroughLinkStopsImportOfTarget();
    void holdWithoutCompanion_data();
    void holdWithoutCompanion();
    void hardLinksMeetAtOneHold();
    void companionAndFolderHoldersMeet();
    void holdFollowsTheFileReplaced();
    void lockFileGoesWithItsHolder();
};

void TestDataFileHold::secondEditorIsRefused()
{
    DataFolder folder;
    folder.writeRecords(DataFile, People());
    Holder holder(folder);
    QCOMPARE(holder.reply(), QString("open 1 0"));
    const QByteArray before = folder.read(DataFile);
    QVERIFY(DataFileIsHeld(DataFile));

    SecondEditor second;
    QCOMPARE(second.open(), qint16(0));
    QCOMPARE(second.boxes.boxes.size(), 1);
    QCOMPARE(second.boxes.boxes[0].text, QString("That file is already open."));
    QCOMPARE(second.boxes.boxes[0].code, 48);
    QCOMPARE(second.boxes.boxes[0].title, QString("File Error"));
    QVERIFY(!second.store.isOpen(1));
    QCOMPARE(folder.read(DataFile), before);

    // A reader that takes no hold, as the scanner, still reads the file.
    RecordStore reader;
    QCOMPARE(reader.OpenRecordFile(DataFile, 1, RecordLength, FileCalls::Access::ReadOnly),
             FileError::None);
    qint32 count = 0;
    QCOMPARE(reader.CountRecords(1, count), FileError::None);
    QCOMPARE(count, 3);

    // Once the holder has ended, the file is free: the refused editor took no
    // hold of its own.
    QVERIFY(holder.quit());
    QVERIFY(!DataFileIsHeld(DataFile));
    QCOMPARE(second.open(), qint16(1));
    QCOMPARE(second.boxes.boxes.size(), 1);
    QVERIFY(DataFileIsHeld(DataFile));
}

void TestDataFileHold::holdGoesWithKilledHolder()
{
    DataFolder folder;
    folder.writeRecords(DataFile, People());
    Holder holder(folder);
    QCOMPARE(holder.reply(), QString("open 1 0"));
    QVERIFY(DataFileIsHeld(DataFile));

    holder.process.kill();
    QVERIFY(holder.process.waitForFinished(60000));
    QCOMPARE(holder.process.exitStatus(), QProcess::CrashExit);
    QVERIFY(!DataFileIsHeld(DataFile));
    SecondEditor second;
    QCOMPARE(second.open(), qint16(1));
    QCOMPARE(second.boxes.boxes.size(), 0);
    QCOMPARE(folder.readRecords(DataFile), People());
}

void TestDataFileHold::holdOutlastsCompaction()
{
    DataFolder folder;
    folder.writeRecords(DataFile, People());
    Holder holder(folder);
    QCOMPARE(holder.reply(), QString("open 1 0"));
    QCOMPARE(holder.send("compact"), QString("compacted 0 1"));
    QCOMPARE(folder.readRecords(DataFile), People().mid(1));

    SecondEditor second;
    QCOMPARE(second.open(), qint16(0));
    QCOMPARE(second.boxes.texts(), QStringList({"That file is already open."}));
    QCOMPARE(folder.readRecords(DataFile), People().mid(1));
    QVERIFY(holder.quit());
}

void TestDataFileHold::twoPathsMeetAtOneHold_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second"); // "@" stands for the folder's absolute path
    QTest::newRow("the same name") << DataFile << DataFile;
    QTest::newRow("through the current folder") << DataFile << "./Birthday.bdy";
    QTest::newRow("absolute and bare") << "@/Birthday.bdy" << DataFile;
    QTest::newRow("up and down again") << DataFile << "sub/../Birthday.bdy";
#ifdef Q_OS_UNIX
    QTest::newRow("symbolic link, then the file") << "link.bdy" << DataFile;
    QTest::newRow("the file, then a link elsewhere") << DataFile << "sub/Birthday.bdy";
    QTest::newRow("a link to a link") << "chain.bdy"
                                      << "@/Birthday.bdy";
    QTest::newRow("through a linked folder") << "folderlink/Birthday.bdy" << DataFile;
#endif
}

void TestDataFileHold::twoPathsMeetAtOneHold()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    DataFolder folder;
    folder.writeRecords(DataFile, People());
    QVERIFY(QDir(folder.path()).mkdir("sub"));
#ifdef Q_OS_UNIX
    QVERIFY(QFile::link(DataFile, folder.file("link.bdy")));
    QVERIFY(QFile::link("link.bdy", folder.file("chain.bdy")));
    QVERIFY(QFile::link("../Birthday.bdy", folder.file("sub/Birthday.bdy")));
    QVERIFY(QFile::link(".", folder.file("folderlink")));
#endif
    first.replace("@", folder.path());
    second.replace("@", folder.path());

    DataFileHold holder;
    QCOMPARE(holder.take(first), FileError::None);
    QVERIFY(holder.held());
    DataFileHold other;
    QCOMPARE(other.take(second), FileError::AlreadyOpen);
    QVERIFY(DataFileIsHeld(second));
    holder.release();
    QCOMPARE(other.take(second), FileError::None);
    QVERIFY(other.held());
    QVERIFY(DataFileIsHeld(first));
    other.release();
    // Nothing of the hold stays behind once it is let go.
    QStringList files = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    files.removeAll("link.bdy");
    files.removeAll("chain.bdy");
    QCOMPARE(files, QStringList{DataFile});
}

void TestDataFileHold::twoFilesInOneFolder()
{
    DataFolder folder;
    folder.writeRecords(DataFile, People());
    folder.writeRecords("other.bdy", People());
    SecondEditor editor;
    QCOMPARE(editor.open(), qint16(1));
    QVERIFY(DataFileIsHeld(DataFile));

    // Another data file beside it is free for its own writer.
    DataFileHold import;
    QCOMPARE(import.take("other.bdy"), FileError::None);
    QVERIFY(import.held());
    QVERIFY(DataFileIsHeld(DataFile));
    QVERIFY(DataFileIsHeld("other.bdy"));
    import.release();
    QVERIFY(!DataFileIsHeld("other.bdy"));
    QVERIFY(DataFileIsHeld(DataFile));
}

void TestDataFileHold::holderThroughLinkStopsImportOfTarget()
{
#ifdef Q_OS_UNIX
    // The editor in its program folder, whose data file is a link into a
    // synced folder, in another process; a writer that names the file in
    // that folder directly meets its hold.
    DataFolder folder;
    QVERIFY(QDir(folder.path()).mkdir("sync"));
    QVERIFY(QDir(folder.path()).mkdir("program"));
    folder.writeRecords("sync/real.bdy", People());
    QVERIFY(QFile::link("../sync/real.bdy", folder.file("program/Birthday.bdy")));
    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ProgramRunner run(QCoreApplication::applicationFilePath(), {"--hold", folder.file("program")});
    run.openInput().start(holder);
    QVERIFY(holder.waitForReadyRead(60000));
    QCOMPARE(QString::fromLatin1(holder.readLine()).trimmed(), QString("open 1 0"));

    QVERIFY(DataFileIsHeld(folder.file("sync/real.bdy")));
    QVERIFY(DataFileIsHeld("sync/real.bdy"));
    QVERIFY(DataFileIsHeld("program/Birthday.bdy"));
    QVERIFY(!DataFileIsHeld("sync/other.bdy"));
    holder.write("quit\n");
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(60000));
    QVERIFY(!DataFileIsHeld("sync/real.bdy"));
    QVERIFY(QFileInfo(folder.file("program/Birthday.bdy")).isSymLink());
#else
    QSKIP("Links are made with the Unix calls here");
#endif
}

void TestDataFileHold::holdWithoutCompanion_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("a folder that cannot be written") << "read-only folder";
    QTest::newRow("a link at the companion's name") << "link";
    QTest::newRow("a folder at the companion's name") << "folder";
}

void TestDataFileHold::holdWithoutCompanion()
{
#ifdef Q_OS_UNIX
    // Where no companion file can be had, the writable data file still gets
    // a hold: two editors on it would overwrite each other's entries.
    QFETCH(QString, obstacle);
    DataFolder folder;
    folder.writeRecords(DataFile, People());
    const QString companion = folder.file("." + DataFile + ".lock");
    const QString elsewhere = folder.file("elsewhere");
    if (obstacle == "link") {
        QVERIFY(QFile::link(elsewhere, companion));
    } else if (obstacle == "folder") {
        QVERIFY(QDir(folder.path()).mkdir(QFileInfo(companion).fileName()));
    } else {
        if (::geteuid() == 0)
            QSKIP("Every folder can be written by root");
        QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner |
                                                         QFile::ReadUser | QFile::ExeUser));
    }

    {
        DataFileHold holder;
        QCOMPARE(holder.take(DataFile), FileError::None);
        QVERIFY(holder.held());
        DataFileHold other;
        QCOMPARE(other.take(DataFile), FileError::AlreadyOpen);
        QVERIFY(DataFileIsHeld(folder.file(DataFile)));
        holder.release();
        QCOMPARE(other.take(DataFile), FileError::None);
        QVERIFY(other.held());
    }
    QVERIFY(!DataFileIsHeld(DataFile));
    // Nothing was made through the link.
    QVERIFY(!QFileInfo::exists(elsewhere));
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#else
    QSKIP("Links are made with the Unix calls here");
#endif
}

void TestDataFileHold::hardLinksMeetAtOneHold()
{
#ifdef Q_OS_UNIX
    // Two program folders, the data file of one a hard link of the other's:
    // one file, so one editor, whichever folder starts first.
    DataFolder folder;
    QVERIFY(QDir(folder.path()).mkdir("A"));
    QVERIFY(QDir(folder.path()).mkdir("C"));
    folder.writeRecords("A/Birthday.bdy", People());
    QCOMPARE(::link(qPrintable(folder.file("A/Birthday.bdy")),
                    qPrintable(folder.file("C/Birthday.bdy"))),
             0);
    Holder holder(folder.file("A"));
    QCOMPARE(holder.reply(), QString("open 1 0"));
    QVERIFY(DataFileIsHeld("C/Birthday.bdy"));

    QVERIFY(QDir::setCurrent(folder.file("C")));
    {
        SecondEditor second;
        QCOMPARE(second.open(), qint16(0));
        QCOMPARE(second.boxes.texts(), QStringList({"That file is already open."}));
        // It took no hold of its own: once the holder ends, the file is free.
        QVERIFY(holder.quit());
        QVERIFY(!DataFileIsHeld(DataFile));
    }
    {
        SecondEditor second;
        QCOMPARE(second.open(), qint16(1));
        QVERIFY(second.boxes.boxes.isEmpty());
        // And now the first folder's editor meets this one.
        QVERIFY(DataFileIsHeld(folder.file("A/Birthday.bdy")));
    }
    QVERIFY(QDir::setCurrent(folder.path()));
    QCOMPARE(folder.readRecords("A/Birthday.bdy"), People());
#else
    QSKIP("Hard links are made with the Unix calls here");
#endif
}

void TestDataFileHold::companionAndFolderHoldersMeet()
{
#ifdef Q_OS_UNIX
    // A folder of root's, the data file of another account's: that account
    // cannot make a companion file and holds the folder; root can, and must
    // still meet that hold.
    if (::geteuid() != 0)
        QSKIP("Needs root to run the editor as a second account");
    DataFolder folder;
    QVERIFY(QDir(folder.path()).mkdir("shared"));
    const QString shared = folder.file("shared");
    folder.writeRecords("shared/Birthday.bdy", People());
    QCOMPARE(::chown(qPrintable(folder.file("shared/Birthday.bdy")), 65534, 65534), 0);
    QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ExeOwner | QFile::ExeOther));
    QVERIFY(QFile::setPermissions(shared, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadOther | QFile::ExeOther));
    Holder holder(shared, "65534");
    QCOMPARE(holder.reply(), QString("open 1 0"));
    QVERIFY(!QFileInfo::exists(folder.file("shared/.Birthday.bdy.lock")));

    DataFileHold root;
    QCOMPARE(root.take(folder.file("shared/Birthday.bdy")), FileError::AlreadyOpen);
    QVERIFY(!root.held());
    // Not even a companion is left behind by the refused one.
    QVERIFY(!QFileInfo::exists(folder.file("shared/.Birthday.bdy.lock")));
    QVERIFY(holder.quit());
    QCOMPARE(root.take(folder.file("shared/Birthday.bdy")), FileError::None);
    QVERIFY(root.held());

    // The other way round: root holds through its companion, the other
    // account's editor is refused.
    Holder second(shared, "65534");
    QCOMPARE(second.reply(), QString("open 0 1"));
    QVERIFY(second.quit());
    root.release();
    QCOMPARE(folder.readRecords("shared/Birthday.bdy"), People());
#else
    QSKIP("Accounts are switched with the Unix calls here");
#endif
}

void TestDataFileHold::holdFollowsTheFileReplaced()
{
#ifdef Q_OS_UNIX
    // The holder replaces its file (a deletion); a hard link made of the new
    // file afterwards still meets the hold.
    DataFolder folder;
    folder.writeRecords(DataFile, People());
    Holder holder(folder);
    QCOMPARE(holder.reply(), QString("open 1 0"));
    QCOMPARE(holder.send("compact"), QString("compacted 0 1"));
    QVERIFY(QDir(folder.path()).mkdir("C"));
    QCOMPARE(::link(DataFile.toLatin1().constData(), "C/Birthday.bdy"), 0);
    DataFileHold other;
    QCOMPARE(other.take("C/Birthday.bdy"), FileError::AlreadyOpen);
    QVERIFY(holder.quit());
    QCOMPARE(other.take("C/Birthday.bdy"), FileError::None);
#else
    QSKIP("Hard links are made with the Unix calls here");
#endif
}

void TestDataFileHold::lockFileGoesWithItsHolder()
{
    // The companion file is removed when the hold is let go, and also when it
    // is taken over from a holder that was killed.
    DataFolder folder;
    folder.writeRecords(DataFile, People());
    const QString companion = "." + DataFile + ".lock";
    {
        Holder holder(folder);
        QCOMPARE(holder.reply(), QString("open 1 0"));
        QVERIFY(folder.exists(companion));
        QVERIFY(holder.quit());
    }
    QVERIFY(!folder.exists(companion));
    {
        Holder holder(folder);
        QCOMPARE(holder.reply(), QString("open 1 0"));
        holder.process.kill();
        QVERIFY(holder.process.waitForFinished(60000));
    }
    // Left by the killed holder: no hold, and the next holder takes it and
    // removes it in turn.
    QVERIFY(!DataFileIsHeld(DataFile));
    QVERIFY(!folder.exists(companion));
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--hold") == 0)
        return RunHolder(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestDataFileHold test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_datafilehold.moc"
