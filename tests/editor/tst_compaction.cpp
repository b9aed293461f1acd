/*
 * Checks the whole-file rewrite that follows a deletion: the records still counted go to a
 * temporary file, which then takes the data file's name and is opened again as number 1. A test
 * typically writes a data file into a fresh folder, opens it through the editor fixture, moves
 * records down in place, and only then rewrites. The file on disk, the editor's state and the
 * scripted boxes are compared afterwards. File calls are made to fail between the set-up and the
 * rewrite, because the set-up goes through the same calls.
 */
#include "Compaction.h"
#include "DataFolder.h"
#include "EditorFixture.h"
#include "TestDoubles.h"

#include <QFile>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using Op = FaultyFileCalls::Op;

const QString DataFile = "Birthday.bdy";
// Must be the name the rewrite itself uses. With another one, the checks that no temporary file
// remains would pass without proving anything, and the failure planned for this name would not
// strike.
const QString TemporaryFile = "~~Tmp~~.Tmp";

// The number in the first name makes the records differ from one another, so a lost, doubled or
// misplaced one shows up in a list comparison. The month stays within 1 to 12: i = 11 gives 12, i
// = 12 gives 1 again.
QList<BirthdayRecord> People(int count, const QString& last = "Lee")
{
    QList<BirthdayRecord> people;
    for (int i = 1; i <= count; ++i)
        people.append(Person(QString("Person%1").arg(i), last, i, 1 + i % 12, 1950 + i));
    return people;
}

// The editor's side of a compaction: its state, its file routines over file
// calls that a test may make fail, and the data file opened as at start-up.
} // namespace

class TestCompaction : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs a slot with its table by the _data suffix and runs the test once per row, so
    // the two names must change together.
    void deleteOneOfThree_data();
    void deleteOneOfThree();
    void leftoverTemporaryFileKeepsNothing();
    void strayBytesAreDropped();
    void everyByteSurvives();
    void fullFileInBlocks();
    void noDataFileDoesNothing();
    void failureLeavesOldFileWhole_data();
    void failureLeavesOldFileWhole();
    void temporaryFileCannotBeOpened_data();
    void temporaryFileCannotBeOpened();
    void reopenGivenUp();
    void reopenRetried();
    void holdOutlastsCompaction();
    void keepsPermissions();
    void keepsOwnerAndGroup();
    void ownerThatCannotBeKeptIsRefused();
    void folderSyncFailureIsTold();
};

void TestCompaction::deleteOneOfThree_data()
{
    QTest::addColumn<int>("deleted");
    QTest::newRow("first") << 1;
    QTest::newRow("middle") << 2;
    QTest::newRow("last") << 3;
}

// For deleted = 1 the move turns records 1, 2, 3 into 2, 3, 3 and the count into 2; the rewrite
// then keeps 2, 3. For deleted = 3 nothing moves, only the count drops, and the rewrite cuts off
// the last record.
void TestCompaction::deleteOneOfThree()
{
    QFETCH(int, deleted);
    DataFolder folder;
    const QList<BirthdayRecord> people = People(3);
    folder.writeRecords(DataFile, people);
    Editor editor;
    editor.open();
    editor.moveDown(deleted);
    QCOMPARE(folder.size(DataFile), 492); // the last record stands twice

    QCOMPARE(editor.compact(), FileError::None);
    QList<BirthdayRecord> remaining = people;
    // Entries count from 1, list positions from 0.
    remaining.removeAt(deleted - 1);
    QCOMPARE(folder.size(DataFile), 328);
    QCOMPARE(folder.readRecords(DataFile), remaining);
    QVERIFY(!folder.exists(TemporaryFile));
    QCOMPARE(editor.state.DataFileNumber, qint16(1));
    QCOMPARE(editor.state.RecordCount, 2);
    // The rewrite leaves the last record it kept in EditRecord.
    QVERIFY(editor.state.EditRecord == remaining.last());
    QCOMPARE(editor.doubles.boxes.boxes.size(), 0);

    // The file is open again for the editor's next write.
    QCOMPARE(editor.store.WriteRecord(1, 3, people[0]), FileError::None);
    // Two records are 328 bytes, so writing record 3 adds 164 directly behind them.
    QCOMPARE(folder.size(DataFile), 492);
}

// The leftover is longer than the new content, 1640 bytes against 328. If the rewrite wrote into
// it without clearing it first, the surplus records would end up in the data file.
void TestCompaction::leftoverTemporaryFileKeepsNothing()
{
    DataFolder folder;
    const QList<BirthdayRecord> people = People(3);
    folder.writeRecords(DataFile, people);
    folder.writeRecords(TemporaryFile, People(10, "Leftover"));
    Editor editor;
    editor.open();
    editor.moveDown(3);
    QCOMPARE(editor.compact(), FileError::None);
    QCOMPARE(folder.size(DataFile), 328);
    QCOMPARE(folder.readRecords(DataFile), people.first(2));
    QVERIFY(!folder.exists(TemporaryFile));
}

// 492 + 50 = 542 bytes hold three whole records, and the count ignores the remainder. Nothing is
// deleted here, so the rewrite alone has to bring the file back to 492 bytes.
void TestCompaction::strayBytesAreDropped()
{
    DataFolder folder;
    const QList<BirthdayRecord> people = People(3);
    QByteArray bytes;
    for (const BirthdayRecord& p : people)
        bytes += p.encode();
    folder.write(DataFile, bytes + QByteArray(50, 'x'));
    Editor editor;
    editor.open();
    QCOMPARE(editor.state.RecordCount, 3);
    QCOMPARE(editor.compact(), FileError::None);
    QCOMPARE(folder.read(DataFile), bytes);
    QCOMPARE(editor.state.DataFileNumber, qint16(1));
}

void TestCompaction::everyByteSurvives()
{
    // Bytes the character set leaves undefined, control bytes, and numbers
    // that are no ordinary doubles (NaN patterns) all come back unchanged.
    DataFolder folder;
    QByteArray bytes;
    // As 7 and 256 have no common factor, any 256 bytes in a row take all 256 values; the 492
    // bytes here therefore contain each value at least once.
    for (int i = 0; i < 3 * RecordLength; ++i)
        bytes += char((i * 7 + 3) % 256);
    // Eight bytes replace eight, so the records after them do not shift. Read as a little-endian
    // double they are 0x7FF0000000000001; some processors turn such a value into a quiet NaN when
    // it is merely loaded, which would change a byte.
    bytes.replace(RecordLength + 60, 8,
                  QByteArray::fromHex("010000000000f07f")); // a signalling NaN
    folder.write(DataFile, bytes);
    Editor editor;
    editor.open();
    QCOMPARE(editor.compact(), FileError::None);
    QCOMPARE(folder.read(DataFile), bytes);
    QCOMPARE(editor.state.EditRecord.encode(), bytes.right(RecordLength));
}

void TestCompaction::fullFileInBlocks()
{
    // More records than one block holds, and a count that is no multiple of it.
    DataFolder folder;
    const QList<BirthdayRecord> people = People(1203);
    folder.writeRecords(DataFile, people);
    Editor editor;
    editor.open();
    // Entry 17 is list position 16. Records 18 to 1203 each move down by one, which leaves 1202 to
    // copy.
    editor.moveDown(17);
    QCOMPARE(editor.compact(), FileError::None);
    QList<BirthdayRecord> remaining = people;
    remaining.removeAt(16);
    QCOMPARE(folder.readRecords(DataFile), remaining);
    QCOMPARE(folder.size(DataFile), 1202 * 164);
    QVERIFY(editor.state.EditRecord == people.last());
}

// The editor's open() is left out on purpose, so the file number stays 0. The count of 2 against
// three stored records would make a rewrite visible, as it would shorten the file.
void TestCompaction::noDataFileDoesNothing()
{
    DataFolder folder;
    folder.writeRecords(DataFile, People(3));
    const QByteArray before = folder.read(DataFile);
    Editor editor;
    editor.state.DataFileName = DataFile;
    editor.state.RecordCount = 2;
    QCOMPARE(editor.compact(), FileError::None);
    QCOMPARE(editor.state.DataFileNumber, qint16(0));
    QCOMPARE(editor.calls.calls(Op::Open), 0);
    QVERIFY(!folder.exists(TemporaryFile));
    QCOMPARE(folder.read(DataFile), before);
    QCOMPARE(editor.doubles.boxes.boxes.size(), 0);
}

// The rows follow the rewrite up to the moment the new file takes the name; until then the old
// file can be kept whole. A failure after that moment has a different outcome and is tested in
// folderSyncFailureIsTold.
void TestCompaction::failureLeavesOldFileWhole_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<int>("code");
    QTest::newRow("looking at the temporary file's name")
        << int(Op::Inspect) << int(FileError::DeviceIO);
    QTest::newRow("making the temporary file")
        << int(Op::CreateNew) << int(FileError::PermissionDenied);
    QTest::newRow("reading a record") << int(Op::ReadAt) << int(FileError::DeviceIO);
    QTest::newRow("writing a record") << int(Op::WriteAt) << int(FileError::DiskFull);
    QTest::newRow("putting it on the disk") << int(Op::Sync) << int(FileError::DeviceIO);
    QTest::newRow("closing it") << int(Op::Close) << int(FileError::DeviceIO);
    QTest::newRow("putting it in place") << int(Op::Replace) << int(FileError::PermissionDenied);
}

void TestCompaction::failureLeavesOldFileWhole()
{
    QFETCH(int, op);
    QFETCH(int, code);
    DataFolder folder;
    folder.writeRecords(DataFile, People(3));
    Editor editor;
    editor.open();
    editor.moveDown(1);
    // Taken after the move, so it is the shifted content of 492 bytes that must survive, not the
    // three records first written.
    const QByteArray before = folder.read(DataFile);

    // Planned only now: opening, counting and moving down use these file calls too, and an earlier
    // failure would hit the set-up instead of the rewrite.
    editor.calls.fail(Op(op), FileErrorCode(code));
    QCOMPARE(int(editor.compact()), code);
    QCOMPARE(folder.read(DataFile), before);
    QVERIFY(!folder.exists(TemporaryFile));
    QCOMPARE(editor.doubles.boxes.boxes.size(), 0);
}

void TestCompaction::temporaryFileCannotBeOpened_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("access denied") << int(FileError::PermissionDenied);
    QTest::newRow("device unavailable") << int(FileError::DeviceUnavailable);
}

void TestCompaction::temporaryFileCannotBeOpened()
{
    QFETCH(int, code);
    DataFolder folder;
    const QList<BirthdayRecord> people = People(3);
    folder.writeRecords(DataFile, people);
    Editor editor;
    editor.open();
    editor.moveDown(2);
    const QByteArray before = folder.read(DataFile);

    // The temporary file is made without the guarded opening: no dialog, the
    // failure goes back to the caller, who tells the user.
    editor.calls.failFor(Op::CreateNew, TemporaryFile, FileErrorCode(code));
    QCOMPARE(int(editor.compact()), code);
    QCOMPARE(editor.doubles.boxes.boxes.size(), 0);
    // The data file stays as it was, open: every remaining entry is in its
    // place, the old last record once more behind them.
    QCOMPARE(folder.read(DataFile), before);
    QVERIFY(!folder.exists(TemporaryFile));
    QCOMPARE(editor.state.DataFileNumber, qint16(1));
    QCOMPARE(editor.state.RecordCount, 2);
    BirthdayRecord r;
    // Reading through number 1 shows that the old file is really still open, not just that the
    // state says so.
    QCOMPARE(editor.store.ReadRecord(1, 1, r), FileError::None);
    QVERIFY(r == people[0]);
    QCOMPARE(editor.store.ReadRecord(1, 2, r), FileError::None);
    QVERIFY(r == people[2]);
    // The next entry added takes the place of the extra record.
    QCOMPARE(editor.store.WriteRecord(1, 3, people[1]), FileError::None);
    // The move left 1, 3, 3; writing record 3 overwrites the doubled one, so the file becomes 1,
    // 3, 2 and does not grow.
    QCOMPARE(folder.readRecords(DataFile),
             QList<BirthdayRecord>({people[0], people[2], people[1]}));
}

// By the time the file is opened again the new content is already in place, so the rewrite counts
// as done although the user gives up. What tells the caller that no file is open is the number 0,
// not the returned code.
void TestCompaction::reopenGivenUp()
{
    DataFolder folder;
    const QList<BirthdayRecord> people = People(3);
    folder.writeRecords(DataFile, people);
    Editor editor;
    editor.open();
    editor.moveDown(1);
    editor.calls.failFor(Op::Open, DataFile, FileError::DeviceUnavailable);
    editor.doubles.boxes.answer(BoxAnswer::Cancel);
    QCOMPARE(editor.compact(), FileError::None);
    QCOMPARE(editor.doubles.boxes.texts(), QStringList({"That device appears to be unavailable."}));
    QCOMPARE(editor.state.DataFileNumber, qint16(0));
    QVERIFY(!editor.store.isOpen(1));
    QCOMPARE(folder.readRecords(DataFile), people.mid(1));
    QVERIFY(!folder.exists(TemporaryFile));
}

// One box and a successful second attempt also show that a planned failure strikes once; if it
// lasted, Retry would bring up another box.
void TestCompaction::reopenRetried()
{
    DataFolder folder;
    folder.writeRecords(DataFile, People(3));
    Editor editor;
    editor.open();
    editor.moveDown(3);
    editor.calls.failFor(Op::Open, DataFile, FileError::DeviceUnavailable);
    editor.doubles.boxes.answer(BoxAnswer::Retry);
    QCOMPARE(editor.compact(), FileError::None);
    QCOMPARE(editor.doubles.boxes.boxes.size(), 1);
    QCOMPARE(editor.state.DataFileNumber, qint16(1));
    QCOMPARE(folder.size(DataFile), 328);
}

void TestCompaction::holdOutlastsCompaction()
{
    DataFolder folder;
    folder.writeRecords(DataFile, People(3));
    Editor editor;
    editor.open();
    editor.moveDown(1);
    QCOMPARE(editor.compact(), FileError::None);
    QVERIFY(DataFileIsHeld(DataFile));

    // Also after a failed replace, which leaves the old file open.
    editor.moveDown(1);
    editor.calls.fail(Op::Replace, FileError::PermissionDenied);
    QCOMPARE(editor.compact(), FileError::PermissionDenied);
    QCOMPARE(editor.state.DataFileNumber, qint16(1));
    QVERIFY(DataFileIsHeld(DataFile));
    Editor second;
    // The first editor is still alive in this same process, so the hold must also turn away a
    // second opener within one process.
    QCOMPARE(second.routines.GuardedOpen(DataFile, 4, RecordLength), qint16(0));
    QCOMPARE(second.doubles.boxes.texts(), QStringList({"That file is already open."}));
}

// The rewrite puts a newly made file in the old one's place, and a new file gets default
// permissions. Under the common umask 022 that would be 0644, which lets others read a file its
// owner had closed to them.
void TestCompaction::keepsPermissions()
{
#ifdef Q_OS_UNIX
    DataFolder folder;
    folder.writeRecords(DataFile, People(3));
    QVERIFY(QFile::setPermissions(folder.file(DataFile), QFile::ReadOwner | QFile::WriteOwner));
    Editor editor;
    editor.open();
    editor.moveDown(1);
    QCOMPARE(editor.compact(), FileError::None);
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    QCOMPARE(QFile::permissions(folder.file(DataFile)) & others, QFile::Permissions());
    QVERIFY(QFile::permissions(folder.file(DataFile)) & QFile::WriteOwner);
#else
    QSKIP("The replace keeps the file's attributes itself");
#endif
}

#ifdef Q_OS_UNIX
namespace {
struct Owner
{
    uid_t uid;
    gid_t gid;
    mode_t mode;
};
// If the file cannot be looked at, the ids are -1, which match neither root nor the account used
// in these tests, so the comparison fails instead of passing by chance.
Owner OwnerOf(const QString& name)
{
    struct stat st;
    if (::stat(qPrintable(name), &st) != 0)
        return {uid_t(-1), gid_t(-1), 0};
    // The mask drops the file type bits: a regular file's 0100664 becomes 0664, comparable with
    // what chmod was given.
    return {st.st_uid, st.st_gid, st.st_mode & 07777};
}
} // namespace
#endif

void TestCompaction::keepsOwnerAndGroup()
{
#ifdef Q_OS_UNIX
    // Root deletes from another account's file: it stays that account's.
    if (::geteuid() != 0)
        QSKIP("Needs root to hand a file to another account");
    DataFolder folder;
    folder.writeRecords(DataFile, People(3));
    QCOMPARE(::chown(qPrintable(folder.file(DataFile)), 65534, 65534), 0);
    // Group write is the telling bit: a file made under umask 022 without carrying the mode over
    // would come out as 0644.
    QCOMPARE(::chmod(qPrintable(folder.file(DataFile)), 0664), 0);
    Editor editor;
    editor.open();
    editor.moveDown(1);
    QCOMPARE(editor.compact(), FileError::None);
    const Owner after = OwnerOf(folder.file(DataFile));
    QCOMPARE(after.uid, uid_t(65534));
    QCOMPARE(after.gid, gid_t(65534));
    QCOMPARE(after.mode, mode_t(0664));
    QCOMPARE(folder.readRecords(DataFile), People(3).mid(1));
#else
    QSKIP("Owners are Unix ones here");
#endif
}

void TestCompaction::ownerThatCannotBeKeptIsRefused()
{
#ifdef Q_OS_UNIX
    // An account that may write another's file (and its folder) cannot make
    // a new file that belongs to the other: the change is refused, whole.
    if (::geteuid() != 0)
        QSKIP("Needs root to act as a second account");
    DataFolder folder;
    folder.writeRecords(DataFile, People(3));
    // Folder and file are opened to everybody so that the second account gets as far as making the
    // new file; otherwise a plain permission error would come first and the ownership rule would
    // go untested.
    QCOMPARE(::chmod(qPrintable(folder.path()), 0777), 0);
    QCOMPARE(::chmod(qPrintable(folder.file(DataFile)), 0666), 0);
    const QByteArray before = folder.read(DataFile);
    QByteArray after;
    ReplacementFailure failure;
    // Starts as true, so only a real refusal can satisfy the check below.
    bool rewritten = true;
    {
        // The group has to change first, since an account other than root may not pick any group
        // it likes. The way back runs in reverse: the user id first, to regain the right to set
        // the group.
        QCOMPARE(::setegid(65534), 0);
        QCOMPARE(::seteuid(65534), 0);
        Editor editor;
        editor.open();
        editor.moveDown(1);
        // Called directly because compact() hands back only the code, while the step and the
        // reason are checked here.
        rewritten = RewriteDataFile(editor.state, editor.routines, 0, failure);
        editor.store.CloseAllFiles();
        editor.routines.releaseDataFile();
        QCOMPARE(::seteuid(0), 0);
        QCOMPARE(::setegid(0), 0);
    }
    // A failed check returns from the test at once, so these wait until the process is root again;
    // otherwise the tests that follow would run as the second account.
    QVERIFY(!rewritten);
    QCOMPARE(failure.step, ReplacementFailure::Step::Create);
    QCOMPARE(failure.code, FileError::OwnerNotKept);
    QVERIFY2(failure.reason().contains("belongs to another user"), qPrintable(failure.reason()));
    // Moved down in place by the test, but never replaced: still root's.
    QCOMPARE(OwnerOf(folder.file(DataFile)).uid, uid_t(0));
    // Only the size is compared, because the move down has changed the bytes but not the length.
    QCOMPARE(folder.size(DataFile), before.size());
    QVERIFY(!folder.exists(TemporaryFile));
#else
    QSKIP("Owners are Unix ones here");
#endif
}

void TestCompaction::folderSyncFailureIsTold()
{
    // The rename is made, but the folder cannot be put on the disk: the new
    // file is in place, and the caller learns that it may not be on the disk.
    DataFolder folder;
    folder.writeRecords(DataFile, People(3));
    Editor editor;
    editor.open();
    editor.moveDown(1);
    editor.calls.fail(Op::SyncFolder, FileError::DeviceIO);
    ReplacementFailure failure;
    // The result is true and the failure is filled in as well, so a caller has to look at the
    // failure even after success. compact() would report None here and hide it.
    QVERIFY(RewriteDataFile(editor.state, editor.routines, 0, failure));
    QCOMPARE(failure.step, ReplacementFailure::Step::FolderSync);
    QCOMPARE(failure.code, FileError::DeviceIO);
    QVERIFY2(failure.reason().contains("may not be on the disk"), qPrintable(failure.reason()));
    QCOMPARE(folder.readRecords(DataFile), People(3).mid(1));
    QCOMPARE(editor.state.DataFileNumber, qint16(1));
}

// No window system is needed, since the message boxes are scripted and the view is a fake.
QTEST_GUILESS_MAIN(TestCompaction)
#include "tst_compaction.moc"
