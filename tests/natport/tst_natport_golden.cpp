// Import of files shaped like those that phones, mail programs and
// spreadsheets write, each compared with the list it should give.
//
// Every fixture in golden/ is one file NAME.csv, NAME.vcf or NAME.ldif (its
// ending is the --format) with beside it:
//   NAME.about            one line naming the program whose file it imitates
//   NAME.expected.csv     "natport list --csv" after importing it into an
//                         empty data file
//   NAME.args             (optional) more import options, one a line
//   NAME.expected-status  (optional) import's exit status; 0 when missing
//   NAME.expected-messages (optional) lines that import must say, each a
//                         whole message line, in any order (the input named
//                         by its file name alone)
// A header row that natport does not know is answered with a --columns
// option to write; where the fixture has
//   NAME.followed.csv     "natport list --csv" after importing it again with
//                         that option, as it was printed
//   NAME.fill             (optional) for an option that is a template: the
//                         fields to write in place of its FIELDs, in order,
//                         parted by commas ("-" leaves that column out)
// the option is followed, and gives that list (a template as printed is
// refused, and stores nothing).
// A new shape is a new set of files; this code stays as it is.

#include "NatportRun.h"
#include "console/ExitStatus.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace natport;

namespace {

QDir GoldenDir()
{
    return QDir(QStringLiteral(KB_GOLDEN_DIR));
}

QByteArray ReadBeside(const QString& name, bool& found)
{
    QFile f(GoldenDir().filePath(name));
    found = f.open(QIODevice::ReadOnly);
    return found ? f.readAll() : QByteArray();
}

QStringList LinesBeside(const QString& name)
{
    bool found = false;
    const QString text = QString::fromUtf8(ReadBeside(name, found));
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            lines.append(line.endsWith(u'\r') ? line.chopped(1) : line);
    }
    return lines;
}

// What import said, with the fixture named by its file name alone.
QStringList MessagesOf(const RunResult& run)
{
    QStringList lines = run.messages();
    for (QString& line : lines)
        line.replace(GoldenDir().path() + u'/', QString());
    return lines;
}

// The MAP of the first --columns "MAP" that import said.
QString SuggestedColumns(const QStringList& messages)
{
    const QString opening = QStringLiteral("--columns \"");
    for (const QString& line : messages) {
        const qsizetype at = line.indexOf(opening);
        if (at < 0)
            continue;
        const qsizetype from = at + opening.size();
        const qsizetype to = line.indexOf(u'"', from);
        if (to > from)
            return line.mid(from, to - from);
    }
    return {};
}

bool IsInput(const QString& fileName)
{
    return fileName.endsWith(".csv") || fileName.endsWith(".vcf") || fileName.endsWith(".ldif");
}

} // namespace

class TestNatportGolden : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void importGivesTheExpectedList_data();
    void importGivesTheExpectedList();
    void followingTheSuggestedColumnsGivesTheExpectedList_data();
    void followingTheSuggestedColumnsGivesTheExpectedList();
};

void TestNatportGolden::importGivesTheExpectedList_data()
{
    QTest::addColumn<QString>("input");
    const QStringList files = GoldenDir().entryList(QDir::Files, QDir::Name);
    QVERIFY2(!files.isEmpty(), qPrintable(GoldenDir().path() + " holds no fixture"));
    for (const QString& file : files) {
        if (IsInput(file) && !file.contains(".expected") && !file.contains(".followed"))
            QTest::newRow(qPrintable(file)) << file;
    }
}

void TestNatportGolden::importGivesTheExpectedList()
{
    QFETCH(QString, input);
    const QString name = input.left(input.lastIndexOf(u'.'));
    const QString format = input.mid(input.lastIndexOf(u'.') + 1);

    QVERIFY2(!LinesBeside(name + ".about").isEmpty(),
             qPrintable(name + ".about must name the program the fixture imitates"));
    bool found = false;
    const QByteArray expected = ReadBeside(name + ".expected.csv", found);
    QVERIFY2(found, qPrintable(name + ".expected.csv is missing"));
    const QByteArray status = ReadBeside(name + ".expected-status", found).trimmed();
    const int expectedStatus = found ? status.toInt() : 0;

    DataFolder folder;
    const RunResult imported =
        RunNatportOn(QStringList{"import", "--format", format, GoldenDir().filePath(input)} +
                     LinesBeside(name + ".args"));
    const QString said = QString::fromUtf8(imported.err);
    QVERIFY2(imported.status == expectedStatus,
             qPrintable(QString("exit status %1, not %2; it said:\n%3")
                            .arg(imported.status)
                            .arg(expectedStatus)
                            .arg(said)));
    const QStringList messages = MessagesOf(imported);
    for (const QString& line : LinesBeside(name + ".expected-messages"))
        QVERIFY2(messages.contains(line),
                 qPrintable(QString("import did not say \"%1\"; it said:\n%2").arg(line, said)));

    const RunResult listed = RunNatportOn({"list", "--csv"});
    const QByteArray list = folder.exists("Birthday.bdy") ? listed.out : QByteArray();
    QVERIFY2(list == expected,
             qPrintable(QString("the list is\n%1\nnot\n%2\nimport said:\n%3")
                            .arg(QString::fromUtf8(list), QString::fromUtf8(expected), said)));
}

void TestNatportGolden::followingTheSuggestedColumnsGivesTheExpectedList_data()
{
    QTest::addColumn<QString>("input");
    for (const QString& file : GoldenDir().entryList({"*.followed.csv"}, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(file)) << file.left(file.indexOf(".followed.csv")) + ".csv";
}

void TestNatportGolden::followingTheSuggestedColumnsGivesTheExpectedList()
{
    QFETCH(QString, input);
    const QString name = input.left(input.lastIndexOf(u'.'));
    const QStringList more = LinesBeside(name + ".args");
    const QStringList import{"import", "--format", "csv", GoldenDir().filePath(input)};
    QString map;
    {
        DataFolder folder;
        const RunResult first = RunNatportOn(import + more);
        map = SuggestedColumns(MessagesOf(first));
        QVERIFY2(!map.isEmpty(),
                 qPrintable("no --columns option was said:\n" + QString::fromUtf8(first.err)));
    }
    const QStringList fill = LinesBeside(name + ".fill").join(u',').split(u',', Qt::SkipEmptyParts);
    if (map.contains(QStringLiteral("FIELD="))) {
        // A template as printed is no option natport takes: nothing is stored.
        DataFolder folder;
        const RunResult literal = RunNatportOn(import + more + QStringList{"--columns", map});
        QCOMPARE(literal.status, int(UsageError));
        QVERIFY(!folder.exists("Birthday.bdy"));
        QStringList pairs;
        qsizetype next = 0;
        for (const QString& pair : map.split(u',')) {
            if (!pair.startsWith(QStringLiteral("FIELD="))) {
                pairs.append(pair);
                continue;
            }
            QVERIFY2(next < fill.size(),
                     qPrintable(name + ".fill names too few fields for " + map));
            const QString field = fill[next++].trimmed();
            if (field != u"-")
                pairs.append(field + pair.mid(5));
        }
        QVERIFY2(next == fill.size(), qPrintable(name + ".fill names too many fields for " + map));
        map = pairs.join(u',');
    } else {
        QVERIFY2(fill.isEmpty(), qPrintable(map + " is no template to fill"));
    }

    bool found = false;
    const QByteArray expected = ReadBeside(name + ".followed.csv", found);
    DataFolder folder;
    const RunResult followed = RunNatportOn(import + more + QStringList{"--columns", map});
    const QString said = QString::fromUtf8(followed.err);
    QVERIFY2(followed.status == int(Success),
             qPrintable(QString("--columns \"%1\": exit status %2; it said:\n%3")
                            .arg(map)
                            .arg(followed.status)
                            .arg(said)));
    const QByteArray list = RunNatportOn({"list", "--csv"}).out;
    QVERIFY2(list == expected,
             qPrintable(QString("--columns \"%1\": the list is\n%2\nnot\n%3\nimport said:\n%4")
                            .arg(map, QString::fromUtf8(list), QString::fromUtf8(expected), said)));
}

QTEST_GUILESS_MAIN(TestNatportGolden)
#include "tst_natport_golden.moc"
