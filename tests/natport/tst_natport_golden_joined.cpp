// The fixtures of golden/ joined two at a time, as "cat a.vcf b.vcf" joins
// exports: every entry comes out as its own file gives it, and no field of
// one person ends up in another's entry. Many exporters end their file
// without a line break, so each pair is also joined with the first file's
// last line break taken off (in LDIF: the blank line between the two).

#include "BirthdayRecord.h"
#include "formats/ImportFormats.h"
#include "formats/ImportReport.h"
#include "formats/ImportedEntry.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace natport;

namespace {

QDir GoldenDir()
{
    return QDir(QStringLiteral(KB_GOLDEN_DIR));
}

QByteArray Read(const QString& name)
{
    QFile f(GoldenDir().filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fixtures of one format that are read without options.
QStringList Fixtures(const QString& format)
{
    QStringList found;
    for (const QString& file : GoldenDir().entryList({"*." + format}, QDir::Files, QDir::Name)) {
        const QString name = file.left(file.lastIndexOf(u'.'));
        if (!QFile::exists(GoldenDir().filePath(name + ".args")))
            found.append(file);
    }
    return found;
}

// The records an input gives, as the data file would hold them.
QList<QByteArray> Records(const QString& format, const QByteArray& bytes, bool& read)
{
    ImportReading reading;
    QString error;
    read = ReadImport(format, bytes, {}, reading, error);
    ImportReport quiet([](const QString&) {});
    QList<QByteArray> records;
    for (const ImportedEntry& e : reading.entries)
        records.append(FitImported(e, quiet).encode());
    return records;
}

QByteArray WithoutLastBreak(QByteArray bytes, const QString& format)
{
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    // An LDIF line that runs on into the next file's dn: is one value;
    // what is left out there is the blank line.
    if (format == u"ldif")
        bytes += '\n';
    return bytes;
}

} // namespace

class TestNatportGoldenJoined : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void joinedFilesKeepEachEntry_data();
    void joinedFilesKeepEachEntry();
};

void TestNatportGoldenJoined::joinedFilesKeepEachEntry_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("lastBreak");
    for (const char* format : {"vcf", "ldif"}) {
        const QStringList files = Fixtures(QString::fromLatin1(format));
        QVERIFY2(files.size() >= 2, qPrintable(QStringLiteral("too few .%1 fixtures").arg(format)));
        for (const QString& a : files) {
            for (const QString& b : files) {
                QTest::addRow("%s + %s", qPrintable(a), qPrintable(b))
                    << QString::fromLatin1(format) << a << b << true;
                QTest::addRow("%s + %s, no last line break", qPrintable(a), qPrintable(b))
                    << QString::fromLatin1(format) << a << b << false;
            }
        }
    }
}

void TestNatportGoldenJoined::joinedFilesKeepEachEntry()
{
    QFETCH(QString, format);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, lastBreak);
    const QByteArray a = Read(first);
    const QByteArray b = Read(second);
    bool read = false;
    const QList<QByteArray> own = Records(format, a, read) + Records(format, b, read);
    QVERIFY(!own.isEmpty());
    const QByteArray joined = (lastBreak ? a : WithoutLastBreak(a, format)) + b;
    const QList<QByteArray> together = Records(format, joined, read);
    QVERIFY(read);
    QCOMPARE(together, own);
}

QTEST_GUILESS_MAIN(TestNatportGoldenJoined)
#include "tst_natport_golden_joined.moc"
