// A program stopped at any point of a change leaves the data file whole: for
// every K, the operation is stopped right before its K-th changing file call,
// and the data file is then exactly the old or exactly the new content, with
// nothing else of the user's touched. The next writer clears what the stopped
// one left behind.

#include "DataFolder.h"
#include "FakeEntryView.h"
#include "NatportRun.h"
#include "RecordOperations.h"
#include "StoppingFileCalls.h"
#include "TestDoubles.h"
#include "console/ExitStatus.h"

#include <QDir>
#include <QtTest>

using natdesk::RecordOperations;

namespace {

const QString DataFile = "Birthday.bdy";
const QString TemporaryFile = "~~Tmp~~.Tmp";
const QByteArray Notes = "the user's own file, never to be touched\n";
const QByteArray Csv = "FirstName,LastName,Day,Month\r\nBob,Marsh,1,1\r\nCy,Ng,2,2\r\n";

constexpr int Count = 3300;

enum class Operation { Delete, Import, NewEntry };

// More records than one block of the writers, so that the content is
// written in several calls.
QList<BirthdayRecord> Stored()
{
    QList<BirthdayRecord> list;
    for (int n = 1; n <= Count; ++n)
        list.append(Person(QString("P%1").arg(n), "Stored", 1 + n % 28, 1 + n % 12).fitted());
    return list;
}

QStringList FilesIn(const DataFolder& folder)
{
    return QDir(folder.path())
        .entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System,
                   QDir::Name);
}

struct Run
{
    bool ended = false;     // the editor ended (an unexpected failure)
    QStringList boxes;      // the boxes shown after the operation began
    qint32 recordCount = 0; // the editor's, afterwards
    qint32 currentRecord = 0;
    int status = -1; // natport's
};

// Runs the operation in the current folder over `calls`.
Run Perform(Operation operation, FileCalls& calls)
{
    Run run;
    if (operation == Operation::Import) {
        const FixedClock clock;
        run.status = RunNatportWith({"import", "--format", "csv", "in.csv"}, clock, calls).status;
        return run;
    }
    TestDoubles doubles;
    RecordStore store(calls);
    FileRoutines routines(store, doubles.boxes);
    EditorState state;
    FakeEntryView view;
    RecordOperations ops(state, routines, view);
    ops.OpenBdyFile();
    const qsizetype before = doubles.boxes.boxes.size();
    if (operation == Operation::Delete) {
        state.CurrentRecord = 2;
        ops.ShowCurrentRecord();
        doubles.boxes.answer(BoxAnswer::Yes);
        ops.DeleteEntry();
    } else {
        ops.NewEntry();
    }
    run.ended = doubles.end.ended;
    for (qsizetype i = before; i < doubles.boxes.boxes.size(); ++i)
        run.boxes.append(doubles.boxes.boxes.at(i).text);
    run.recordCount = state.RecordCount;
    run.currentRecord = state.CurrentRecord;
    return run;
}

void Prepare(const DataFolder& folder)
{
    folder.writeRecords(DataFile, Stored());
    folder.write("notes.txt", Notes);
    folder.write("in.csv", Csv);
}

} // namespace

class TestCrashPoints : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void stoppedAtEveryCall_data();
    void stoppedAtEveryCall();
};

void TestCrashPoints::stoppedAtEveryCall_data()
{
    QTest::addColumn<int>("operation");
    QTest::newRow("delete") << int(Operation::Delete);
    QTest::newRow("import") << int(Operation::Import);
    QTest::newRow("new entry") << int(Operation::NewEntry);
}

void TestCrashPoints::stoppedAtEveryCall()
{
    QFETCH(int, operation);
    const Operation op = Operation(operation);

    // A run that is never stopped gives the new content and the number of
    // changing calls.
    QByteArray oldContent;
    QByteArray newContent;
    int changing = 0;
    {
        DataFolder folder;
        Prepare(folder);
        oldContent = folder.read(DataFile);
        StoppingFileCalls counting;
        const Run run = Perform(op, counting);
        QVERIFY(!run.ended);
        newContent = folder.read(DataFile);
        changing = counting.changingCalls();
        QVERIFY(newContent != oldContent);
        QVERIFY(!folder.exists(TemporaryFile));
    }
    QVERIFY(changing >= 2);

    for (int k = 1; k <= changing; ++k) {
        const QByteArray at = QByteArray("stopped before changing call ") + QByteArray::number(k);
        DataFolder folder;
        Prepare(folder);
        StoppingFileCalls calls(k);
        const Run run = Perform(op, calls);
        QVERIFY2(calls.stopped(), at.constData());

        const QByteArray now = folder.read(DataFile);
        QVERIFY2(now == oldContent || now == newContent, at.constData());
        QVERIFY2(folder.read("notes.txt") == Notes, at.constData());
        QVERIFY2(folder.read("in.csv") == Csv, at.constData());
        QStringList files = FilesIn(folder);
        files.removeAll(TemporaryFile); // ours, left by the stop
        QVERIFY2(files == QStringList({DataFile, "in.csv", "notes.txt"}),
                 qPrintable(at + ": " + files.join(", ")));

        // A deletion that did not happen leaves the editor as before the
        // click and says so in one box.
        if (op == Operation::Delete && now == oldContent) {
            QVERIFY2(!run.ended, at.constData());
            QCOMPARE(run.recordCount, Count);
            QCOMPARE(run.currentRecord, 2);
            QCOMPARE(run.boxes.size(), 2); // the question, then why it failed
            QVERIFY2(run.boxes.last().startsWith("Birthday.bdy could not be changed: "),
                     qPrintable(run.boxes.last()));
        }
        if (op == Operation::Import && now == oldContent)
            QCOMPARE(run.status, int(natport::FileFailure));

        // The next writer holding the file clears what the stopped one left.
        const QByteArray left = folder.read(DataFile);
        StoppingFileCalls next;
        const FixedClock clock;
        QCOMPARE(RunNatportWith({"import", "--format", "csv", "in.csv"}, clock, next).status,
                 int(natport::Success));
        QVERIFY2(!folder.exists(TemporaryFile), at.constData());
        // An import stopped only after its file took the name (the old one
        // left under the temporary name) has its entries in already: the
        // next one finds them there and adds none.
        const qint64 added = op == Operation::Import && left == newContent ? 0 : 2;
        QCOMPARE(folder.size(DataFile), left.size() / RecordLength * RecordLength + added * 164);
        QVERIFY2(folder.read(DataFile).startsWith(left.left(left.size() / 164 * 164)),
                 at.constData());
    }
}

QTEST_MAIN(TestCrashPoints)
#include "tst_crashpoints.moc"
