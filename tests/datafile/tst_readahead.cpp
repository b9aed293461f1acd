// The record store's read-ahead: a pass reads blocks, yet every read gives
// the bytes the file holds at that moment as far as this program changed it.

#include "DataFolder.h"
#include "RecordStore.h"
#include "TestDoubles.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

const QString Data = QStringLiteral("Birthday.bdy");

// `count` records whose bytes all differ, including bytes that are no
// Windows-1252 character and numbers that are no calendar day.
QByteArray Records(int count, quint32 seed = 7)
{
    QRandomGenerator random(seed);
    QByteArray bytes(qsizetype(count) * RecordLength, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

QByteArray RecordOf(const QByteArray& file, qint32 n)
{
    return file.mid(qsizetype(n - 1) * RecordLength, RecordLength);
}

// Records past a block: the second block read is needed.
const int Many = int(RecordStore::ReadAheadBytes / RecordLength) * 2 + 5;

} // namespace

class TestReadAhead : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsGiveTheFileBytes_data();
    void readsGiveTheFileBytes();
    void passReadsBlocks();
    void readPastTheEnd_data();
    void readPastTheEnd();
    void readAfterAChange_data();
    void readAfterAChange();
    void interleavedFiles();
    void writableFileReadsTheDisk();
    void failedReadIsNotKept();
};

void TestReadAhead::readsGiveTheFileBytes_data()
{
    QTest::addColumn<QList<qint32>>("order");
    QList<qint32> forward;
    for (qint32 n = 1; n <= Many; ++n)
        forward.append(n);
    QList<qint32> backward(forward.rbegin(), forward.rend());
    QTest::newRow("first to last") << forward;
    QTest::newRow("last to first") << backward;
    QTest::newRow("jumps and runs")
        << QList<qint32>{5, 6, 7, 1, 2, Many, Many - 1, 400, 401, 402, 3, 3, 800, 799, 801, 1};
}

void TestReadAhead::readsGiveTheFileBytes()
{
    QFETCH(QList<qint32>, order);
    DataFolder folder;
    const QByteArray file = Records(Many);
    folder.write(Data, file);
    RecordStore store;
    QCOMPARE(store.OpenRecordFile(Data, 1, RecordLength, FileCalls::Access::ReadOnly),
             FileError::None);
    for (const qint32 n : order) {
        QByteArrayView bytes;
        QCOMPARE(store.ReadRecordBytes(1, n, bytes), FileError::None);
        QCOMPARE(bytes.toByteArray(), RecordOf(file, n));
        BirthdayRecord r;
        QCOMPARE(store.ReadRecord(1, n, r), FileError::None);
        QCOMPARE(r.encode(), BirthdayRecord::decode(RecordOf(file, n)).encode());
    }
}

void TestReadAhead::passReadsBlocks()
{
    DataFolder folder;
    folder.write(Data, Records(Many));
    FaultyFileCalls calls;
    RecordStore store(calls);
    QCOMPARE(store.OpenRecordFile(Data, 1, RecordLength, FileCalls::Access::ReadOnly),
             FileError::None);
    for (qint32 n = 1; n <= Many; ++n) {
        QByteArrayView bytes;
        QCOMPARE(store.ReadRecordBytes(1, n, bytes), FileError::None);
    }
    QCOMPARE(calls.calls(FaultyFileCalls::Op::ReadAt), 3);
}

void TestReadAhead::readPastTheEnd_data()
{
    QTest::addColumn<int>("extra"); // bytes after the last whole record
    QTest::newRow("whole records") << 0;
    QTest::newRow("a partial record") << 100;
    QTest::newRow("a partial record ending in a number") << 70;
}

void TestReadAhead::readPastTheEnd()
{
    QFETCH(int, extra);
    DataFolder folder;
    const QByteArray file = Records(3) + Records(1, 9).left(extra);
    folder.write(Data, file);
    RecordStore store;
    QCOMPARE(store.OpenRecordFile(Data, 1, RecordLength, FileCalls::Access::ReadOnly),
             FileError::None);
    // In a pass, after a jump and again: the whole records read, the cut one
    // and those past the end fail, and never come back as blanks.
    for (const qint32 n : {1, 2, 3, 4, 5, 6, 2, 4, 3, 5}) {
        BirthdayRecord r;
        if (n <= 3) {
            QCOMPARE(store.ReadRecord(1, n, r), FileError::None);
            QCOMPARE(r.encode(), file.mid(qsizetype(n - 1) * RecordLength, RecordLength));
        } else {
            QCOMPARE(store.ReadRecord(1, n, r), FileError::InputPastEnd);
        }
    }
    QCOMPARE(folder.size(Data), file.size());
}

void TestReadAhead::readAfterAChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("record rewritten") << "rewrite";
    QTest::newRow("record added") << "append";
    QTest::newRow("cut through the raw handle") << "cut";
    QTest::newRow("closed and opened again") << "reopen";
}

void TestReadAhead::readAfterAChange()
{
    // One file under two numbers: the reader's block must not hide what
    // the writer put there.
    QFETCH(QString, change);
    DataFolder folder;
    const QByteArray file = Records(5);
    folder.write(Data, file);
    RecordStore store;
    QCOMPARE(store.OpenRecordFile(Data, 1, RecordLength, FileCalls::Access::ReadOnly),
             FileError::None);
    QCOMPARE(store.OpenRecordFile(Data, 2, RecordLength), FileError::None);
    // Records 1 to 3 read: the block holds all five.
    BirthdayRecord r;
    for (qint32 n = 1; n <= 3; ++n)
        QCOMPARE(store.ReadRecord(1, n, r), FileError::None);

    const BirthdayRecord ann = Person("Ann", "Lee", 3, 4);
    qint32 changed = 2;
    if (change == "rewrite") {
        QCOMPARE(store.WriteRecord(2, 2, ann), FileError::None);
    } else if (change == "append") {
        changed = 6;
        QCOMPARE(store.WriteRecord(2, 6, ann), FileError::None);
    } else if (change == "cut") {
        QCOMPARE(SystemFileCalls().resize(store.handle(2), RecordLength), FileError::None);
        // Not the record read ahead before the cut, nor a blank one.
        QCOMPARE(store.ReadRecord(1, 2, r), FileError::InputPastEnd);
        return;
    } else {
        QCOMPARE(store.CloseFile(1), FileError::None);
        QCOMPARE(store.WriteRecord(2, 2, ann), FileError::None);
        QCOMPARE(store.OpenRecordFile(Data, 1, RecordLength, FileCalls::Access::ReadOnly),
                 FileError::None);
    }
    QCOMPARE(store.ReadRecord(1, changed, r), FileError::None);
    QVERIFY(r == ann);
    QCOMPARE(store.ReadRecord(1, 1, r), FileError::None);
    QCOMPARE(r.encode(), BirthdayRecord::decode(RecordOf(file, 1)).encode());
}

void TestReadAhead::interleavedFiles()
{
    DataFolder folder;
    const QByteArray first = Records(Many, 1);
    const QByteArray second = Records(Many, 2);
    folder.write(QStringLiteral("a.bdy"), first);
    folder.write(QStringLiteral("b.bdy"), second);
    FaultyFileCalls calls;
    RecordStore store(calls);
    QCOMPARE(store.OpenRecordFile("a.bdy", 1, RecordLength, FileCalls::Access::ReadOnly),
             FileError::None);
    QCOMPARE(store.OpenRecordFile("b.bdy", 2, RecordLength, FileCalls::Access::ReadOnly),
             FileError::None);
    for (qint32 n = 1; n <= Many; ++n) {
        QByteArrayView bytes;
        QCOMPARE(store.ReadRecordBytes(1, n, bytes), FileError::None);
        QCOMPARE(bytes.toByteArray(), RecordOf(first, n));
        QCOMPARE(store.ReadRecordBytes(2, n, bytes), FileError::None);
        QCOMPARE(bytes.toByteArray(), RecordOf(second, n));
    }
    // Each file keeps its own block.
    QCOMPARE(calls.calls(FaultyFileCalls::Op::ReadAt), 6);
}

void TestReadAhead::writableFileReadsTheDisk()
{
    // A file open for writing is read as it is on the disk at each read,
    // also when someone else changed it.
    DataFolder folder;
    const QByteArray file = Records(3);
    folder.write(Data, file);
    RecordStore store;
    QCOMPARE(store.OpenRecordFile(Data, 1, RecordLength), FileError::None);
    BirthdayRecord r;
    QCOMPARE(store.ReadRecord(1, 1, r), FileError::None);
    const BirthdayRecord ann = Person("Ann", "Lee", 3, 4);
    folder.write(Data, file.left(RecordLength) + ann.encode() + ann.encode());
    QCOMPARE(store.ReadRecord(1, 2, r), FileError::None);
    QVERIFY(r == ann);
    QCOMPARE(store.ReadRecord(1, 3, r), FileError::None);
    QVERIFY(r == ann);
}

void TestReadAhead::failedReadIsNotKept()
{
    DataFolder folder;
    const QByteArray file = Records(4);
    folder.write(Data, file);
    FaultyFileCalls calls;
    RecordStore store(calls);
    QCOMPARE(store.OpenRecordFile(Data, 1, RecordLength, FileCalls::Access::ReadOnly),
             FileError::None);
    calls.fail(FaultyFileCalls::Op::ReadAt, FileError::DeviceIO);
    BirthdayRecord r;
    QCOMPARE(store.ReadRecord(1, 1, r), FileError::DeviceIO);
    QCOMPARE(store.ReadRecord(1, 2, r), FileError::None);
    QCOMPARE(r.encode(), BirthdayRecord::decode(RecordOf(file, 2)).encode());
}

QTEST_GUILESS_MAIN(TestReadAhead)
#include "tst_readahead.moc"
