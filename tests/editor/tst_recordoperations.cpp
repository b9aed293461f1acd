#include "DataFileHold.h"
#include "DataFolder.h"
#include "EditorFixture.h"
#include "FakeEntryView.h"
#include "ForwardingFileCalls.h"
#include "RecordOperations.h"
#include "TestDoubles.h"
#include "TextHelpers.h"

#include <QtTest>

#include <cstdio>

using natdesk::RecordOperations;

using Op = FaultyFileCalls::Op;

namespace {

const QString DataFile = "Birthday.bdy";

// The record a new entry stores: empty texts, 1 January 1900.
BirthdayRecord NewEntryRecord()
{
    BirthdayRecord r;
    r.Day = 1;
    r.Month = 1;
    r.Year = 1900;
    return r.fitted();
}

// A record as the eight boxes show it.
QStringList AsShown(const BirthdayRecord& r)
{
    const auto number = [](double v) { return v == 0 ? QString() : desktop::NumberText(v); };
    return {desktop::TrimmedField(r.FirstName),
            desktop::TrimmedField(r.LastName),
            number(r.Day),
            number(r.Month),
            number(r.Year),
            desktop::TrimmedField(r.HomePhone),
            desktop::TrimmedField(r.BusinessPhone),
            desktop::TrimmedField(r.Email)};
}

// Entries named "1", "2", ... with every field filled.
QList<BirthdayRecord> Numbered(int count)
{
    QList<BirthdayRecord> list;
    for (int n = 1; n <= count; ++n) {
        BirthdayRecord r =
            Person(QString::number(n), "Surname", 1 + n % 28, 1 + n % 12, 1900 + n % 100);
        r.HomePhone = "555-" + QString::number(n);
        r.BusinessPhone = "556-" + QString::number(n);
        r.Email = QString::number(n) + "@example.org";
        list.append(r.fitted());
    }
    return list;
}

// The editor without its window: the record operations on real files in a
// fresh folder, with scripted boxes and a recorded end.
} // namespace

class TestRecordOperations : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Start-up
    void startCreatesFirstEntry_data();
    void startCreatesFirstEntry();
    void startShowsFirstRecord_data();
    void startShowsFirstRecord();
    void startWithoutDataFile();
    void positionText_data();
    void positionText();

    // The save step
    void saveStep_data();
    void saveStep();
    void showingAndLeavingKeepsStoredForm();
    void nulPaddedFieldsShowTrimmedAndStay();

    // Moves and New Entry
    void moves_data();
    void moves();
    void newEntry();
    void withoutDataFile();
    void fileFailureEndsProgram_data();
    void fileFailureEndsProgram();
    void writeFailureKeepsEdit_data();
    void writeFailureKeepsEdit();
    void countFailureAtStartUp();
    void shortFileIsNeverOverwritten_data();
    void shortFileIsNeverOverwritten();
    void replacedFileIsNotWritten_data();
    void replacedFileIsNotWritten();

    // Deleting
    void deleteEntry_data();
    void deleteEntry();
    void deleteRefused_data();
    void deleteRefused();
    void deleteOnlyEntry_data();
    void deleteOnlyEntry();
    void lastEntryThatCannotBeRemoved_data();
    void lastEntryThatCannotBeRemoved();
    void deleteWithoutDataFile();
    void deleteInLargeFile();
    void deleteAfterFileWasCut();
    void moveAfterFileWasCut();

    // Another program writing the file in place
    void changedUnderTypedEntry_data();
    void changedUnderTypedEntry();
    void typedEntryThatCannotBeAdded();
    void cutUnderEntryOnShow_data();
    void cutUnderEntryOnShow();
    void deleteOverChangedFile_data();
    void deleteOverChangedFile();
    void secondEditorToldOnce();
};

// ---------------------------------------------------------------- Start-up

void TestRecordOperations::startCreatesFirstEntry_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("no data file") << false;
    QTest::newRow("empty data file") << true;
}

void TestRecordOperations::startCreatesFirstEntry()
{
    QFETCH(bool, fileExists);
    EditorInFolder e;
    if (fileExists)
        e.folder.write(DataFile, {});
    e.ops.OpenBdyFile();

    QCOMPARE(e.state.DataFileName, DataFile);
    QCOMPARE(e.state.DataFileNumber, qint16(1));
    QCOMPARE(e.folder.size(DataFile), 164);
    QCOMPARE(e.file(), QList<BirthdayRecord>{NewEntryRecord()});
    QCOMPARE(e.writes(), 1); // the save step before it found nothing changed
    QCOMPARE(e.state.RecordCount, 1);
    QCOMPARE(e.state.CurrentRecord, 1);

    QCOMPARE(e.view.position, " 1 of  1");
    QCOMPARE(e.view.shown(), (QStringList{"", "", " 1", " 1", " 1900", "", "", ""}));
    QCOMPARE(e.view.focused, QList<int>{0});
    QVERIFY(e.view.fileFrameEnabled);
    QVERIFY(e.view.nextIsDefault);
    QVERIFY(e.doubles.boxes.boxes.isEmpty());
    // The frame first, whatever the open gave; the focus before the entry is shown.
    QCOMPARE(e.view.log.first(), "frame");
    QVERIFY(e.view.log.indexOf("focus 0") < e.view.log.indexOf("position"));
    QVERIFY(e.state.LoadedRecord == NewEntryRecord());
}

void TestRecordOperations::startShowsFirstRecord_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("position");

    QByteArray seven;
    for (const BirthdayRecord& r : Numbered(7))
        seven += r.encode();
    QTest::newRow("7 records") << seven << " 1 of  7";
    QTest::newRow("200 bytes") << seven.left(200) << " 1 of  1";
}

void TestRecordOperations::startShowsFirstRecord()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, position);
    EditorInFolder e;
    e.folder.write(DataFile, bytes);
    e.ops.OpenBdyFile();

    QCOMPARE(e.view.position, position);
    QCOMPARE(e.view.shown(), AsShown(Numbered(1).first()));
    QCOMPARE(e.state.CurrentRecord, 1);
    QVERIFY(e.view.nextIsDefault);
    QVERIFY(e.view.focused.isEmpty()); // the window opens with the focus in box 0 itself
    QCOMPARE(e.writes(), 0);
    QCOMPARE(e.folder.read(DataFile), bytes);
}

void TestRecordOperations::startWithoutDataFile()
{
    EditorInFolder e;
    e.folder.writeRecords(DataFile, Numbered(3));
    // Refused with a code the file-error dialog does not know: no box, 0.
    e.calls.fail(Op::Open, FileError::TooManyFiles, -1);
    e.ops.OpenBdyFile();

    QCOMPARE(e.state.DataFileNumber, qint16(0));
    QCOMPARE(e.state.DataFileName, DataFile);
    QCOMPARE(e.view.log, QStringList{"frame"});
    QCOMPARE(e.view.shown(), QStringList(8, QString()));
    QVERIFY(e.view.position.isEmpty());
    QVERIFY(!e.view.nextIsDefault);
    QVERIFY(!e.doubles.end.ended);
    QCOMPARE(e.calls.calls(Op::Size) + e.reads() + e.writes(), 0);
}

void TestRecordOperations::positionText_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("3 of 7") << 3 << 7 << " 3 of  7";
    QTest::newRow("1 of 1") << 1 << 1 << " 1 of  1";
    QTest::newRow("12 of 40000") << 12 << 40000 << " 12 of  40000";
}

void TestRecordOperations::positionText()
{
    QFETCH(int, current);
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(RecordOperations::PositionText(current, count), text);
}

// ---------------------------------------------------------- The save step

void TestRecordOperations::saveStep_data()
{
    QTest::addColumn<BirthdayRecord>("stored");
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("written");
    QTest::addColumn<BirthdayRecord>("after");
    QTest::addColumn<QString>("shownAgain");

    const BirthdayRecord ann = Person("Ann", "Lee", 3, 4, 1970);
    const auto with = [](BirthdayRecord r, auto change) {
        change(r);
        return r.fitted();
    };
    const QString longName = "Abcdefghijklmnopqrstuvwxyz0123456789";

    QTest::newRow("blanks before a name are kept")
        << ann << 0 << "  Ann" << true
        << with(ann, [](BirthdayRecord& r) { r.FirstName = "  Ann"; }) << "Ann";
    QTest::newRow("blanks after a name are no change")
        << ann << 0 << "Ann   " << false << ann << "Ann";
    QTest::newRow("a change of case is a change")
        << with(ann, [](BirthdayRecord& r) { r.FirstName = "ann"; }) << 0 << "Ann" << true << ann
        << "Ann";
    QTest::newRow("a day with letters after it")
        << ann << 2 << "12th" << true << with(ann, [](BirthdayRecord& r) { r.Day = 12; }) << " 12";
    QTest::newRow("an emptied day")
        << ann << 2 << "" << true << with(ann, [](BirthdayRecord& r) { r.Day = 0; }) << "";
    QTest::newRow("a month as a fraction")
        << ann << 3 << "1.5" << true << with(ann, [](BirthdayRecord& r) { r.Month = 1.5; })
        << " 1.5";
    QTest::newRow("a year as text")
        << ann << 4 << "unknown" << true << with(ann, [](BirthdayRecord& r) { r.Year = 0; }) << "";
    QTest::newRow("a first name cut to 30")
        << ann << 0 << longName << true
        << with(ann, [&](BirthdayRecord& r) { r.FirstName = longName.left(30); })
        << longName.left(30);
    QTest::newRow("a last name cut to 30")
        << ann << 1 << longName << true
        << with(ann, [&](BirthdayRecord& r) { r.LastName = longName.left(30); })
        << longName.left(30);
    QTest::newRow("a home telephone cut to 15")
        << ann << 5 << longName << true
        << with(ann, [&](BirthdayRecord& r) { r.HomePhone = longName.left(15); })
        << longName.left(15);
    QTest::newRow("a business telephone cut to 15")
        << ann << 6 << longName << true
        << with(ann, [&](BirthdayRecord& r) { r.BusinessPhone = longName.left(15); })
        << longName.left(15);
    QTest::newRow("a line break in the business telephone")
        << ann << 6 << "555\r\n777" << true
        << with(ann, [](BirthdayRecord& r) { r.BusinessPhone = "555\r\n777"; }) << "555\r\n777";
    QTest::newRow("a decomposed accent is stored composed")
        << ann << 1 << "Jose\u0301" << true
        << with(ann, [](BirthdayRecord& r) { r.LastName = "Jos\u00e9"; }) << "Jos\u00e9";
    QTest::newRow("a decomposed accent over the same composed one is no change")
        << with(ann, [](BirthdayRecord& r) { r.LastName = "Jos\u00e9"; }) << 1 << "Jose\u0301"
        << false << with(ann, [](BirthdayRecord& r) { r.LastName = "Jos\u00e9"; }) << "Jos\u00e9";
    // The same nearest form as natport's import stores.
    QTest::newRow("letters Windows-1252 lacks are stored in their nearest form")
        << ann << 0 << "\u0141ukasz \u03a9" << true
        << with(ann, [](BirthdayRecord& r) { r.FirstName = "Lukasz O"; }) << "Lukasz O";
    QTest::newRow("a name in Cyrillic is stored in Latin letters")
        << ann << 1 << "\u0429\u0443\u043a\u0438\u043d" << true
        << with(ann, [](BirthdayRecord& r) { r.LastName = "Shchukin"; }) << "Shchukin";
    QTest::newRow("a name typed again as it was before its nearest form is no change")
        << with(ann, [](BirthdayRecord& r) { r.FirstName = "Lukasz"; }) << 0 << "\u0141ukasz"
        << false << with(ann, [](BirthdayRecord& r) { r.FirstName = "Lukasz"; }) << "Lukasz";
    QTest::newRow("an e-mail address cut to 50")
        << ann << 7 << longName + longName << true
        << with(ann, [&](BirthdayRecord& r) { r.Email = (longName + longName).left(50); })
        << (longName + longName).left(50);
}

void TestRecordOperations::saveStep()
{
    QFETCH(BirthdayRecord, stored);
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(bool, written);
    QFETCH(BirthdayRecord, after);
    QFETCH(QString, shownAgain);

    EditorInFolder e;
    const BirthdayRecord bob = Person("Bob", "Ray", 5, 6, 1980);
    e.start({stored, bob});
    e.view.setBoxText(box, typed);

    int writes = e.writes();
    e.ops.ShowNextRecord();
    QCOMPARE(e.writes() - writes, written ? 1 : 0);
    QCOMPARE(e.file(), (QList<BirthdayRecord>{after, bob}));
    // Exactly as typed, blanks and all, within the field's width.
    QCOMPARE(e.file().first().FirstName, after.FirstName);
    QCOMPARE(e.view.position, " 2 of  2");

    e.ops.ShowPreviousRecord();
    QCOMPARE(e.view.boxes[static_cast<size_t>(box)], shownAgain);
    // Moving on again without an edit writes nothing.
    writes = e.writes();
    e.ops.ShowNextRecord();
    QCOMPARE(e.writes(), writes);
    QCOMPARE(e.file(), (QList<BirthdayRecord>{after, bob}));
    QVERIFY(e.doubles.boxes.boxes.isEmpty());
}

void TestRecordOperations::showingAndLeavingKeepsStoredForm()
{
    EditorInFolder e;
    BirthdayRecord odd = Person("  Bob", " Ray", 5, 6, 1980);
    odd.HomePhone = "   555";
    odd.Email = " bob@example.org";
    e.start({odd.fitted(), Person("Cy", "Do", 7, 8)});
    const QByteArray before = e.folder.read(DataFile);
    QCOMPARE(e.view.shown(),
             (QStringList{"Bob", "Ray", " 5", " 6", " 1980", "555", "", "bob@example.org"}));

    e.ops.ShowNextRecord();
    e.ops.ShowPreviousRecord();
    e.ops.ShowPreviousRecord(); // the first-entry box; entry 1 is shown and left once more
    e.ops.ShowNextRecord();
    QCOMPARE(e.writes(), 0);
    QCOMPARE(e.folder.read(DataFile), before);
}

// A file written by another tool pads its fields with NUL bytes: they show as
// blanks do, and an entry that is shown and left is not rewritten.
void TestRecordOperations::nulPaddedFieldsShowTrimmedAndStay()
{
    EditorInFolder e;
    QByteArray padded = Person("Bob", "Ray", 5, 6, 1980).fitted().encode();
    const auto pad = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            padded[i] = '\0';
    };
    pad(3, 30);    // first name
    pad(33, 60);   // last name
    pad(84, 99);   // home telephone: all NULs
    pad(114, 164); // e-mail: all NULs
    padded.replace(99, 5, "556  ");
    padded[102] = '\0';
    const QByteArray second = Person("Cy", "Do", 7, 8).fitted().encode();
    e.folder.write(DataFile, padded + second);
    e.ops.OpenBdyFile();
    QCOMPARE(e.view.shown(), (QStringList{"Bob", "Ray", " 5", " 6", " 1980", "", "556", ""}));

    e.ops.ShowNextRecord();
    e.ops.ShowPreviousRecord();
    QCOMPARE(e.writes(), 0);
    QCOMPARE(e.folder.read(DataFile), padded + second);
}

// ---------------------------------------------------- Moves and New Entry

void TestRecordOperations::moves_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("box"); // "text | code | title", or empty
    QTest::addColumn<int>("to");

    const QString first = "This is the first entry of the file. | 48 | First Entry !";
    const QString last = "This is the last entry of the file. | 48 | Last Entry !";
    QTest::newRow("previous on 1 of 7") << 7 << 1 << false << first << 1;
    QTest::newRow("next on 7 of 7") << 7 << 7 << true << last << 7;
    QTest::newRow("previous on 1 of 1") << 1 << 1 << false << first << 1;
    QTest::newRow("next on 1 of 1") << 1 << 1 << true << last << 1;
    QTest::newRow("previous on 3 of 7") << 7 << 3 << false << QString() << 2;
    QTest::newRow("next on 3 of 7") << 7 << 3 << true << QString() << 4;
}

void TestRecordOperations::moves()
{
    QFETCH(int, count);
    QFETCH(int, from);
    QFETCH(bool, forward);
    QFETCH(QString, box);
    QFETCH(int, to);

    EditorInFolder e;
    e.start(Numbered(count));
    e.showEntry(from);
    // An edit of the entry being left is saved first, as typed.
    e.view.setBoxText(2, "12th");
    const int reads = e.reads();
    forward ? e.ops.ShowNextRecord() : e.ops.ShowPreviousRecord();

    QStringList boxes;
    for (const ScriptedMessageBoxes::Box& b : e.doubles.boxes.boxes)
        boxes.append(QStringLiteral("%1 | %2 | %3").arg(b.text).arg(b.code).arg(b.title));
    QCOMPARE(boxes, box.isEmpty() ? QStringList() : QStringList{box});
    QCOMPARE(e.file().at(from - 1).Day, 12.0);
    QCOMPARE(e.state.CurrentRecord, to);
    QCOMPARE(e.view.position, RecordOperations::PositionText(to, count));
    // Read from the file and shown again, after the box too (the first read
    // keeps the record that the save overwrites, for a save that fails).
    QCOMPARE(e.reads() - reads, 2);
    QCOMPARE(e.view.shown(), AsShown(e.file().at(to - 1)));
    QVERIFY(e.state.LoadedRecord == e.file().at(to - 1));
}

void TestRecordOperations::newEntry()
{
    EditorInFolder e;
    const QList<BirthdayRecord> seven = Numbered(7);
    e.start(seven);
    e.showEntry(3);
    e.view.setBoxText(0, "Carl");
    e.view.log.clear();
    e.ops.NewEntry();

    QList<BirthdayRecord> expected = seven;
    expected[2].FirstName = FitField("Carl", 30); // saved on leaving
    expected.append(NewEntryRecord());            // in the file at once
    QCOMPARE(e.file(), expected);
    QCOMPARE(e.folder.size(DataFile), 8 * 164);
    QCOMPARE(e.state.RecordCount, 8);
    QCOMPARE(e.state.CurrentRecord, 8);
    QCOMPARE(e.view.position, " 8 of  8");
    QCOMPARE(e.view.shown(), (QStringList{"", "", " 1", " 1", " 1900", "", "", ""}));
    QCOMPARE(e.view.focused, QList<int>{0});
    // The defaults are in the boxes before the focus moves, and the entry is
    // shown after it.
    QVERIFY(e.view.log.indexOf("box 4") < e.view.log.indexOf("focus 0"));
    QVERIFY(e.view.log.indexOf("focus 0") < e.view.log.indexOf("position"));
    QVERIFY(e.doubles.boxes.boxes.isEmpty());

    // Left without typing, it stays with its defaults.
    e.ops.ShowPreviousRecord();
    QCOMPARE(e.file().last(), NewEntryRecord());
    QCOMPARE(e.view.position, " 7 of  8");
}

void TestRecordOperations::withoutDataFile()
{
    EditorInFolder e;
    e.calls.fail(Op::Open, FileError::TooManyFiles, -1);
    e.ops.OpenBdyFile();
    // Told at start-up, once; nothing after that says anything of the file.
    QCOMPARE(e.doubles.boxes.boxes.size(), 1);
    QVERIFY(e.doubles.boxes.texts().first().startsWith("Birthday.bdy cannot be created: no more "
                                                       "files can be opened."));
    e.doubles.boxes.boxes.clear();
    e.view.log.clear();
    e.view.setBoxText(0, "Typed");

    e.ops.ShowCurrentRecord();
    e.ops.SaveRecordIfChanged();
    e.ops.NewEntry();
    QCOMPARE(e.state.RecordCount, 0);
    QVERIFY(e.doubles.boxes.boxes.isEmpty());

    // The moves still compare and step, and show their boxes.
    e.ops.ShowNextRecord(); // 0 of 0: the last entry
    QCOMPARE(e.doubles.boxes.texts(), QStringList{"This is the last entry of the file."});
    QCOMPARE(e.state.CurrentRecord, 0);
    e.ops.ShowPreviousRecord();
    QCOMPARE(e.state.CurrentRecord, -1);
    QCOMPARE(e.doubles.boxes.boxes.size(), 1);

    QCOMPARE(e.view.log, QStringList{"box 0"}); // only the test's own typing
    QCOMPARE(e.calls.calls(Op::Size) + e.reads() + e.writes(), 0);
    QVERIFY(!e.folder.exists(DataFile));
    QVERIFY(!e.doubles.end.ended);
}

namespace {
enum class Action { Start, Next, Previous, NewEntry, Delete };
}

void TestRecordOperations::fileFailureEndsProgram_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("op");
    QTest::addColumn<bool>("changed"); // an edit waits to be saved
    QTest::addColumn<qint32>("current");

    const auto row = [](const char* name, Action action, Op op, bool changed, qint32 current) {
        QTest::newRow(name) << int(action) << int(op) << changed << current;
    };
    row("reading the next entry", Action::Next, Op::ReadAt, false, 2);
    row("reading the same entry again", Action::Previous, Op::ReadAt, false, 1);
}

void TestRecordOperations::fileFailureEndsProgram()
{
    QFETCH(int, action);
    QFETCH(int, op);
    QFETCH(bool, changed);
    QFETCH(qint32, current);

    EditorInFolder e;
    e.folder.writeRecords(DataFile, Numbered(3));
    const QByteArray before = e.folder.read(DataFile);
    if (Action(action) != Action::Start) {
        e.ops.OpenBdyFile();
        if (changed)
            e.view.setBoxText(0, "Changed");
    }
    e.view.log.clear();
    e.doubles.boxes.answer(BoxAnswer::Yes); // to the deletion's question
    e.calls.fail(Op(op), FileError::DeviceIO);

    switch (Action(action)) {
    case Action::Start: e.ops.OpenBdyFile(); break;
    case Action::Next: e.ops.ShowNextRecord(); break;
    case Action::Previous: e.ops.ShowPreviousRecord(); break;
    case Action::NewEntry: e.ops.NewEntry(); break;
    case Action::Delete: e.ops.DeleteEntry(); break;
    }

    QVERIFY(e.doubles.end.ended);
    const ScriptedMessageBoxes::Box failure = e.doubles.boxes.boxes.last();
    QCOMPARE(failure.code, 16);
    QVERIFY2(failure.text.contains("57"), qPrintable(failure.text));
    // Nothing after the failure: no entry shown, no focus moved, no step taken.
    for (const char* call : {"position", "default", "focus 0", "close"})
        QVERIFY2(!e.view.log.contains(call), qPrintable(e.view.log.join(", ")));
    QCOMPARE(e.state.CurrentRecord, current);
    if (Action(action) != Action::Delete && !changed)
        QCOMPARE(e.folder.read(DataFile).left(before.size()), before);

    // And nothing later either.
    const int writes = e.writes();
    e.ops.ShowNextRecord();
    e.ops.NewEntry();
    QCOMPARE(e.writes(), writes);
}

// ------------------------------------------------------------- Deleting

void TestRecordOperations::deleteEntry_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<int>>("left"); // the entries that remain, by their old numbers
    QTest::addColumn<int>("shown");       // the one on show afterwards
    QTest::addColumn<QString>("position");

    QTest::newRow("entry 1 of 3") << 1 << QList<int>{2, 3} << 2 << " 1 of  2";
    QTest::newRow("entry 2 of 3") << 2 << QList<int>{1, 3} << 3 << " 2 of  2";
    QTest::newRow("entry 3 of 3") << 3 << QList<int>{1, 2} << 2 << " 2 of  2";
}

void TestRecordOperations::deleteEntry()
{
    QFETCH(int, current);
    QFETCH(QList<int>, left);
    QFETCH(int, shown);
    QFETCH(QString, position);

    EditorInFolder e;
    const QList<BirthdayRecord> three = Numbered(3);
    e.start(three);
    e.showEntry(current);
    // Typed into the entry on show and never saved: it goes with the entry.
    e.view.setBoxText(0, "Typed");
    e.doubles.boxes.answer(BoxAnswer::Yes);
    e.ops.DeleteEntry();

    QCOMPARE(e.doubles.boxes.boxes.size(), 1);
    const ScriptedMessageBoxes::Box ask = e.doubles.boxes.boxes.first();
    QCOMPARE(ask.text, "Really Delete Entry ??");
    QCOMPARE(ask.code, 292);
    QCOMPARE(ask.title, "Confirm Delete");

    QList<BirthdayRecord> expected;
    for (int n : left)
        expected.append(three.at(n - 1));
    QCOMPARE(e.file().mid(0, 2), expected);
    QCOMPARE(e.state.RecordCount, 2);
    QCOMPARE(e.state.CurrentRecord, left.indexOf(shown) + 1);
    QCOMPARE(e.view.position, position);
    QCOMPARE(e.view.shown(), AsShown(three.at(shown - 1)));
    QVERIFY(e.state.LoadedRecord == three.at(shown - 1));
    QVERIFY(!e.folder.exists("~~Tmp~~.Tmp"));
    QVERIFY(!e.doubles.end.ended);
    QCOMPARE(e.view.closed, 0);

    // The entry that was typed into is gone, and the typing with it.
    for (const BirthdayRecord& r : e.file())
        QVERIFY(!r.FirstName.startsWith("Typed"));
}

void TestRecordOperations::deleteRefused_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("answer"); // 0: the default button, as Enter gives
    QTest::newRow("No") << 3 << BoxAnswer::No;
    QTest::newRow("the default answer") << 3 << 0;
    QTest::newRow("No on the only entry") << 1 << BoxAnswer::No;
}

void TestRecordOperations::deleteRefused()
{
    QFETCH(int, count);
    QFETCH(int, answer);

    EditorInFolder e;
    e.start(Numbered(count));
    e.showEntry(count);
    e.view.setBoxText(1, "Typed");
    const QByteArray before = e.folder.read(DataFile);
    const QStringList boxes = e.view.shown();
    const int calls = e.reads() + e.writes();
    if (answer)
        e.doubles.boxes.answer(answer);
    e.ops.DeleteEntry();

    QCOMPARE(e.doubles.boxes.texts(), QStringList{"Really Delete Entry ??"});
    QCOMPARE(e.folder.read(DataFile), before);
    QCOMPARE(e.reads() + e.writes(), calls);
    QCOMPARE(e.state.RecordCount, count);
    QCOMPARE(e.state.CurrentRecord, count);
    QCOMPARE(e.view.shown(), boxes); // what was typed stays in the boxes
    QCOMPARE(e.view.closed, 0);
}

void TestRecordOperations::deleteOnlyEntry_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("fault"); // -1: none
    QTest::addColumn<bool>("fileGone");
    QTest::addColumn<bool>("closed");

    QTest::newRow("OK") << BoxAnswer::OK << -1 << true << true;
    QTest::newRow("Cancel") << BoxAnswer::Cancel << -1 << false << false;

    // Before the deletion a failure still counts: the report, then the end.
    QTest::newRow("OK, the file cannot be closed")
        << BoxAnswer::OK << int(Op::Close) << false << false;
}

void TestRecordOperations::deleteOnlyEntry()
{
    QFETCH(int, answer);
    QFETCH(int, fault);
    QFETCH(bool, fileGone);
    QFETCH(bool, closed);

    EditorInFolder e;
    e.start(Numbered(1));
    e.view.setBoxText(0, "Typed");
    e.view.log.clear();
    const QByteArray before = e.folder.read(DataFile);
    e.doubles.boxes.answer(BoxAnswer::Yes);
    e.doubles.boxes.answer(answer);
    if (fault >= 0)
        e.calls.fail(Op(fault), FileError::PermissionDenied);
    e.ops.DeleteEntry();

    QVERIFY(e.doubles.boxes.boxes.size() >= 2);
    const ScriptedMessageBoxes::Box last = e.doubles.boxes.boxes.at(1);
    QCOMPARE(last.text, "This is the last entry. Deleting it will delete the entire file.\r\n\r\n"
                        " KV Birthdays will also be closed.\r\n\r\n"
                        " Choose OK to delete the file.");
    QCOMPARE(last.code, 65);
    QCOMPARE(last.title, "Deleting file!");

    QCOMPARE(e.folder.exists(DataFile), !fileGone);
    if (!fileGone)
        QCOMPARE(e.folder.read(DataFile), before);
    QCOMPARE(e.view.closed, closed ? 1 : 0);
    if (answer == BoxAnswer::Cancel) {
        QCOMPARE(e.doubles.boxes.boxes.size(), 2);
        QVERIFY(e.store.isOpen(e.state.DataFileNumber));
        QCOMPARE(e.view.boxes[0], "Typed");
        QVERIFY(!e.doubles.end.ended);
        return;
    }
    // The file is closed, and the state says so, for the close handling's sake.
    QCOMPARE(e.state.DataFileNumber, qint16(0));
    QVERIFY(!e.store.isOpen(1));
    QVERIFY(e.doubles.end.ended);
    QCOMPARE(e.doubles.boxes.boxes.size(), fault == int(Op::Close) ? 3 : 2);
    QCOMPARE(e.writes(), 0);
    QVERIFY(!e.view.log.contains("position"));
}

void TestRecordOperations::lastEntryThatCannotBeRemoved_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder the user may not write")
        << int(FileError::PermissionDenied) << "the folder cannot be written";
    QTest::newRow("the device failed")
        << int(FileError::DeviceIO) << "the disk failed to read or write";
}

void TestRecordOperations::lastEntryThatCannotBeRemoved()
{
    // Refused in the same box and words as every other change that cannot be
    // made; the editor goes on with the entry.
    QFETCH(int, code);
    QFETCH(QString, reason);
    EditorInFolder e;
    e.start(Numbered(1));
    const QByteArray before = e.folder.read(DataFile);
    e.doubles.boxes.answer(BoxAnswer::Yes);
    e.doubles.boxes.answer(BoxAnswer::OK);
    e.calls.fail(Op::Remove, FileErrorCode(code));
    e.ops.DeleteEntry();

    QCOMPARE(e.doubles.boxes.texts().size(), 3);
    QCOMPARE(e.doubles.boxes.texts().last(),
             QString("Birthday.bdy could not be changed: %1.").arg(reason));
    QCOMPARE(e.doubles.boxes.boxes.last().code, 48);
    QCOMPARE(e.view.closed, 0);
    QVERIFY(!e.doubles.end.ended);
    QCOMPARE(e.folder.read(DataFile), before);
    QVERIFY(e.state.DataFileNumber != 0);
    QVERIFY(e.store.isOpen(e.state.DataFileNumber));
    QCOMPARE(e.view.position, " 1 of  1");
    QCOMPARE(e.view.shown(), AsShown(Numbered(1).first()));
    // And it can be deleted once the folder lets it.
    e.doubles.boxes.answer(BoxAnswer::Yes);
    e.doubles.boxes.answer(BoxAnswer::OK);
    e.ops.DeleteEntry();
    QVERIFY(!e.folder.exists(DataFile));
    QCOMPARE(e.view.closed, 1);
}

void TestRecordOperations::writeFailureKeepsEdit_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("changed"); // an edit waits to be saved
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("nth"); // which write fails: a record is written in two parts
    QTest::addColumn<QString>("text");

    const QString saveDiskFull = "The entry could not be saved: the disk is full.\r\n\r\nIt "
                                 "stays in the boxes as you typed it; moving to another entry "
                                 "or closing the editor tries again.";
    const QString saveDevice = "The entry could not be saved: the device failed to write it."
                               "\r\n\r\nIt stays in the boxes as you typed it; moving to "
                               "another entry or closing the editor tries again.";
    const QString add = "The new entry could not be added: the disk is full.\r\n\r\nNothing "
                        "was added to the file; New Entry tries again.";
    const auto row = [](const char* name, Action a, bool changed, FileErrorCode code, int nth,
                        const QString& text) {
        QTest::newRow(name) << int(a) << changed << int(code) << nth << text;
    };
    row("saving on the next move, disk full", Action::Next, true, FileError::DiskFull, 1,
        saveDiskFull);
    row("saving on the next move, device failed", Action::Next, true, FileError::DeviceIO, 1,
        saveDevice);
    row("saving before New Entry", Action::NewEntry, true, FileError::DiskFull, 1, saveDiskFull);
    row("writing the new entry", Action::NewEntry, false, FileError::DiskFull, 1, add);
    row("putting the save on the disk", Action::Previous, true, FileError::DeviceIO, -1,
        saveDevice);
}

namespace {

// The system's file calls, with the nth write cut short: its first half is
// written, then the disk is full.
class HalfWrite final : public ForwardingFileCalls
{
public:
    explicit HalfWrite(FileCalls& next) : ForwardingFileCalls(next) {}
    int failAt = 0;
    FileErrorCode code = FileError::DiskFull;
    FileErrorCode writeAt(Handle h, qint64 offset, const char* data, qint64 length) override
    {
        if (--failAt != 0)
            return ForwardingFileCalls::writeAt(h, offset, data, length);
        ForwardingFileCalls::writeAt(h, offset, data, length / 2);
        return code;
    }
};

} // namespace

void TestRecordOperations::writeFailureKeepsEdit()
{
    // The write fails half way: a box says why, the file holds no part of
    // the record, the editor goes on with the entry as typed, and the next
    // move saves it.
    QFETCH(int, action);
    QFETCH(bool, changed);
    QFETCH(int, code);
    QFETCH(int, nth);
    QFETCH(QString, text);

    DataFolder folder;
    folder.writeRecords(DataFile, Numbered(3));
    const QByteArray before = folder.read(DataFile);
    TestDoubles doubles;
    FaultyFileCalls faults;
    HalfWrite calls(faults);
    RecordStore store{calls};
    FileRoutines routines{store, doubles.boxes};
    EditorState state;
    FakeEntryView view;
    RecordOperations ops{state, routines, view};
    ops.OpenBdyFile();
    if (changed)
        view.setBoxText(0, "Changed");
    const QStringList typed = view.shown();
    calls.code = FileErrorCode(code);
    calls.failAt = nth;
    if (nth < 0)
        faults.fail(Op::Sync, FileErrorCode(code));

    switch (Action(action)) {
    case Action::Next: ops.ShowNextRecord(); break;
    case Action::Previous: ops.ShowPreviousRecord(); break;
    case Action::NewEntry: ops.NewEntry(); break;
    default: break;
    }

    QVERIFY(!doubles.end.ended);
    QCOMPARE(doubles.boxes.texts(), QStringList{text});
    QCOMPARE(doubles.boxes.boxes.first().code, 48);
    QCOMPARE(folder.read(DataFile), before); // whole or not at all
    QCOMPARE(state.CurrentRecord, 1);
    QCOMPARE(state.RecordCount, 3);
    QCOMPARE(view.shown(), typed);
    QCOMPARE(view.position, " 1 of  3");

    // The disk has room again: the next move saves what is in the boxes.
    calls.failAt = 0;
    doubles.boxes.boxes.clear();
    ops.ShowNextRecord();
    QVERIFY(doubles.boxes.boxes.isEmpty());
    QCOMPARE(state.CurrentRecord, 2);
    QCOMPARE(folder.readRecords(DataFile).first().FirstName.trimmed(),
             changed ? QString("Changed") : Numbered(1).first().FirstName.trimmed());
}

void TestRecordOperations::countFailureAtStartUp()
{
    // Told at start-up as every other open that fails; the editor goes on
    // without the file, and the file is not touched.
    EditorInFolder e;
    e.folder.writeRecords(DataFile, Numbered(3));
    const QByteArray before = e.folder.read(DataFile);
    e.calls.fail(Op::Size, FileError::DeviceIO);
    e.ops.OpenBdyFile();
    QVERIFY(!e.doubles.end.ended);
    QCOMPARE(e.doubles.boxes.texts(),
             QStringList{"Birthday.bdy cannot be opened: the device failed to read or write it."
                         "\r\n\r\nThe editor goes on without a data file: what you type will not "
                         "be kept. The file is not changed."});
    QCOMPARE(e.state.DataFileNumber, qint16(0));
    QVERIFY(!DataFileIsHeld(DataFile));
    QCOMPARE(e.folder.read(DataFile), before);
}

void TestRecordOperations::shortFileIsNeverOverwritten_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("told"); // the length as the box words it
    QTest::newRow("1 byte") << 1 << "1 byte";
    QTest::newRow("163 bytes") << 163 << "163 bytes";
}

void TestRecordOperations::shortFileIsNeverOverwritten()
{
    QFETCH(int, length);
    QFETCH(QString, told);
    EditorInFolder e;
    const QByteArray cut = Numbered(1).first().encode().left(length);
    e.folder.write(DataFile, cut);
    e.ops.OpenBdyFile();

    QCOMPARE(e.doubles.boxes.texts(),
             QStringList{QString("Birthday.bdy cannot be used: it holds no whole entry (it is %1 "
                                 "long, and an entry takes 164).\r\n\r\nThe editor goes on "
                                 "without a data file: what you type will not be kept. The file "
                                 "is not changed.")
                             .arg(told)});
    QCOMPARE(e.state.DataFileNumber, qint16(0));
    QVERIFY(!DataFileIsHeld(DataFile));
    QVERIFY(e.view.fileFrameEnabled);
    QVERIFY(e.view.position.isEmpty());
    // Nothing typed or pressed afterwards touches it.
    e.view.setBoxText(0, "Typed");
    e.ops.NewEntry();
    e.ops.ShowNextRecord();
    QCOMPARE(e.writes(), 0);
    QCOMPARE(e.folder.read(DataFile), cut);
}

void TestRecordOperations::replacedFileIsNotWritten_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<bool>("removed"); // removed rather than replaced
    QTest::newRow("save on the next move") << int(Action::Next) << true << false;
    QTest::newRow("New Entry with a typed change") << int(Action::NewEntry) << true << false;
    QTest::newRow("New Entry without one") << int(Action::NewEntry) << false << false;
    QTest::newRow("delete") << int(Action::Delete) << false << false;
    QTest::newRow("delete with a typed change") << int(Action::Delete) << true << false;
    QTest::newRow("save after the file was removed") << int(Action::Next) << true << true;
}

void TestRecordOperations::replacedFileIsNotWritten()
{
    // Another program renames a file of three entries over the data file of
    // five while the editor runs (a restore from a backup, a sync tool).
    QFETCH(int, action);
    QFETCH(bool, typed);
    QFETCH(bool, removed);
    EditorInFolder e;
    const QList<BirthdayRecord> five = Numbered(5);
    e.start(five);
    e.showEntry(2);
    if (typed)
        e.view.setBoxText(0, "Typed");
    QList<BirthdayRecord> three;
    for (const BirthdayRecord& r : Numbered(3))
        three.append(Person("New " + r.FirstName.trimmed(), "Other", 9, 9).fitted());
    if (removed) {
        QVERIFY(QFile::remove(e.folder.file(DataFile)));
    } else {
        e.folder.writeRecords("backup.bdy", three);
        QVERIFY(::rename("backup.bdy", qPrintable(DataFile)) == 0);
    }
    e.doubles.boxes.answer(BoxAnswer::Yes); // to the deletion's question

    switch (Action(action)) {
    case Action::Next: e.ops.ShowNextRecord(); break;
    case Action::NewEntry: e.ops.NewEntry(); break;
    case Action::Delete: e.ops.DeleteEntry(); break;
    default: break;
    }

    QVERIFY(!e.doubles.end.ended);
    // Nothing of the old view is written into the file now at the name; what
    // was typed is added to it as a new entry.
    QList<BirthdayRecord> expected = removed ? QList<BirthdayRecord>() : three;
    if (typed) {
        BirthdayRecord mine = five.at(1);
        mine.FirstName = FitField("Typed", 30);
        expected.append(mine);
    }
    if (expected.isEmpty())
        expected.append(NewEntryRecord());
    QCOMPARE(e.file(), expected);
    const QString box = e.doubles.boxes.texts().last();
    QVERIFY2(box.startsWith("Another program replaced or removed Birthday.bdy after the editor "
                            "opened it. Nothing was written to it"),
             qPrintable(box));
    QCOMPARE(box.contains(QString("added to that file as entry %1.").arg(removed ? 1 : 4)), typed);
    // Its first entry on show, in the file now held.
    QCOMPARE(e.state.CurrentRecord, 1);
    QCOMPARE(e.state.RecordCount, expected.size());
    QCOMPARE(e.view.shown(), AsShown(expected.first()));
    QVERIFY(DataFileIsHeld(DataFile));
    // And from now on the editor writes into that file.
    e.view.setBoxText(1, "Later");
    e.ops.ShowNextRecord();
    QCOMPARE(e.file().first().LastName.trimmed(), QString("Later"));
}

void TestRecordOperations::deleteWithoutDataFile()
{
    EditorInFolder e;
    e.calls.fail(Op::Open, FileError::TooManyFiles, -1);
    e.ops.OpenBdyFile();
    // Told at start-up, once; nothing after that says anything of the file.
    QCOMPARE(e.doubles.boxes.boxes.size(), 1);
    QVERIFY(e.doubles.boxes.texts().first().startsWith("Birthday.bdy cannot be created: no more "
                                                       "files can be opened."));
    e.doubles.boxes.boxes.clear();
    e.view.log.clear();
    e.doubles.boxes.answer(BoxAnswer::Yes);
    e.ops.DeleteEntry();

    QCOMPARE(e.doubles.boxes.texts(), QStringList{"Really Delete Entry ??"});
    QVERIFY(e.view.log.isEmpty());
    QCOMPARE(e.calls.calls(Op::Remove) + e.reads() + e.writes(), 0);
    QVERIFY(!e.doubles.end.ended);
}

void TestRecordOperations::deleteInLargeFile()
{
    // More records than a 16-bit counter reaches: the move must carry on
    // past 32,767 to the end of the file.
    constexpr int Count = 40000;
    EditorInFolder e;
    const QList<BirthdayRecord> all = Numbered(Count);
    e.start(all);
    e.showEntry(5);
    e.doubles.boxes.answer(BoxAnswer::Yes);
    e.ops.DeleteEntry();

    QVERIFY(!e.doubles.end.ended);
    QCOMPARE(e.state.RecordCount, Count - 1);
    QCOMPARE(e.state.CurrentRecord, 5);
    QCOMPARE(e.view.position, " 5 of  39999");
    QCOMPARE(e.view.shown(), AsShown(all.at(5)));

    QList<BirthdayRecord> expected = all;
    expected.removeAt(4);
    QCOMPARE(e.file().mid(0, Count - 1), expected);
}

void TestRecordOperations::deleteAfterFileWasCut()
{
    // Another program cuts the file while the editor holds it: the records
    // that are gone are not moved down as blanks; nothing is changed, and
    // the one box says why.
    EditorInFolder e;
    const QList<BirthdayRecord> three = Numbered(3);
    e.start(three);
    QVERIFY(QFile::resize(e.folder.file(DataFile), 164 + 100));
    const QByteArray cut = e.folder.read(DataFile);
    e.doubles.boxes.answer(BoxAnswer::Yes);
    e.ops.DeleteEntry();

    QVERIFY(!e.doubles.end.ended);
    QCOMPARE(e.folder.read(DataFile), cut);
    QCOMPARE(e.doubles.boxes.texts().size(), 2);
    QVERIFY2(e.doubles.boxes.texts().last().contains("another program cut it short"),
             qPrintable(e.doubles.boxes.texts().last()));
    QCOMPARE(e.state.RecordCount, 3);
}

void TestRecordOperations::moveAfterFileWasCut()
{
    // Another program cuts the file to two entries while entry 4 of 5 is on
    // show: the move to entry 5 finds it gone, says so, and shows the file as
    // it is from its first entry; nothing is written, the program goes on.
    EditorInFolder e;
    const QList<BirthdayRecord> five = Numbered(5);
    e.start(five);
    e.showEntry(4);
    QVERIFY(QFile::resize(e.folder.file(DataFile), 2 * 164));
    e.ops.ShowNextRecord();

    QVERIFY(!e.doubles.end.ended);
    QCOMPARE(e.doubles.boxes.texts(),
             QStringList{"Another program cut Birthday.bdy short while the editor had it open: "
                         "entry 5 is no longer in it. The editor now shows the file as it is."});
    QCOMPARE(e.state.RecordCount, 2);
    QCOMPARE(e.state.CurrentRecord, 1);
    QCOMPARE(e.view.position, " 1 of  2");
    QCOMPARE(e.view.shown(), AsShown(five.first()));
    QCOMPARE(e.file(), five.mid(0, 2));

    // Cut under a change typed into an entry past the new end: what was typed
    // is added after what is left, with no gap of zeros before it.
    EditorInFolder typedInto;
    typedInto.start(five);
    typedInto.showEntry(4);
    typedInto.view.setBoxText(0, "Typed");
    QVERIFY(QFile::resize(typedInto.folder.file(DataFile), 2 * 164));
    typedInto.ops.ShowNextRecord();
    QVERIFY(!typedInto.doubles.end.ended);
    QCOMPARE(typedInto.doubles.boxes.texts().size(), 1);
    QVERIFY2(typedInto.doubles.boxes.texts().first().startsWith(
                 "Another program cut Birthday.bdy short while the editor had it open. Nothing "
                 "was written over what it still holds"),
             qPrintable(typedInto.doubles.boxes.texts().first()));
    BirthdayRecord typed = five.at(3);
    typed.FirstName = FitField("Typed", 30);
    QCOMPARE(typedInto.file(), (QList<BirthdayRecord>{five.at(0), five.at(1), typed}));
    QCOMPARE(typedInto.view.position, " 1 of  3");
}

// ------------------------------------------- Another program writing in place

namespace {

// Entries another program writes: other names, other dates.
QList<BirthdayRecord> Others(int count)
{
    QList<BirthdayRecord> list;
    for (int n = 1; n <= count; ++n)
        list.append(Person("Other" + QString::number(n), "Elsewhere", 20, 10, 1960 + n).fitted());
    return list;
}

QByteArray Encoded(const QList<BirthdayRecord>& records)
{
    QByteArray bytes;
    for (const BirthdayRecord& r : records)
        bytes += r.encode();
    return bytes;
}

const QString RewrittenBox = "Another program rewrote entry %1 of Birthday.bdy while the editor "
                             "had it open. Nothing was written over it; the editor now shows the "
                             "file as it is, from its first entry.";
const QString CutBox = "Another program cut Birthday.bdy short while the editor had it open. "
                       "Nothing was written over what it still holds; the editor now shows the "
                       "file as it is, from its first entry.";
const QString AddedLine = "\r\n\r\nWhat you had typed into the entry on show is added to that "
                          "file as entry %1.";
const QString GoneBox = "Another program cut Birthday.bdy short while the editor had it open: "
                        "entry %1 is no longer in it. The editor now shows the file as it is.";

} // namespace

void TestRecordOperations::changedUnderTypedEntry_data()
{
    // An entry of five is on show with a change typed into it when another
    // program writes the file in place: copies a file of five others over
    // it (as `cp backup Birthday.bdy` does), or cuts it to `keep` whole
    // entries and `stray` bytes. Then the user moves on.
    QTest::addColumn<bool>("copied");
    QTest::addColumn<int>("keep");
    QTest::addColumn<int>("stray");
    QTest::addColumn<int>("onShow");
    QTest::addColumn<int>("addedAs"); // 0: saved in its place, no box
    QTest::addColumn<QString>("box");

    QTest::newRow("copied over at the same length")
        << true << 5 << 0 << 2 << 6 << RewrittenBox.arg(2) + AddedLine.arg(6);
    QTest::newRow("copied over, the last entry on show")
        << true << 5 << 0 << 5 << 6 << RewrittenBox.arg(5) + AddedLine.arg(6);
    QTest::newRow("cut to whole entries before it")
        << false << 1 << 0 << 2 << 2 << CutBox + AddedLine.arg(2);
    QTest::newRow("cut to whole entries and stray bytes before it")
        << false << 1 << 50 << 3 << 2 << CutBox + AddedLine.arg(2);
    QTest::newRow("cut inside it") << false << 4 << 100 << 5 << 5 << CutBox + AddedLine.arg(5);
    QTest::newRow("cut behind it, stray bytes left") << false << 3 << 20 << 2 << 0 << QString();
}

void TestRecordOperations::changedUnderTypedEntry()
{
    QFETCH(bool, copied);
    QFETCH(int, keep);
    QFETCH(int, stray);
    QFETCH(int, onShow);
    QFETCH(int, addedAs);
    QFETCH(QString, box);

    EditorInFolder e;
    const QList<BirthdayRecord> five = Numbered(5);
    e.start(five);
    e.showEntry(onShow);
    e.view.setBoxText(0, "Typed");
    BirthdayRecord typed = five.at(onShow - 1);
    typed.FirstName = FitField("Typed", 30);

    // In place: the file the editor holds, not another at its name.
    QList<BirthdayRecord> theirs = copied ? Others(5) : five.mid(0, keep);
    if (copied)
        e.folder.writeRecords(DataFile, theirs);
    else
        QVERIFY(QFile::resize(e.folder.file(DataFile), qint64(keep) * RecordLength + stray));
    const QByteArray left = e.folder.read(DataFile);
    e.ops.ShowNextRecord();

    QVERIFY(!e.doubles.end.ended);
    QCOMPARE(e.doubles.boxes.texts(), box.isEmpty() ? QStringList() : QStringList{box});
    if (addedAs == 0) {
        // Only the bytes behind the entry on show changed: saved in its place.
        QByteArray expected = left;
        expected.replace(qsizetype(onShow - 1) * RecordLength, RecordLength, typed.encode());
        QCOMPARE(e.folder.read(DataFile), expected);
        QCOMPARE(e.state.CurrentRecord, onShow + 1);
        QCOMPARE(e.view.position, RecordOperations::PositionText(onShow + 1, keep));
        return;
    }
    // What the other program wrote is all there, whole entries; what was
    // typed follows it, over any stray bytes.
    theirs.append(typed);
    QCOMPARE(e.folder.read(DataFile), Encoded(theirs));
    QCOMPARE(addedAs, theirs.size());
    QCOMPARE(e.state.CurrentRecord, 1);
    QCOMPARE(e.view.position, RecordOperations::PositionText(1, addedAs));
    QCOMPARE(e.view.shown(), AsShown(theirs.first()));

    // Told once: from now on the editor saves into the file as it is.
    e.doubles.boxes.boxes.clear();
    e.view.setBoxText(1, "Later");
    e.ops.ShowNextRecord();
    QVERIFY(e.doubles.boxes.boxes.isEmpty());
    theirs[0].LastName = FitField("Later", 30);
    QCOMPARE(e.file(), theirs);
    QCOMPARE(e.view.position, RecordOperations::PositionText(2, addedAs));
}

void TestRecordOperations::typedEntryThatCannotBeAdded()
{
    // The file was copied over under a typed change and the disk is full:
    // the box says that what was typed is not in the file, it stays in the
    // boxes, and the next move adds it.
    EditorInFolder e;
    const QList<BirthdayRecord> five = Numbered(5);
    e.start(five);
    e.showEntry(3);
    e.view.setBoxText(0, "Typed");
    const QStringList typedBoxes = e.view.shown();
    e.folder.writeRecords(DataFile, Others(5));
    const QByteArray theirs = e.folder.read(DataFile);
    e.calls.fail(Op::WriteAt, FileError::DiskFull);
    e.ops.ShowNextRecord();

    QVERIFY(!e.doubles.end.ended);
    QCOMPARE(e.doubles.boxes.texts(),
             QStringList{"Another program rewrote entry 3 of Birthday.bdy while the editor had "
                         "it open. Nothing was written over it.\r\n\r\nWhat you had typed into "
                         "the entry on show could not be added to that file: the disk is full. "
                         "It stays in the boxes as you typed it; moving to another entry or "
                         "closing the editor tries again."});
    QCOMPARE(e.folder.read(DataFile), theirs);
    QCOMPARE(e.view.shown(), typedBoxes);

    e.doubles.boxes.boxes.clear();
    e.ops.ShowNextRecord();
    QCOMPARE(e.doubles.boxes.texts(), QStringList{RewrittenBox.arg(3) + AddedLine.arg(6)});
    BirthdayRecord typed = five.at(2);
    typed.FirstName = FitField("Typed", 30);
    QCOMPARE(e.file(), Others(5) << typed);
}

void TestRecordOperations::cutUnderEntryOnShow_data()
{
    // Another program cuts a file of 25 entries to 24 while entry `onShow`
    // is on show, nothing typed; then the user acts.
    QTest::addColumn<int>("onShow");
    QTest::addColumn<int>("action");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("position");

    const QString last = "This is the last entry of the file.";
    QTest::newRow("previous from the entry cut off")
        << 25 << int(Action::Previous) << QStringList{GoneBox.arg(25)} << " 24 of  24";
    QTest::newRow("next from the entry cut off")
        << 25 << int(Action::Next) << QStringList{GoneBox.arg(25)} << " 1 of  24";
    QTest::newRow("New Entry from the entry cut off")
        << 25 << int(Action::NewEntry) << QStringList{GoneBox.arg(25)} << " 25 of  25";
    QTest::newRow("next from the entry just before the cut")
        << 24 << int(Action::Next) << QStringList{last} << " 24 of  24";
    QTest::newRow("previous from the entry just before the cut")
        << 24 << int(Action::Previous) << QStringList() << " 23 of  24";
}

void TestRecordOperations::cutUnderEntryOnShow()
{
    QFETCH(int, onShow);
    QFETCH(int, action);
    QFETCH(QStringList, boxes);
    QFETCH(QString, position);

    EditorInFolder e;
    const QList<BirthdayRecord> all = Numbered(25);
    e.start(all);
    e.showEntry(onShow);
    QVERIFY(QFile::resize(e.folder.file(DataFile), 24 * RecordLength));
    switch (Action(action)) {
    case Action::Next: e.ops.ShowNextRecord(); break;
    case Action::Previous: e.ops.ShowPreviousRecord(); break;
    case Action::NewEntry: e.ops.NewEntry(); break;
    default: break;
    }

    QVERIFY(!e.doubles.end.ended);
    QCOMPARE(e.doubles.boxes.texts(), boxes);
    QCOMPARE(e.view.position, position);
    QList<BirthdayRecord> expected = all.mid(0, 24);
    if (Action(action) == Action::NewEntry)
        expected.append(NewEntryRecord());
    QCOMPARE(e.file(), expected);
    QCOMPARE(e.state.RecordCount, expected.size());
    QCOMPARE(e.view.shown(), AsShown(expected.at(e.state.CurrentRecord - 1)));

    // Told once: the moves after it say nothing of the cut.
    e.doubles.boxes.boxes.clear();
    e.ops.ShowPreviousRecord();
    e.ops.ShowNextRecord();
    QVERIFY2(!e.doubles.boxes.texts().join('|').contains("cut"),
             qPrintable(e.doubles.boxes.texts().join('|')));
    QCOMPARE(e.file(), expected);
}

void TestRecordOperations::deleteOverChangedFile_data()
{
    // Delete Entry (answered Yes) on entry `onShow` of `count` after another
    // program wrote the file in place: copied `others` entries over it, added
    // them after the last one, or cut the file to `others` entries.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("onShow");
    QTest::addColumn<QString>("change"); // "copied", "added" or "cut"
    QTest::addColumn<int>("others");
    QTest::addColumn<QString>("box"); // the box after the question; none: deleted

    const QString rewritten = "Another program rewrote entry %1 of Birthday.bdy while the editor "
                              "had it open. Nothing was deleted; the editor now shows the file as "
                              "it is.";
    QTest::newRow("copied over at the same length") << 3 << 2 << "copied" << 3 << rewritten.arg(2);
    QTest::newRow("copied over the only one") << 1 << 1 << "copied" << 1 << rewritten.arg(1);
    QTest::newRow("entries added behind") << 3 << 2 << "added" << 2 << QString();
    QTest::newRow("entries added behind the only one") << 1 << 1 << "added" << 2 << QString();
    QTest::newRow("cut before it") << 3 << 3 << "cut" << 2 << GoneBox.arg(3);
}

void TestRecordOperations::deleteOverChangedFile()
{
    QFETCH(int, count);
    QFETCH(int, onShow);
    QFETCH(QString, change);
    QFETCH(int, others);
    QFETCH(QString, box);

    EditorInFolder e;
    const QList<BirthdayRecord> ours = Numbered(count);
    e.start(ours);
    e.showEntry(onShow);
    QList<BirthdayRecord> now = change == "added" ? ours + Others(others)
                                : change == "cut" ? ours.mid(0, others)
                                                  : Others(others);
    e.folder.writeRecords(DataFile, now);
    e.doubles.boxes.answer(BoxAnswer::Yes);
    e.ops.DeleteEntry();

    QVERIFY(!e.doubles.end.ended);
    if (!box.isEmpty()) {
        // Not the entry shown, or none: nothing is deleted.
        QCOMPARE(e.doubles.boxes.texts(), (QStringList{"Really Delete Entry ??", box}));
        QCOMPARE(e.file(), now);
        QCOMPARE(e.view.position, RecordOperations::PositionText(1, now.size()));
        QCOMPARE(e.view.shown(), AsShown(now.first()));
        return;
    }
    // The entry shown goes; the entries added stay, and so does the file.
    QCOMPARE(e.doubles.boxes.texts(), QStringList{"Really Delete Entry ??"});
    now.removeAt(onShow - 1);
    QCOMPARE(e.file(), now);
    QCOMPARE(e.view.position, RecordOperations::PositionText(onShow, now.size()));
    QCOMPARE(e.view.shown(), AsShown(now.at(onShow - 1)));
}

void TestRecordOperations::secondEditorToldOnce()
{
    // Another editor holds the file: one box says so and that this one goes
    // on without it; nothing typed or pressed touches the file.
    EditorInFolder e;
    e.folder.writeRecords(DataFile, Numbered(3));
    const QByteArray before = e.folder.read(DataFile);
    DataFileHold first;
    QCOMPARE(first.take(DataFile), FileError::None);
    e.ops.OpenBdyFile();

    QCOMPARE(e.doubles.boxes.texts(),
             QStringList{"Birthday.bdy cannot be opened: another editor, or an import, has it "
                         "open.\r\n\r\nThe editor goes on without a data file: what you type will "
                         "not be kept. The file is not changed."});
    QCOMPARE(e.doubles.boxes.boxes.first().code, 48);
    QCOMPARE(e.state.DataFileNumber, qint16(0));
    e.view.setBoxText(0, "Typed");
    e.ops.NewEntry();
    e.ops.ShowNextRecord();
    QCOMPARE(e.writes(), 0);
    QCOMPARE(e.folder.read(DataFile), before);
    // The editor took no hold of its own: once the other holder lets go, the
    // file is free.
    first.release();
    QVERIFY(!DataFileIsHeld(DataFile));
}

QTEST_MAIN(TestRecordOperations)
#include "tst_recordoperations.moc"
