// natport import against inputs and data files at the edge of what the
// programs can serve: the entries a data file holds, its length in bytes.

#include "NatportRun.h"
#include "commands/ImportLimits.h"
#include "console/ExitStatus.h"

#include <QtTest>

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

QTEST_GUILESS_MAIN(TestNatportImportBounds)
#include "tst_natport_import_bounds.moc"
