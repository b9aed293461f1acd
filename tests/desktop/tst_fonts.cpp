// The design faces map to installed faces of the same fit.

#include "Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

class TestFonts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void designFaceResolves_data();
    void designFaceResolves();
};

void TestFonts::initTestCase()
{
    desktop::InstallFontSubstitutes();
}

void TestFonts::designFaceResolves_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QStringList>("substitutes"); // in the order they are wanted
    QTest::newRow("MS Sans Serif")
        << "MS Sans Serif" << QStringList{"Liberation Sans", "DejaVu Sans"};
    QTest::newRow("Times New Roman")
        << "Times New Roman" << QStringList{"Liberation Serif", "DejaVu Serif"};
    QTest::newRow("Arial") << "Arial" << QStringList{"Liberation Sans", "DejaVu Sans"};
    QTest::newRow("Technical") << "Technical" << QStringList{"Liberation Sans", "DejaVu Sans"};
}

void TestFonts::designFaceResolves()
{
    QFETCH(QString, face);
    QFETCH(QStringList, substitutes);
    const QStringList families = QFontDatabase::families();
    // A face that is installed is used itself, else the first substitute that is.
    QString expected;
    if (families.contains(face, Qt::CaseInsensitive))
        expected = face;
    for (const QString& s : substitutes) {
        if (expected.isEmpty() && families.contains(s, Qt::CaseInsensitive))
            expected = s;
    }
    if (expected.isEmpty())
        QSKIP("neither the face nor a substitute is installed");
    const QFontInfo info(desktop::DesignFont(face, 9.75));
    QCOMPARE(info.family().toCaseFolded(), expected.toCaseFolded());
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
