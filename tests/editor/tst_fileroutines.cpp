/*
 * Runs GuardedOpen and FileErrorDialog against real files, with chosen file calls made to fail and
 * the message boxes answered by script. An open goes through the name check, the probe with
 * IsOrdinaryFile, the hold on the data file and then Open, and a failure on the way goes to the
 * dialog, whose action decides between another attempt and giving up. The tests read the outcome
 * from the returned number (0 when nothing was opened), the boxes shown, the counts of file calls
 * and what is left in the folder. A test that opens files makes its DataFolder first, because the
 * relative names it opens land there.
 */
#include "DataFolder.h"
#include "FileRoutines.h"
#include "TestDoubles.h"

#include <QDir>
#include <QtTest>

namespace {

using Op = FaultyFileCalls::Op;

const QString Title = "File Error";
// The name that the hold applies to. A test that needs a file without a hold takes another name,
// as dataFileIsHeld does with the temporary file.
const QString DataFile = "Birthday.bdy";

// The file routines over the real file calls, each of which a test may make fail.
struct Routines
{
    // The order of these members matters: the store is built on the calls, and the routines on the
    // store and the boxes. C++ initialises members in the order of declaration, so moving one up
    // would hand it an object not yet built.
    FaultyFileCalls calls;
    RecordStore store{calls};
    ScriptedMessageBoxes boxes;
    FileRoutines routines{store, boxes};

    // Returns the file number, or 0 when nothing was opened. Mode 4 is the default because the
    // tests expect it to open a file; otherModeOpensNothing passes others to see them turned down.
    qint16 open(const QString& name, qint16 mode = 4)
    {
        return routines.GuardedOpen(name, mode, RecordLength);
    }
};

// Hidden entries are listed too, so that a file with a leading dot, such as a lock, cannot be left
// behind unnoticed when a test expects an empty folder.
QStringList FolderEntries(const DataFolder& folder)
{
    return QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

// Each test builds its own Routines, so faults, answers and file numbers do not carry over to the
// next one. A slot ending in _data fills the table for the slot of the same name, which then runs
// once per row.
class TestFileRoutines : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void refusedNameCharacter_data();
    void refusedNameCharacter();
    void retriedNameCheckFailsAgain();
    void passingNameCharacter_data();
    void passingNameCharacter();
    void missingFileIsCreated();
    void existingFileKeepsItsLength();
    void otherModeOpensNothing();

    void dialogRow_data();
    void dialogRow();
    void answerToAction_data();
    void answerToAction();
    void codeOutsideTable_data();
    void codeOutsideTable();

    void deviceUnavailableRetried_data();
    void deviceUnavailableRetried();
    void retriedOpenKeepsItsNumber();
    void cancelOpensNothing();
    void missingFolder();
    void accessDeniedShowsNoBox();
    void probeFailure();
    void probeRetried();
    void noFreeFileNumber();

    void dataFileIsHeld();
    void heldFileToldByCaller();
    void givingUpDropsTheHold();
    void noHoldAvailableOpensUnheld();
};

void TestFileRoutines::refusedNameCharacter_data()
{
    QTest::addColumn<QChar>("character");
    // The rows are named by character code, since a blank would not show in a test's name: the
    // blank becomes "code 32".
    for (const char c : {' ', '*', ';', '<', '=', '>', '?', '[', ']'})
        QTest::newRow(qPrintable(QString("code %1").arg(int(c)))) << QChar(c);
}

void TestFileRoutines::refusedNameCharacter()
{
    QFETCH(QChar, character);
    DataFolder folder;
    Routines r;
    // No answer is scripted, so the box gets its default button. For box code 48 that is OK, which
    // gives up, hence the 0.
    QCOMPARE(r.open(QString("Birth%1day.bdy").arg(character)), qint16(0));
    QCOMPARE(r.boxes.boxes.size(), 1);
    QCOMPARE(r.boxes.boxes[0].text, QString("That filename is illegal."));
    QCOMPARE(r.boxes.boxes[0].code, 48);
    QCOMPARE(r.boxes.boxes[0].title, Title);
    // Refused before anything else: no query, no open, no number, no file.
    QCOMPARE(r.calls.calls(Op::IsOrdinaryFile), 0);
    QCOMPARE(r.calls.calls(Op::Open), 0);
    QCOMPARE(r.calls.calls(Op::Hold), 0);
    // A refused name must not use up a file number: 1 is still the next one free.
    QCOMPARE(r.store.AvailableFileNumber(), qint16(1));
    QVERIFY(!r.store.isOpen(1));
    QCOMPARE(FolderEntries(folder), QStringList());
}

void TestFileRoutines::retriedNameCheckFailsAgain()
{
    DataFolder folder;
    Routines r;
    // Retry runs the check again on the same name, which can only fail again and show the same
    // box. The OK that follows ends the loop, and Open is never reached.
    r.boxes.answer(BoxAnswer::Retry);
    r.boxes.answer(BoxAnswer::OK);
    QCOMPARE(r.open("Birthday .bdy"), qint16(0));
    QCOMPARE(r.boxes.texts(),
             QStringList({"That filename is illegal.", "That filename is illegal."}));
    QCOMPARE(r.calls.calls(Op::Open), 0);
    QCOMPARE(FolderEntries(folder), QStringList());
}

void TestFileRoutines::passingNameCharacter_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("backslash") << "Birth\\day.bdy";
    QTest::newRow("slash") << "sub/Birthday.bdy";
    QTest::newRow("colon") << "Birth:day.bdy";
    QTest::newRow("full stop") << "Birth.day.bdy";
    QTest::newRow("tilde") << "~~Tmp~~.Tmp";
    QTest::newRow("hyphen") << "Birth-day.bdy";
}

void TestFileRoutines::passingNameCharacter()
{
    QFETCH(QString, name);
    DataFolder folder;
    // The row with the slash opens a file inside this folder. Opening creates a missing file but
    // no missing folder, as missingFolder shows, so the folder has to be there first.
    QVERIFY(QDir(folder.path()).mkdir("sub"));
    Routines r;
    QCOMPARE(r.open(name), qint16(1));
    QCOMPARE(r.boxes.boxes.size(), 0);
    QVERIFY(r.store.isOpen(1));
    QVERIFY(folder.exists(name));
}

void TestFileRoutines::missingFileIsCreated()
{
    DataFolder folder;
    Routines r;
    QCOMPARE(r.open(DataFile), qint16(1));
    QCOMPARE(r.boxes.boxes.size(), 0);
    QVERIFY(folder.exists(DataFile));
    // Creating the file writes no record into it: its length stays 0 until something is stored.
    QCOMPARE(folder.size(DataFile), 0);
}

void TestFileRoutines::existingFileKeepsItsLength()
{
    DataFolder folder;
    // The length is deliberately not a whole number of records: with records of 164 bytes, 200 is
    // one record and 36 bytes more. Opening must neither cut the file nor fill it up.
    folder.write(DataFile, QByteArray(200, 'x'));
    Routines r;
    // Takes number 1, so the data file opened next has to get the next free number, 2.
    QCOMPARE(r.open("other.bdy"), qint16(1));
    QCOMPARE(r.open(DataFile), qint16(2));
    QCOMPARE(folder.read(DataFile), QByteArray(200, 'x'));
}

void TestFileRoutines::otherModeOpensNothing()
{
    DataFolder folder;
    Routines r;
    // One Routines serves all the modes, so a hold or a number left behind by one pass would show
    // up in the checks. The refusal is silent: 0 and no box.
    for (const qint16 mode : {qint16(0), qint16(1), qint16(2), qint16(8), qint16(32)}) {
        QCOMPARE(r.open(DataFile, mode), qint16(0));
        QCOMPARE(r.boxes.boxes.size(), 0);
        QVERIFY(!r.store.isOpen(1));
        QVERIFY(!DataFileIsHeld(DataFile));
        QVERIFY(!folder.exists(DataFile));
    }
}

void TestFileRoutines::dialogRow_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("boxCode");
    // Codes 52 and 64 share one message. Only 68 has box code 53, the one whose default button is
    // Retry; the other rows have 48.
    QTest::newRow("52") << 52 << "That filename is illegal." << 48;
    QTest::newRow("54") << 54 << "Can't open your file for that type of access." << 48;
    QTest::newRow("55") << 55 << "That file is already open." << 48;
    QTest::newRow("57") << 57 << "The device failed to read or write the file." << 48;
    QTest::newRow("62") << 62
                        << "This file has a nonstandard end-of-file marker,or an attempt was made "
                           "to read beyond the end-of-file marker."
                        << 48;
    QTest::newRow("64") << 64 << "That filename is illegal." << 48;
    QTest::newRow("68") << 68 << "That device appears to be unavailable." << 53;
    QTest::newRow("71") << 71 << "The disk is not ready." << 48;
    QTest::newRow("76") << 76 << "That path doesn't exist." << 48;
}

void TestFileRoutines::dialogRow()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(int, boxCode);
    Routines r;
    // The default button: Retry for the Retry and Cancel box, else OK.
    QCOMPARE(r.routines.FileErrorDialog(FileErrorCode(code)),
             FileErrorAction(boxCode == 53 ? 0 : 2));
    QCOMPARE(r.boxes.boxes.size(), 1);
    QCOMPARE(r.boxes.boxes[0].text, message);
    QCOMPARE(r.boxes.boxes[0].code, boxCode);
    QCOMPARE(r.boxes.boxes[0].title, Title);
}

void TestFileRoutines::answerToAction_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("action");
    // Action 0 repeats the failed step and 2 gives up. An answer that fits no known button,
    // including 0 for no answer, ends in 3, the same action as for a code without a box.
    QTest::newRow("Retry") << BoxAnswer::Retry << 0;
    QTest::newRow("Ignore") << BoxAnswer::Ignore << 1;
    QTest::newRow("OK") << BoxAnswer::OK << 2;
    QTest::newRow("Cancel") << BoxAnswer::Cancel << 2;
    QTest::newRow("Abort") << BoxAnswer::Abort << 2;
    QTest::newRow("Yes") << BoxAnswer::Yes << 3;
    QTest::newRow("No") << BoxAnswer::No << 3;
    QTest::newRow("none") << 0 << 3;
    QTest::newRow("unknown") << 99 << 3;
}

void TestFileRoutines::answerToAction()
{
    QFETCH(int, answer);
    QFETCH(int, action);
    Routines r;
    r.boxes.answer(answer);
    // One error serves for all rows although its box offers only Retry and Cancel: the action
    // follows from the answer, not from the buttons on show.
    QCOMPARE(int(r.routines.FileErrorDialog(FileError::DeviceUnavailable)), action);
    QCOMPARE(r.boxes.boxes.size(), 1);
}

void TestFileRoutines::codeOutsideTable_data()
{
    QTest::addColumn<int>("code");
    // Mostly the gaps and neighbours of the codes in dialogRow_data, such as 53 between 52 and 54
    // or 77 after 76, with zero, a negative number and the largest 16-bit value as extremes.
    for (const int code : {0, -1, 1, 51, 53, 56, 58, 61, 63, 65, 67, 70, 75, 77, 32767})
        QTest::newRow(qPrintable(QString::number(code))) << code;
}

void TestFileRoutines::codeOutsideTable()
{
    QFETCH(int, code);
    Routines r;
    QCOMPARE(r.routines.FileErrorDialog(FileErrorCode(code)), FileErrorAction(3));
    QCOMPARE(r.boxes.boxes.size(), 0);
}

void TestFileRoutines::deviceUnavailableRetried_data()
{
    QTest::addColumn<int>("failures");
    QTest::newRow("once") << 1;
    QTest::newRow("twice") << 2;
    QTest::newRow("three times") << 3;
}

void TestFileRoutines::deviceUnavailableRetried()
{
    QFETCH(int, failures);
    DataFolder folder;
    Routines r;
    // With 2 failures, Open fails, is retried, fails, is retried and succeeds: two boxes and three
    // calls of Open. One Retry is queued for each failure.
    r.calls.fail(Op::Open, FileError::DeviceUnavailable, failures);
    for (int i = 0; i < failures; ++i)
        r.boxes.answer(BoxAnswer::Retry);
    QCOMPARE(r.open(DataFile), qint16(1));
    QCOMPARE(r.boxes.boxes.size(), failures);
    for (const ScriptedMessageBoxes::Box& box : r.boxes.boxes) {
        QCOMPARE(box.text, QString("That device appears to be unavailable."));
        QCOMPARE(box.code, 53);
        QCOMPARE(box.title, Title);
    }
    // Only the failed step runs again: one probe, one open per attempt.
    QCOMPARE(r.calls.calls(Op::IsOrdinaryFile), 1);
    QCOMPARE(r.calls.calls(Op::Open), failures + 1);
    QVERIFY(r.store.isOpen(1));
    QVERIFY(folder.exists(DataFile));
}

void TestFileRoutines::retriedOpenKeepsItsNumber()
{
    DataFolder folder;
    Routines r;
    r.calls.fail(Op::Open, FileError::DeviceUnavailable);
    // While the box is up, another file takes number 1; the retried open
    // still uses the number taken before, which is now in use.
    r.boxes.onShow = [&](const ScriptedMessageBoxes::Box& box) {
        // The handler runs for the second box too, whose code is 48. Without this condition it
        // would open number 1 again there, and the comparison would fail because the number is in
        // use.
        if (box.code == 53)
            QCOMPARE(r.store.OpenRecordFile("other.bdy", 1, RecordLength), FileError::None);
    };
    r.boxes.answer(BoxAnswer::Retry);
    QCOMPARE(r.open(DataFile), qint16(0));
    QCOMPARE(r.boxes.texts(),
             QStringList({"That device appears to be unavailable.", "That file is already open."}));
    // Number 1 still belongs to other.bdy, and the failed retry took none.
    QCOMPARE(r.store.AvailableFileNumber(), qint16(2));
}

void TestFileRoutines::cancelOpensNothing()
{
    DataFolder folder;
    Routines r;
    r.calls.fail(Op::Open, FileError::DeviceUnavailable);
    r.boxes.answer(BoxAnswer::Cancel);
    QCOMPARE(r.open(DataFile), qint16(0));
    QCOMPARE(r.boxes.boxes.size(), 1);
    QVERIFY(!r.store.isOpen(1));
    // Giving up leaves nothing behind: the number is free again, the hold is gone, and no file was
    // made because the failure came in place of the real open.
    QCOMPARE(r.store.AvailableFileNumber(), qint16(1));
    QVERIFY(!DataFileIsHeld(DataFile));
    QVERIFY(!folder.exists(DataFile));
}

void TestFileRoutines::missingFolder()
{
    DataFolder folder;
    Routines r;
    // No fault is scripted here; the error comes from the real file system.
    QCOMPARE(r.open("no/such/folder/Birthday.bdy"), qint16(0));
    QCOMPARE(r.boxes.boxes.size(), 1);
    QCOMPARE(r.boxes.boxes[0].text, QString("That path doesn't exist."));
    QCOMPARE(r.boxes.boxes[0].code, 48);
    QCOMPARE(r.boxes.boxes[0].title, Title);
    QVERIFY(!r.store.isOpen(1));
}

void TestFileRoutines::accessDeniedShowsNoBox()
{
    DataFolder folder;
    Routines r;
    // The dialog has no box for this error, so the returned 0 is the only sign of it here.
    r.calls.fail(Op::Open, FileError::PermissionDenied);
    QCOMPARE(r.open(DataFile), qint16(0));
    QCOMPARE(r.boxes.boxes.size(), 0);
    QVERIFY(!r.store.isOpen(1));
    QVERIFY(!DataFileIsHeld(DataFile));
}

void TestFileRoutines::probeFailure()
{
    DataFolder folder;
    Routines r;
    // The probe comes before Open, so giving up at this point means that Open is not called and no
    // file is created.
    r.calls.fail(Op::IsOrdinaryFile, FileError::DiskNotReady);
    QCOMPARE(r.open(DataFile), qint16(0));
    QCOMPARE(r.boxes.texts(), QStringList({"The disk is not ready."}));
    QCOMPARE(r.boxes.boxes[0].code, 48);
    QCOMPARE(r.calls.calls(Op::Open), 0);
    QVERIFY(!folder.exists(DataFile));
}

void TestFileRoutines::probeRetried()
{
    DataFolder folder;
    Routines r;
    // Two failed probes and two retries make three probes in all; only after the third one
    // succeeds is Open called, once.
    r.calls.fail(Op::IsOrdinaryFile, FileError::DeviceUnavailable, 2);
    QCOMPARE(r.open(DataFile), qint16(1)); // the default answer is Retry
    QCOMPARE(r.boxes.boxes.size(), 2);
    QCOMPARE(r.calls.calls(Op::IsOrdinaryFile), 3);
    QCOMPARE(r.calls.calls(Op::Open), 1);
}

void TestFileRoutines::noFreeFileNumber()
{
    DataFolder folder;
    Routines r;
    // The store accepts the same name under several numbers, so one file is enough to use them all
    // up.
    for (qint16 n = 1; n <= RecordStore::MaxFileNumber; ++n)
        QCOMPARE(r.store.OpenRecordFile("other.bdy", n, RecordLength), FileError::None);
    // Filling the numbers went through Open as well, so the count is taken now and must not grow.
    const int opens = r.calls.calls(Op::Open);
    QCOMPARE(r.open(DataFile), qint16(0));
    QCOMPARE(r.boxes.boxes.size(), 0);
    QCOMPARE(r.calls.calls(Op::Open), opens);
    QVERIFY(!folder.exists(DataFile));
}

void TestFileRoutines::dataFileIsHeld()
{
    DataFolder folder;
    folder.write(DataFile, QByteArray(328, 'a'));
    Routines first;
    QCOMPARE(first.open(DataFile), qint16(1));
    QVERIFY(DataFileIsHeld(DataFile));

    Routines second;
    // The hold keeps out a second Routines even within the same process, and it does so before
    // Open is called.
    QCOMPARE(second.open(DataFile), qint16(0));
    QCOMPARE(second.boxes.texts(), QStringList({"That file is already open."}));
    QCOMPARE(second.boxes.boxes[0].code, 48);
    QCOMPARE(second.boxes.boxes[0].title, Title);
    QCOMPARE(second.calls.calls(Op::Open), 0);
    QVERIFY(!second.store.isOpen(1));
    // Other files are not held: the temporary file opens beside it.
    QCOMPARE(second.open("~~Tmp~~.Tmp"), qint16(1));
    QCOMPARE(second.boxes.boxes.size(), 1);

    // Closing the file keeps the hold; releasing it lets the other one in.
    first.store.CloseAllFiles();
    QCOMPARE(second.open(DataFile), qint16(0));
    first.routines.releaseDataFile();
    QVERIFY(!DataFileIsHeld(DataFile));
    // Number 2, because the second store still has the temporary file open as number 1.
    QCOMPARE(second.open(DataFile), qint16(2));
    QVERIFY(DataFileIsHeld(DataFile));
    QCOMPARE(folder.read(DataFile), QByteArray(328, 'a'));
}

void TestFileRoutines::heldFileToldByCaller()
{
    // The caller that says it in its own box gets the refusal without the
    // dialog's; every other failure still has its box.
    DataFolder folder;
    folder.write(DataFile, QByteArray(328, 'a'));
    Routines first;
    QCOMPARE(first.open(DataFile), qint16(1));

    Routines second;
    second.routines.setHeldFileToldByCaller(true);
    QCOMPARE(second.open(DataFile), qint16(0));
    QVERIFY(second.boxes.boxes.isEmpty());
    // The returned 0 does not tell why; the caller that shows its own box gets the reason from
    // here.
    QCOMPARE(second.routines.lastFailure(), FileError::AlreadyOpen);
    QVERIFY(!second.store.isOpen(1));
    // The refused one took no hold of its own: once the first lets go, the
    // file is free.
    first.routines.releaseDataFile();
    QVERIFY(!DataFileIsHeld(DataFile));
    // The setting is still on, so this shows that it silences the held file only.
    second.calls.fail(Op::Open, FileError::PathNotFound);
    QCOMPARE(second.open("~~Tmp~~.Tmp"), qint16(0));
    QCOMPARE(second.boxes.texts(), QStringList({"That path doesn't exist."}));
    QCOMPARE(folder.read(DataFile), QByteArray(328, 'a'));
}

void TestFileRoutines::givingUpDropsTheHold()
{
    DataFolder folder;
    Routines r;
    r.calls.fail(Op::Open, FileError::PathNotFound);
    QCOMPARE(r.open(DataFile), qint16(0));
    // The hold is taken before Open, so a failed open has to let it go again, or the file would
    // stay closed to others.
    QCOMPARE(r.calls.calls(Op::Hold), 1);
    QVERIFY(!DataFileIsHeld(DataFile));
}

void TestFileRoutines::noHoldAvailableOpensUnheld()
{
    DataFolder folder;
    Routines r;
    // Failing to get a hold is not the same as finding the file held: the open goes on without
    // one, and no box appears.
    r.calls.fail(Op::Hold, FileError::Internal);
    QCOMPARE(r.open(DataFile), qint16(1));
    QCOMPARE(r.boxes.boxes.size(), 0);
    QVERIFY(!DataFileIsHeld(DataFile));
}

// No window system is needed, since the boxes are scripted.
QTEST_GUILESS_MAIN(TestFileRoutines)
#include "tst_fileroutines.moc"
