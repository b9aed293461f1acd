/*
 * Runs a record store on real files and checks both the codes it returns and the bytes left on the
 * disk. In the tests that open files a DataFolder comes first, and it prepares files and reads
 * them back without going through the store. The store itself is addressed by file number, so a
 * number must be opened before records can be read, written or counted. The last test puts
 * FaultyFileCalls under the store to raise failures that a healthy disk would not give.
 */
#include "DataFolder.h"
#include "RecordStore.h"
#include "TestDoubles.h"

#include <QtTest>

// Qt Test runs the private slots in turn and feeds each test from the slot of the same name ending
// in _data, if there is one. Each test builds its own store, so open file numbers do not carry
// over from one test to the next.
class TestRecordStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void openCreatesEmptyFile();
    void openKeepsExistingLength();
    void writeAppendAndOverwrite();
    void writeAfterStrayBytes();
    void readBeyondEndFails();
    void blocksOfRecords();
    void fileNumbers();
    void numberNotOpen_data();
    void numberNotOpen();
    void readOnlyCannotWrite();
    void osFailuresComeBackAsCodes_data();
    void osFailuresComeBackAsCodes();
    void faultsFromTheSeam();
};

// Opening a name that does not exist succeeds under the default access and leaves an empty file,
// which counts as zero records and not as an error.
void TestRecordStore::openCreatesEmptyFile()
{
    DataFolder folder;
    RecordStore store;
    const qint16 n = store.AvailableFileNumber();
    QCOMPARE(n, qint16(1));
    QCOMPARE(store.OpenRecordFile(QStringLiteral("Birthday.bdy"), n, RecordLength),
             FileError::None);
    QVERIFY(folder.exists(QStringLiteral("Birthday.bdy")));
    QCOMPARE(folder.size(QStringLiteral("Birthday.bdy")), 0);
    // Starts at -1 so that the 0 expected below can only come from CountRecords having set it.
    qint32 count = -1;
    QCOMPARE(store.CountRecords(n, count), FileError::None);
    QCOMPARE(count, 0);
}

// Opening must neither cut nor pad what is there. Of the 200 bytes, 164 make one whole record and
// the other 36 do not count: 200 / 164 rounds down to 1, while the length is still given as 200.
void TestRecordStore::openKeepsExistingLength()
{
    DataFolder folder;
    folder.write(QStringLiteral("Birthday.bdy"), QByteArray(200, 'x'));
    RecordStore store;
    QCOMPARE(store.OpenRecordFile(QStringLiteral("Birthday.bdy"), 1, RecordLength),
             FileError::None);
    qint32 length = 0;
    QCOMPARE(store.RecordFileLength(1, length), FileError::None);
    QCOMPARE(length, 200);
    qint32 count = 0;
    QCOMPARE(store.CountRecords(1, count), FileError::None);
    QCOMPARE(count, 1);
}

void TestRecordStore::writeAppendAndOverwrite()
{
    DataFolder folder;
    RecordStore store;
    QCOMPARE(store.OpenRecordFile(QStringLiteral("Birthday.bdy"), 1, RecordLength),
             FileError::None);
    // Only the date is set. The names stay as a new record has them, yet the record must compare
    // equal after a trip through the file.
    BirthdayRecord first;
    first.Day = 1;
    first.Month = 1;
    first.Year = 1900;
    QCOMPARE(store.WriteRecord(1, 1, first), FileError::None);
    QCOMPARE(folder.size(QStringLiteral("Birthday.bdy")), 164);
    BirthdayRecord back;
    QCOMPARE(store.ReadRecord(1, 1, back), FileError::None);
    QVERIFY(back == first);
    // The name field has a fixed width, so 30 characters come back although no name was given.
    QCOMPARE(back.FirstName.size(), 30);

    const BirthdayRecord ann = Person(QStringLiteral("Ann"), QStringLiteral("Lee"), 3, 4);
    // Record n starts at (n - 1) * 164. Record 2 therefore lands exactly at the end and grows the
    // file to 328 bytes, while the write to record 1 after it replaces bytes in place and adds
    // none.
    QCOMPARE(store.WriteRecord(1, 2, ann), FileError::None);
    QCOMPARE(store.WriteRecord(1, 1, ann), FileError::None);
    QCOMPARE(folder.size(QStringLiteral("Birthday.bdy")), 328);
    // The parentheses keep the comma inside the braces from splitting the macro's argument in two.
    QCOMPARE(folder.readRecords(QStringLiteral("Birthday.bdy")), (QList<BirthdayRecord>{ann, ann}));
}

// The place of a record follows from its number, not from the end of the file. Record 2 goes to
// byte 164, over the 36 stray bytes, and ends at 328; appending at byte 200 would put it out of
// step with the numbering.
void TestRecordStore::writeAfterStrayBytes()
{
    DataFolder folder;
    folder.write(QStringLiteral("Birthday.bdy"), QByteArray(200, 'x'));
    RecordStore store;
    QCOMPARE(store.OpenRecordFile(QStringLiteral("Birthday.bdy"), 1, RecordLength),
             FileError::None);
    const BirthdayRecord ann = Person(QStringLiteral("Ann"), QStringLiteral("Lee"), 3, 4);
    QCOMPARE(store.WriteRecord(1, 2, ann), FileError::None);
    const QByteArray bytes = folder.read(QStringLiteral("Birthday.bdy"));
    QCOMPARE(bytes.size(), 328);
    // Record 1 was never written, so its bytes must be untouched, even though they are only
    // filler.
    QCOMPARE(bytes.left(164), QByteArray(164, 'x'));
    QCOMPARE(bytes.mid(164), ann.encode());
}

void TestRecordStore::readBeyondEndFails()
{
    DataFolder folder;
    folder.writeRecords(QStringLiteral("Birthday.bdy"),
                        {Person(QStringLiteral("Ann"), QStringLiteral("Lee"), 3, 4)});
    RecordStore store;
    QCOMPARE(store.OpenRecordFile(QStringLiteral("Birthday.bdy"), 1, RecordLength),
             FileError::None);
    // A record that is not there is never read as a blank one.
    BirthdayRecord r = Person(QStringLiteral("Kept"), QStringLiteral("As is"), 1, 2);
    // A failed read must leave the caller's record alone, so a copy is kept to compare with after
    // both failures.
    const BirthdayRecord before = r;
    // Record 5 lies well past the end, while record 2 would start at byte 164, exactly where the
    // file stops. Both the far case and the boundary must fail.
    QCOMPARE(store.ReadRecord(1, 5, r), FileError::InputPastEnd);
    QCOMPARE(store.ReadRecord(1, 2, r), FileError::InputPastEnd);
    QVERIFY(r == before);
    QCOMPARE(store.ReadRecord(1, 1, r), FileError::None);
    QCOMPARE(r.FirstName.trimmed(), QStringLiteral("Ann"));
    // Asking for records past the end must not lengthen the file.
    QCOMPARE(folder.size(QStringLiteral("Birthday.bdy")), 164);
}

void TestRecordStore::blocksOfRecords()
{
    DataFolder folder;
    const BirthdayRecord ann = Person("Ann", "Lee", 3, 4);
    const BirthdayRecord bob = Person("Bob", "Ray", 5, 6);
    // Two whole records and the first 30 bytes of a third.
    folder.write("Birthday.bdy", ann.encode() + bob.encode() + ann.encode().left(30));
    RecordStore store;
    QCOMPARE(store.OpenRecordFile("Birthday.bdy", 1, RecordLength), FileError::None);

    QByteArray block;
    // The arguments after the file number are the first record and how many to read, so this asks
    // for records 1 and 2.
    QCOMPARE(store.ReadRecords(1, 1, 2, block), FileError::None);
    QCOMPARE(block, ann.encode() + bob.encode());
    // The cut record and the one past the end are not there: no blanks for them.
    QCOMPARE(store.ReadRecords(1, 2, 2, block), FileError::InputPastEnd);
    // The block still held two records from the call before, so a failed block read has to empty
    // it. ReadRecord differs: it leaves its output as it was.
    QVERIFY(block.isEmpty());
    QCOMPARE(store.ReadRecords(1, 2, 3, block), FileError::InputPastEnd);
    // Record numbers start at 1, so 0 is refused as a bad number and not treated as a read past
    // the end.
    QCOMPARE(store.ReadRecords(1, 0, 1, block), FileError::BadRecordNumber);
    QCOMPARE(store.ReadRecords(2, 1, 1, block), FileError::BadFileNameOrNumber);
}

// The number offered is the lowest one free: 1, then 2, then 3, and 1 again once file 1 is closed,
// although 2 is still open.
void TestRecordStore::fileNumbers()
{
    DataFolder folder;
    RecordStore store;
    QCOMPARE(store.OpenRecordFile(QStringLiteral("a"), store.AvailableFileNumber(), RecordLength),
             FileError::None);
    QCOMPARE(store.AvailableFileNumber(), qint16(2));
    QCOMPARE(store.OpenRecordFile(QStringLiteral("b"), 2, RecordLength), FileError::None);
    // The number is what clashes here, not the name. The refused open leaves number 2 taken, so
    // the next free one is 3.
    QCOMPARE(store.OpenRecordFile(QStringLiteral("c"), 2, RecordLength), FileError::AlreadyOpen);
    QCOMPARE(store.AvailableFileNumber(), qint16(3));
    QCOMPARE(store.CloseFile(1), FileError::None);
    QCOMPARE(store.AvailableFileNumber(), qint16(1));
    QCOMPARE(store.OpenRecordFile(QStringLiteral("a"), 1, RecordLength), FileError::None);
    store.CloseAllFiles();
    QVERIFY(!store.isOpen(1));
    QVERIFY(!store.isOpen(2));
    QCOMPARE(store.AvailableFileNumber(), qint16(1));
}

// The values select the cases of the switch in the test; a new row needs a case there, or it falls
// to the close in the default branch.
void TestRecordStore::numberNotOpen_data()
{
    QTest::addColumn<int>("op");
    QTest::newRow("read") << 0;
    QTest::newRow("write") << 1;
    QTest::newRow("length") << 2;
    QTest::newRow("count") << 3;
    QTest::newRow("close") << 4;
}

void TestRecordStore::numberNotOpen()
{
    QFETCH(int, op);
    RecordStore store;
    BirthdayRecord r;
    qint32 value = 0;
    FileErrorCode code = FileError::None;
    // The file numbers differ on purpose: 0, 1, 3 and 7 are all not open in a new store, and each
    // call must answer with the same code.
    switch (op) {
    case 0: code = store.ReadRecord(3, 1, r); break;
    case 1: code = store.WriteRecord(0, 1, r); break;
    case 2: code = store.RecordFileLength(1, value); break;
    case 3: code = store.CountRecords(1, value); break;
    default: code = store.CloseFile(7); break;
    }
    QCOMPARE(code, FileError::BadFileNameOrNumber);
}

void TestRecordStore::readOnlyCannotWrite()
{
    DataFolder folder;
    folder.writeRecords(QStringLiteral("Birthday.bdy"),
                        {Person(QStringLiteral("Ann"), QStringLiteral("Lee"), 3, 4)});
    RecordStore store;
    QCOMPARE(store.OpenRecordFile(QStringLiteral("Birthday.bdy"), 1, RecordLength,
                                  FileCalls::Access::ReadOnly),
             FileError::None);
    // Any failure will do here, as the exact code is not fixed. What counts is the next check,
    // that Ann is still in the file.
    QVERIFY(store.WriteRecord(1, 1, BirthdayRecord()) != FileError::None);
    QCOMPARE(folder.readRecords(QStringLiteral("Birthday.bdy")).first().FirstName.trimmed(),
             QStringLiteral("Ann"));
}

void TestRecordStore::osFailuresComeBackAsCodes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::newRow("folder missing")
        << "no/such/folder/Birthday.bdy" << int(FileError::PathNotFound);
    // 300 characters is more than common file systems allow for a single name, which is usually
    // 255.
    QTest::newRow("name too long") << QString(300, u'n') << int(FileError::BadFileName);
    QTest::newRow("a folder") << "." << int(FileError::PathFileAccess);
}

void TestRecordStore::osFailuresComeBackAsCodes()
{
    QFETCH(QString, name);
    QFETCH(int, code);
    DataFolder folder;
    RecordStore store;
    QCOMPARE(int(store.OpenRecordFile(name, 1, RecordLength)), code);
    // A failed open must not leave the number taken.
    QVERIFY(!store.isOpen(1));
}

// Each fault is armed just before the call it should hit and is used up by it: the second open,
// with nothing armed, succeeds. The codes must come back from the store unchanged.
void TestRecordStore::faultsFromTheSeam()
{
    DataFolder folder;
    FaultyFileCalls calls;
    RecordStore store(calls);
    calls.fail(FaultyFileCalls::Op::Open, FileError::DeviceUnavailable);
    QCOMPARE(store.OpenRecordFile(QStringLiteral("Birthday.bdy"), 1, RecordLength),
             FileError::DeviceUnavailable);
    QVERIFY(!store.isOpen(1));
    QCOMPARE(store.OpenRecordFile(QStringLiteral("Birthday.bdy"), 1, RecordLength),
             FileError::None);
    calls.fail(FaultyFileCalls::Op::WriteAt, FileError::DiskFull);
    QCOMPARE(store.WriteRecord(1, 1, BirthdayRecord()), FileError::DiskFull);
    calls.fail(FaultyFileCalls::Op::ReadAt, FileError::DeviceIO);
    BirthdayRecord r;
    QCOMPARE(store.ReadRecord(1, 1, r), FileError::DeviceIO);
}

QTEST_GUILESS_MAIN(TestRecordStore)
#include "tst_recordstore.moc"
