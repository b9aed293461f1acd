// One editor per data file, across processes: this suite starts itself a
// second time as the "holder", an editor that opens the data file and then
// waits for commands on its standard input.

#include "Compaction.h"
#include "DataFolder.h"
#include "TestDoubles.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

// Checks across real processes that one editor keeps a second off the data file, that the file
// comes free when the first ends, and that compacting does not give it up. A Holder starts this
// same executable with "--hold", main sends that run to RunHolder, and the two talk in lines over
// the child's standard input and output. SecondEditor tries the same open inside the test process.
// The holder's opening report has to be read first, since it shows that the open has already
// happened.
const QString DataFile = "Birthday.bdy";

// The holder: opens the data file as the editor's start-up does, reports
// "open <number> <boxes>", then runs "compact" (delete entry 1) or "quit".
int RunHolder(const QString& folder)
{
    // The data file's name is relative, so the folder must be current before the open. Failing
    // here ends the process without a report, and the test then sees "no reply".
    if (!QDir::setCurrent(folder))
        return 2;
    RecordStore store;
    ScriptedMessageBoxes boxes;
    FileRoutines routines(store, boxes);
    EditorState state;
    state.DataFileName = DataFile;
    state.DataFileNumber = routines.GuardedOpen(DataFile, 4, RecordLength);
    // Number 0 means the open was refused or failed, so there is nothing to count.
    if (state.DataFileNumber != 0)
        store.CountRecords(state.DataFileNumber, state.RecordCount);
    std::printf("open %d %d\n", state.DataFileNumber, int(boxes.boxes.size()));
    // Standard output is a pipe here and would be buffered. Without the flush the line could stay
    // in this process while the test waits for it.
    std::fflush(stdout);

    std::string command;
    // End of input also ends the loop, so a closed pipe stops the holder just as "quit" does.
    while (std::getline(std::cin, command)) {
        if (command == "compact") {
            BirthdayRecord buffer;
            // Moves each later record down by one: with three records, 2 goes to 1 and 3 to 2. The
            // count then drops to 2, and the old third record is still in the file until the
            // compaction.
            for (qint32 n = 1; n < state.RecordCount; ++n) {
                store.ReadRecord(state.DataFileNumber, n + 1, buffer);
                store.WriteRecord(state.DataFileNumber, n, buffer);
            }
            --state.RecordCount;
            const FileErrorCode e = CompactDataFile(state, routines);
            std::printf("compacted %d %d\n", e, state.DataFileNumber);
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
    QProcess process;

    explicit Holder(const DataFolder& folder)
    {
        // The child's error output goes straight to the test's own, so that only report lines
        // arrive in the pipe that reply() reads.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {"--hold", folder.path()});
    }

    // A failed check returns from the test early; the kill here keeps a holder from outliving it.
    // After quit() the process has ended and nothing is done.
    ~Holder()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    QString reply()
    {
        // Data may arrive in pieces, so it waits until a whole line is there. A wait of 60 seconds
        // without data, or the end of the process, gives "no reply".
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(60000))
                return "no reply";
        }
        return QString::fromLatin1(process.readLine()).trimmed();
    }

    // Replies are matched to commands by order alone, so the opening report must have been read
    // before the first command.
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
    // Built from the two members above, so it must stay declared after them.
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
};

void TestDataFileHold::secondEditorIsRefused()
{
    DataFolder folder;
    folder.writeRecords(DataFile, People());
    Holder holder(folder);
    QCOMPARE(holder.reply(), QString("open 1 0"));
    const QByteArray before = folder.read(DataFile);
    // Asked from the test process, so it shows that the hold is visible outside the holder.
    QVERIFY(DataFileIsHeld(DataFile));

    SecondEditor second;
    QCOMPARE(second.open(), qint16(0));
    QCOMPARE(second.boxes.boxes.size(), 1);
    QCOMPARE(second.boxes.boxes[0].text, QString("That file is already open."));
    QCOMPARE(second.boxes.boxes[0].code, 48);
    QCOMPARE(second.boxes.boxes[0].title, QString("File Error"));
    // The refused open must leave nothing behind: number 1 is unused, no hold is taken and the
    // file's bytes are unchanged.
    QVERIFY(!second.store.isOpen(1));
    QVERIFY(!second.routines.holdsDataFile());
    QCOMPARE(folder.read(DataFile), before);

    // A reader that takes no hold, as the scanner, still reads the file.
    RecordStore reader;
    QCOMPARE(reader.OpenRecordFile(DataFile, 1, RecordLength, FileCalls::Access::ReadOnly),
             FileError::None);
    qint32 count = 0;
    QCOMPARE(reader.CountRecords(1, count), FileError::None);
    QCOMPARE(count, 3);

    // Once the holder has ended, the file is free.
    QVERIFY(holder.quit());
    QVERIFY(!DataFileIsHeld(DataFile));
    QCOMPARE(second.open(), qint16(1));
    // Still the one box from the refusal; the successful open adds none.
    QCOMPARE(second.boxes.boxes.size(), 1);
    QVERIFY(second.routines.holdsDataFile());
}

void TestDataFileHold::holdGoesWithKilledHolder()
{
    DataFolder folder;
    folder.writeRecords(DataFile, People());
    Holder holder(folder);
    QCOMPARE(holder.reply(), QString("open 1 0"));
    QVERIFY(DataFileIsHeld(DataFile));

    // A killed process runs no clean-up of its own, so the hold has to vanish with the process.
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
    // Ann is gone; Bob and Cy are left, in their old order.
    QCOMPARE(folder.readRecords(DataFile), People().mid(1));

    SecondEditor second;
    QCOMPARE(second.open(), qint16(0));
    QCOMPARE(second.boxes.texts(), QStringList({"That file is already open."}));
    QCOMPARE(folder.readRecords(DataFile), People().mid(1));
    QVERIFY(holder.quit());
}

int main(int argc, char** argv)
{
    // Must come before QTest::qExec, which would take "--hold" for a test argument. This branch is
    // why the suite has its own main.
    if (argc == 3 && std::strcmp(argv[1], "--hold") == 0)
        return RunHolder(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestDataFileHold test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_datafilehold.moc"
