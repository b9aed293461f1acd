// Runs a fuzz target over every file of its corpus, so that each input the
// fuzzer once found (and each seed) stays a test of the ordinary builds.

#include "FuzzTarget.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cstring>
#include <memory>

class CorpusReplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replays_data();
    void replays();
};

void CorpusReplay::replays_data()
{
    QTest::addColumn<QString>("path");
    const QDir folder(QStringLiteral(KB_FUZZ_CORPUS));
    const QStringList names = folder.entryList(QDir::Files, QDir::Name);
    QVERIFY2(!names.isEmpty(), qPrintable(folder.path() + " holds no input"));
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << folder.filePath(name);
}

void CorpusReplay::replays()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    const QByteArray bytes = file.readAll();
    // A copy of exactly its size, so that the sanitizer sees a read past the end.
    const auto copy = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(bytes.size()));
    std::memcpy(copy.get(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    QCOMPARE(LLVMFuzzerTestOneInput(copy.get(), static_cast<std::size_t>(bytes.size())), 0);
}

QTEST_GUILESS_MAIN(CorpusReplay)
#include "CorpusReplay.moc"
