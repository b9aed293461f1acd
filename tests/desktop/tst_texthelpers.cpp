/*
 * Checks the helpers that turn numbers and dates into text, read numbers back and clean up field
 * text. Qt Test runs a slot once for each row added by its partner ending in _data, so a new case
 * is a new row, its values streamed in the order of the addColumn calls. The number tables belong
 * together: what NumberText writes, LeadingNumber must be able to read.
 */
#include "Cp1252.h"
#include "TextHelpers.h"

#include <QtTest>

#include <cmath>

using namespace desktop;

class TestTextHelpers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void numberText_data();
    void numberText();
    void numberTextReadsBack_data();
    void numberTextReadsBack();
    void leadingNumber_data();
    void leadingNumber();
    void leadingNumberIgnoresLocale();
    void trimmedField_data();
    void trimmedField();
    void oneLineText_data();
    void oneLineText();
    void dateText_data();
    void dateText();
};

void TestTextHelpers::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // A number that is not negative starts with a blank where the minus sign would stand: 1900
    // gives " 1900", but -3 gives "-3".
    QTest::newRow("1900") << 1900.0 << " 1900";
    QTest::newRow("1") << 1.0 << " 1";
    QTest::newRow("0") << 0.0 << " 0";
    // The sign bit is set here, yet -0.0 equals 0, so the text must be that of plain zero.
    QTest::newRow("negative zero") << -0.0 << " 0";
    QTest::newRow("-3") << -3.0 << "-3";
    QTest::newRow("1.5") << 1.5 << " 1.5";
    QTest::newRow("-0.25") << -0.25 << "-0.25";
    QTest::newRow("32768") << 32768.0 << " 32768";
    QTest::newRow("large whole") << 123456789012.0 << " 123456789012";
}

void TestTextHelpers::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(NumberText(value), text);
}

void TestTextHelpers::numberTextReadsBack_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Takes 16 significant digits; rounded to 15 it would show as 1 and lose its fraction.
    QTest::newRow("fraction past 15 digits") << 1.000000000000001 << " 1.000000000000001";
    // Must not come out as 1e-05: LeadingNumber stops at the "e" and would read it back as 1.
    QTest::newRow("small fraction") << 0.00001 << " 0.00001";
    // Beyond the range of a 64-bit integer, so a whole number this large cannot be formatted by
    // way of one.
    QTest::newRow("large whole") << 1e20 << " 100000000000000000000";
    QTest::newRow("negative fraction") << -31.000000000000004 << "-31.000000000000004";
}

// A number shown in a box is read back from it when the entry is saved: the
// text must hold the same number, and a fraction must show as one.
void TestTextHelpers::numberTextReadsBack()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    // Pins the last digits: QCOMPARE on doubles tolerates a tiny relative difference, within which
    // 1.000000000000001 counts as 1.
    QCOMPARE(NumberText(value), text);
    QCOMPARE(LeadingNumber(NumberText(value)), value);
}

void TestTextHelpers::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "12" << 12.0;
    // The longest numeric start is taken and the rest ignored, without an error.
    QTest::newRow("12th") << "12th" << 12.0;
    QTest::newRow("leading blanks") << "   7" << 7.0;
    QTest::newRow("number text") << " 1900" << 1900.0;
    // Text with no digits gives 0, so a caller cannot tell it from a typed "0" by the result.
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("blanks only") << "   " << 0.0;
    QTest::newRow("text") << "abc" << 0.0;
    QTest::newRow("fraction") << "1.5" << 1.5;
    QTest::newRow("31.5") << "31.5" << 31.5;
    QTest::newRow("point without digits after") << "5." << 5.0;
    QTest::newRow("point first") << ".5" << 0.5;
    QTest::newRow("minus") << "-4" << -4.0;
    QTest::newRow("plus") << "+4" << 4.0;
    QTest::newRow("sign alone") << "-" << 0.0;
    QTest::newRow("stops at second point") << "1.2.3" << 1.2;
    QTest::newRow("no exponent") << "1e5" << 1.0;
    QTest::newRow("stops at blank") << "1 2" << 1.0;
    QTest::newRow("32768") << "32768" << 32768.0;
    // 400 nines exceed the largest double, about 1.8e308, and the result is infinity rather than 0
    // or a cut-off number.
    QTest::newRow("huge") << QString(400, u'9') << HUGE_VAL;
    // This is 1e-401, below the smallest double above zero, so it becomes 0.
    QTest::newRow("tiny") << QStringLiteral("0.") + QString(400, u'0') + u'1' << 0.0;
}

void TestTextHelpers::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(LeadingNumber(text), value);
}

void TestTextHelpers::leadingNumberIgnoresLocale()
{
    // A null locale only asks for the current setting. The answer is copied because a later
    // setlocale call may overwrite the text it points to.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const QByteArray saved = old ? QByteArray(old) : QByteArray("C");
    // German writes the decimal point as a comma; a parser that follows the C locale would stop at
    // the point and return 1.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    QCOMPARE(LeadingNumber(QStringLiteral("1.5")), 1.5);
    // The locale belongs to the whole process, so the tests that run afterwards would inherit it.
    std::setlocale(LC_NUMERIC, saved.constData());
}

void TestTextHelpers::trimmedField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("both ends") << "  Ann Marie   "
                               << "Ann Marie";
    QTest::newRow("all blanks") << "      "
                                << "";
    QTest::newRow("none") << "Lee"
                          << "Lee";
    // Only the blanks at the end go; the CR LF inside the field is content.
    QTest::newRow("line break stays") << "a\r\nb  "
                                      << "a\r\nb";
    // Built by count, because a plain C string would end at its first NUL.
    const QString nuls(3, QChar(0));
    QTest::newRow("trailing NULs") << QStringLiteral("Ann") + nuls << "Ann";
    // Blanks and NULs alternate at the end, so removing each kind just once is not enough: NULs
    // first, then blanks, would still leave "Ann " and three NULs.
    QTest::newRow("NULs and blanks")
        << QStringLiteral("  Ann ") + nuls + QStringLiteral("  ") + nuls << "Ann";
    QTest::newRow("only NULs") << nuls << "";
    QTest::newRow("NUL inside stays") << QStringLiteral("A") + nuls + QStringLiteral("B") + nuls
                                      << QStringLiteral("A") + nuls + QStringLiteral("B");
    // The two ends differ: NULs are removed at the end only, while blanks go from both.
    QTest::newRow("leading NUL stays")
        << nuls + QStringLiteral("Ann") << nuls + QStringLiteral("Ann");
}

void TestTextHelpers::trimmedField()
{
    QFETCH(QString, field);
    QFETCH(QString, trimmed);
    QCOMPARE(TrimmedField(field), trimmed);
}

void TestTextHelpers::oneLineText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const QChar nul(u'\0');
    QTest::newRow("plain") << "Ann Lee"
                           << "Ann Lee";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("CR LF is one blank") << "111\r\n222"
                                        << "111 222";
    // Only CR followed by LF is a pair. In the other order each is replaced by its own blank,
    // which makes two.
    QTest::newRow("LF CR is two") << "Ann\n\rLee"
                                  << "Ann  Lee";
    QTest::newRow("LF") << "a\nb"
                        << "a b";
    QTest::newRow("tab") << "a\tb"
                         << "a b";
    // The pair gives one blank and the tab another, and blanks at the end are not trimmed.
    QTest::newRow("at the end") << "a\r\n\t"
                                << "a  ";
    QTest::newRow("lone CR at the end") << "Ann\r"
                                        << "Ann ";
    QTest::newRow("NUL inside") << QStringLiteral("Ann") + nul + QStringLiteral("Lee") << "Ann Lee";
    QTest::newRow("NULs before") << QString(2, nul) + QStringLiteral("Ann") << "  Ann";
    QTest::newRow("first character") << QStringLiteral("\x01x") << " x";
    // The literal is split because a hex escape takes every hex digit after it: "\x1bb" would be
    // read as one character.
    QTest::newRow("01 02 1B") << QStringLiteral("a\x01\x02\x1b"
                                                "b")
                              << "a   b";
    QTest::newRow("DEL") << QStringLiteral("a\x7f"
                                           "b")
                         << "a b";
    QTest::newRow("C1 next line") << QStringLiteral("a\u0085b") << "a b";
    QTest::newRow("C1 last") << QStringLiteral("a\u009fb") << "a b";
    // U+00A0 lies just past the last C1 control, U+009F, and must stay. U+1F600 is two UTF-16
    // units, neither of which may be replaced.
    QTest::newRow("not controls") << QStringLiteral("\u00a0\u00e9\u20ac\U0001F600")
                                  << QStringLiteral("\u00a0\u00e9\u20ac\U0001F600");
    // The bytes Windows-1252 leaves undefined, as the data file's text holds
    // them.
    QTest::newRow("undefined bytes") << cp1252::toUnicode("<\x81\x8d\x8f\x90\x9d>") << "<     >";
}

void TestTextHelpers::oneLineText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(fieldtext::OneLineText(text), shown);
    // What comes out is one line already.
    QCOMPARE(fieldtext::OneLineText(shown), shown);
}

void TestTextHelpers::dateText_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("december") << QDate(2026, 12, 20) << "en_GB"
                              << "20 December, 2026.";
    // The locale supplies only the month's name: day, month, comma, year and full stop keep their
    // order even for en_US, which usually puts the month first.
    QTest::newRow("first of may") << QDate(2027, 5, 1) << "en_US"
                                  << "1 May, 2027.";
    QTest::newRow("29 february") << QDate(2028, 2, 29) << "en_GB"
                                 << "29 February, 2028.";
    QTest::newRow("german") << QDate(2026, 3, 5) << "de_DE"
                            << "5 M\u00e4rz, 2026.";
    QTest::newRow("french") << QDate(2026, 8, 9) << "fr_FR"
                            << "9 ao\u00fbt, 2026.";
}

void TestTextHelpers::dateText()
{
    QFETCH(QDate, date);
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QCOMPARE(DateText(date, QLocale(locale)), text);
}

// Runs with a QCoreApplication and needs no display, so nothing tested here may create a widget.
QTEST_GUILESS_MAIN(TestTextHelpers)
#include "tst_texthelpers.moc"
