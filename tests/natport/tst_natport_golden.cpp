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
//                         whole message line, in any order
// A new shape is a new set of files; this code stays as it is.

#include "NatportRun.h"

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
};

void TestNatportGolden::importGivesTheExpectedList_data()
{
    QTest::addColumn<QString>("input");
    const QStringList files = GoldenDir().entryList(QDir::Files, QDir::Name);
    QVERIFY2(!files.isEmpty(), qPrintable(GoldenDir().path() + " holds no fixture"));
    for (const QString& file : files) {
        if (IsInput(file) && !file.contains(".expected"))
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
    const QStringList messages = imported.messages();
    for (const QString& line : LinesBeside(name + ".expected-messages"))
        QVERIFY2(messages.contains(line),
                 qPrintable(QString("import did not say \"%1\"; it said:\n%2").arg(line, said)));

    const RunResult listed = RunNatportOn({"list", "--csv"});
    const QByteArray list = folder.exists("Birthday.bdy") ? listed.out : QByteArray();
    QVERIFY2(list == expected,
             qPrintable(QString("the list is\n%1\nnot\n%2\nimport said:\n%3")
                            .arg(QString::fromUtf8(list), QString::fromUtf8(expected), said)));
}

QTEST_GUILESS_MAIN(TestNatportGolden)
#include "tst_natport_golden.moc"
