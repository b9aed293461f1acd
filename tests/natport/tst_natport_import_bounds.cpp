// natport import against inputs and data files at the edge of what the
// programs can serve: the entries a data file holds, its length in bytes,
// inputs without an end, and a stop in the middle of an import.

#include "NatportRun.h"
#include "ProgramRunner.h"
#include "commands/ImportLimits.h"
#include "console/ExitStatus.h"
#include "formats/ImportInput.h"

#include <QBuffer>
#include <QProcess>
#include <QtTest>

#include <csignal>

using namespace natport;

namespace {

// `count` different entries.
QList<BirthdayRecord> People(int count)
{
    QList<BirthdayRecord> people;
    people.reserve(count);
    for (int i = 0; i < count; ++i)
        people.append(Person("Old", QString::number(i), 1 + i % 28, 1 + i % 12));
    return people;
}

QByteArray CsvOf(int count)
{
    QByteArray csv = "FirstName,LastName,Day,Month\r\n";
    for (int i = 0; i < count; ++i)
        csv += "New,N" + QByteArray::number(i) + ",2,3\r\n";
    return csv;
}

} // namespace

class TestNatportImportBounds : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void limitsOfADataFile_data();
    void limitsOfADataFile();
    void importStopsAtTheMostEntries_data();
    void importStopsAtTheMostEntries();
    void inputWithoutAnEnd_data();
    void inputWithoutAnEnd();
    void inputReadUpToItsBound_data();
    void inputReadUpToItsBound();
    void tooManyEntriesRead();
    void stoppedImportLeavesNothing_data();
    void stoppedImportLeavesNothing();
};

void TestNatportImportBounds::limitsOfADataFile_data()
{
    QTest::addColumn<qint64>("entries");
    QTest::addColumn<bool>("atLeast");
    QTest::addColumn<QStringList>("lines");
    const QString count = "cannot import: Birthday.bdy would hold %1 entries, more than the "
                          "32,767 a data file holds";
    const QString size = "cannot import: Birthday.bdy would be %1 bytes long, more than the "
                         "2,147,483,647 (2 GB) a data file can be";
    QTest::newRow("the most entries") << qint64(32767) << false << QStringList();
    QTest::newRow("one entry more") << qint64(32768) << false << QStringList{count.arg("32,768")};
    QTest::newRow("counted up to a bound")
        << qint64(40000) << true << QStringList{count.arg("at least 40,000")};
    QTest::newRow("the longest file")
        << qint64(13094412) << false << QStringList{count.arg("13,094,412")};
    QTest::newRow("past 2 GB") << qint64(13094413) << false
                               << QStringList{count.arg("13,094,413"), size.arg("2,147,483,732")};
}

void TestNatportImportBounds::limitsOfADataFile()
{
    QFETCH(qint64, entries);
    QFETCH(bool, atLeast);
    QFETCH(QStringList, lines);
    QCOMPARE(ImportLimitsPassed("Birthday.bdy", entries, atLeast), lines);
}

void TestNatportImportBounds::importStopsAtTheMostEntries_data()
{
    QTest::addColumn<int>("old");
    QTest::addColumn<int>("added");
    QTest::addColumn<bool>("keepDuplicates");
    QTest::newRow("up to the most") << 32766 << 1 << false;
    QTest::newRow("one past the most") << 32767 << 1 << false;
    QTest::newRow("many past the most") << 32000 << 1000 << false;
    QTest::newRow("past the most, duplicates kept") << 32760 << 10 << true;
    QTest::newRow("a new file past the most") << 0 << 32768 << false;
}

// The count after the import decides before the data file changes: a file
// the editor's delete could not serve is never made.
void TestNatportImportBounds::importStopsAtTheMostEntries()
{
    QFETCH(int, old);
    QFETCH(int, added);
    QFETCH(bool, keepDuplicates);
    DataFolder folder;
    if (old > 0)
        folder.writeRecords("Birthday.bdy", People(old));
    folder.write("in.csv", CsvOf(added));
    const QByteArray before = folder.exists("Birthday.bdy") ? folder.read("Birthday.bdy") : "";
    QStringList arguments{"import", "--format", "csv", "in.csv"};
    if (keepDuplicates)
        arguments << "--keep-duplicates";
    const RunResult r = RunNatportOn(arguments);
    QVERIFY(!folder.exists("~~Tmp~~.Tmp"));
    const qint64 total = qint64(old) + added;
    if (total <= MostEntries) {
        QCOMPARE(r.status, int(Success));
        QCOMPARE(folder.size("Birthday.bdy"), total * RecordLength);
        return;
    }
    QCOMPARE(r.status, int(FileFailure));
    QCOMPARE(r.messages(),
             QStringList({QString("cannot import: Birthday.bdy would hold %1 entries, more than "
                                  "the 32,767 a data file holds")
                              .arg(QLocale(QLocale::English).toString(total)),
                          "nothing imported; Birthday.bdy is unchanged"}));
    QCOMPARE(folder.exists("Birthday.bdy"), old > 0);
    if (old > 0)
        QCOMPARE(folder.read("Birthday.bdy"), before);
}

void TestNatportImportBounds::inputWithoutAnEnd_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("told");
    QTest::newRow("csv") << "csv"
                         << "/dev/zero: line 1: it is longer than a line can be";
    QTest::newRow("vcf") << "vcf"
                         << "/dev/zero: line 1: text outside a card (BEGIN:VCARD ... END:VCARD)";
    QTest::newRow("ldif") << "ldif"
                          << "/dev/zero: line 1: no LDIF: it does not begin with \"dn:\" or "
                             "\"version:\"";
}

// An input that never ends: its first line reaches the bound of a line, is
// told, and the import ends there, holding the data file no longer.
void TestNatportImportBounds::inputWithoutAnEnd()
{
    QFETCH(QString, format);
    QFETCH(QString, told);
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", People(3));
    const QByteArray before = folder.read("Birthday.bdy");
    const RunResult r = RunNatportOn({"import", "--format", format, "/dev/zero"});
    QCOMPARE(r.status, int(FileFailure));
    QCOMPARE(r.messages(), QStringList({told, "nothing imported; Birthday.bdy is unchanged"}));
    QCOMPARE(folder.read("Birthday.bdy"), before);
    QVERIFY(!folder.exists("~~Tmp~~.Tmp"));
    // Nobody holds it: the next import goes ahead.
    folder.write("in.csv", CsvOf(1));
    QCOMPARE(RunNatportOn({"import", "--format", "csv", "in.csv"}).status, int(Success));
}

void TestNatportImportBounds::inputReadUpToItsBound_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("bound");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<QString>("error");
    QTest::newRow("up to the bound")
        << QByteArray("ab\ncd\n") << qint64(6) << QList<QByteArray>{"ab", "cd"} << QString();
    QTest::newRow("one byte past it")
        << QByteArray("ab\ncd\ne") << qint64(6) << QList<QByteArray>{"ab", "cd"}
        << "it is longer than 6 bytes, more than one import reads";
    QTest::newRow("a line longer than is kept")
        << QByteArray("ab\n") + QByteArray(ImportInput::MaxLine + 1, 'x') + "\nread on\n"
        << ImportInput::MaxInput
        << QList<QByteArray>{"ab", QByteArray(ImportInput::MaxLine, 'x'), "read on"} << QString();
    QTest::newRow("a line longer than a line can be")
        << QByteArray("ab\n") + QByteArray(ImportInput::MaxReadLine + 1, 'x') + "\nnever read\n"
        << ImportInput::MaxInput << QList<QByteArray>{"ab", QByteArray(ImportInput::MaxLine, 'x')}
        << "line 2 is longer than 16 MiB; nothing after it is read";
}

// The input's own bounds: what is read before one is reached comes out
// whole, and then the input ends with a failure that says why.
void TestNatportImportBounds::inputReadUpToItsBound()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, bound);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QString, error);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    ImportInput input(buffer, bound);
    QList<QByteArray> read;
    QByteArray line;
    while (input.nextLine(line))
        read.append(line);
    QCOMPARE(read, lines);
    QCOMPARE(input.error(), error);
    QCOMPARE(input.failed(), !error.isEmpty());
}

// Entries without end, every one a duplicate: reading stops at the bound.
void TestNatportImportBounds::tooManyEntriesRead()
{
    DataFolder folder;
    QByteArray csv = "FirstName,LastName,Day,Month\r\n";
    const QByteArray row = "Ann,Lee,1,1\r\n";
    csv.reserve(csv.size() + row.size() * (MostEntriesRead + 1));
    for (qint64 i = 0; i <= MostEntriesRead; ++i)
        csv += row;
    folder.write("in.csv", csv);
    const RunResult r = RunNatportOn({"import", "--format", "csv", "in.csv"});
    QCOMPARE(r.status, int(FileFailure));
    QCOMPARE(r.messages(), QStringList({"in.csv holds more than 1,000,000 entries, more than one "
                                        "import reads; import it in parts",
                                        "nothing imported; Birthday.bdy is unchanged"}));
    QVERIFY(!folder.exists("Birthday.bdy"));
    QVERIFY(!folder.exists("~~Tmp~~.Tmp"));
}

void TestNatportImportBounds::stoppedImportLeavesNothing_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

// The real program, stopped while it waits for more of its input: the
// temporary file and the hold's companion go, the data file stays as it
// was, and the program ends by the signal.
void TestNatportImportBounds::stoppedImportLeavesNothing()
{
    QFETCH(int, signal);
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", People(3));
    const QByteArray before = folder.read("Birthday.bdy");
    ProgramRunner import(NATPORT_PROGRAM,
                         {"import", "--format", "csv", "-", "--file", "Birthday.bdy"});
    import.folder(folder.path()).openInput();
    QProcess natport;
    QVERIFY(import.start(natport));
    natport.write(CsvOf(2));
    // The import is under way once its new file is there.
    QTRY_VERIFY_WITH_TIMEOUT(folder.exists("~~Tmp~~.Tmp"), 60000);
    QVERIFY(folder.exists(".Birthday.bdy.lock"));
    QCOMPARE(::kill(pid_t(natport.processId()), signal), 0);
    QVERIFY(natport.waitForFinished(60000));
    QCOMPARE(natport.exitStatus(), QProcess::CrashExit);
    QCOMPARE(natport.exitCode(), signal);
    QCOMPARE(folder.read("Birthday.bdy"), before);
    QVERIFY(!folder.exists("~~Tmp~~.Tmp"));
    QVERIFY(!folder.exists(".Birthday.bdy.lock"));
}

QTEST_GUILESS_MAIN(TestNatportImportBounds)
#include "tst_natport_import_bounds.moc"
