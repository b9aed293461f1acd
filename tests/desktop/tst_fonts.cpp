// The windows' texts keep their fit in whatever faces are installed: each
// design face is drawn in a proportional installed face, and the design texts
// fit the boxes the windows give them.

#include "Fonts.h"
#include "Twips.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QtTest>

// Qt Test calls initTestCase once before the other slots, so the substitutes are in place before
// any design font is made or measured.
class TestFonts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void designFaceIsProportional_data();
    void designFaceIsProportional();
    void serifStaysApartFromSansSerif();
    void designTextFitsItsBox_data();
    void designTextFitsItsBox();
};

void TestFonts::initTestCase()
{
    desktop::InstallFontSubstitutes();
}

void TestFonts::designFaceIsProportional_data()
{
    QTest::addColumn<QString>("face");
    for (const char* face :
         {"MS Sans Serif", "Times New Roman", "Arial", "Century Gothic", "Technical"})
        QTest::newRow(face) << QString::fromLatin1(face);
}

void TestFonts::designFaceIsProportional()
{
    QFETCH(QString, face);
    // QFontInfo describes the font that was really matched, not the one asked for, so a substitute
    // of fixed pitch shows up here.
    const QFontInfo info(desktop::DesignFont(face, 9.75));
    QVERIFY2(!info.fixedPitch(), qPrintable(info.family()));
    // The face itself or one put in its place, never a symbol font.
    const QFontMetricsF metrics(desktop::DesignFont(face, 9.75));
    QVERIFY(metrics.inFont(u'A') && metrics.inFont(u'z') && metrics.inFont(u'9'));
    // In a fixed pitch face both strings would be equally wide. Measuring them checks the drawn
    // widths and does not rely on the face's own pitch flag.
    QVERIFY(metrics.horizontalAdvance(QStringLiteral("iiii")) <
            metrics.horizontalAdvance(QStringLiteral("WWWW")));
}

// If both names fell back to the same installed face, the families would be equal and serif texts
// would look like the rest.
void TestFonts::serifStaysApartFromSansSerif()
{
    const QFontInfo serif(desktop::DesignFont(QStringLiteral("Times New Roman"), 12));
    const QFontInfo sans(desktop::DesignFont(QStringLiteral("Arial"), 12));
    QVERIFY2(serif.family() != sans.family(), qPrintable(serif.family()));
}

void TestFonts::designTextFitsItsBox_data()
{
    // Texts, fonts and boxes (twips) of the windows' fixed labels and buttons.
    QTest::addColumn<QString>("face");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("box");
    // Width and height are in twips, a twentieth of a point each, so 1305 twips are 65.25 points.
    // The test turns them into pixels before comparing.
    const auto row = [](const char* name, const char* face, double points, bool italic,
                        const char* text, int width, int height) {
        QTest::newRow(name) << QString::fromLatin1(face) << points << italic
                            << QString::fromLatin1(text) << QSize(width, height);
    };
    row("editor title", "Times New Roman", 21.75, true, "Korvane Birthdays", 4965, 540);
    row("scanner title", "Times New Roman", 24, true, "Korvane Birthdays", 4815, 615);
    row("first name", "MS Sans Serif", 9.75, false, "First Name  :", 1305, 255);
    row("e-mail address", "MS Sans Serif", 9.75, false, "E-mail Address  :", 1665, 240);
    row("year heading", "MS Sans Serif", 9.75, false, "YYYY", 540, 240);
    row("month heading", "MS Sans Serif", 9.75, false, "MM", 390, 240);
    // The leading and double spaces are part of the text and take up width, so they must stay in
    // the row.
    row("position", "MS Sans Serif", 9.75, false, " 99 of  99", 990, 315);
    row("delete entry", "Technical", 12, false, "Delete Entry", 1740, 390);
    // The text gets 2040 - 150 = 1890 twips, less than the full 2040.
    row("date", "Arial", 9.75, false, "30 September, 2026.", 2040 - 150, 240);
    row("year box", "MS Sans Serif", 12, false, " 1900", 1245, 420);
    row("about OK", "Arial", 9.75, false, "OK", 915, 315);
}

void TestFonts::designTextFitsItsBox()
{
    QFETCH(QString, face);
    QFETCH(double, points);
    QFETCH(bool, italic);
    QFETCH(QString, text);
    QFETCH(QSize, box);
    const QFontMetricsF metrics(desktop::DesignFont(face, points, false, italic));
    // The box goes through TwipsRect and so comes out in whole pixels, while the text's measures
    // keep their fractions. A text 0.2 px too wide fails.
    const QRect pixels = desktop::TwipsRect(0, 0, box.width(), box.height());
    QVERIFY2(metrics.horizontalAdvance(text) <= pixels.width(),
             qPrintable(QStringLiteral("%1 px wide, %2 px given")
                            .arg(metrics.horizontalAdvance(text))
                            .arg(pixels.width())));
    // The height is the font's ascent plus descent and does not depend on the letters in the text,
    // so a substitute with tall metrics fails even for a text like OK.
    QVERIFY2(
        metrics.height() <= pixels.height(),
        qPrintable(
            QStringLiteral("%1 px high, %2 px given").arg(metrics.height()).arg(pixels.height())));
}

// Fonts need a GUI application object, which this main creates and the guiless one does not.
QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
