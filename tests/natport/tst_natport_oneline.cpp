// Text for a line of its own: control characters become blanks.

#include "text/OneLine.h"

#include <QtTest>

using natport::OneLine;

class TestOneLine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void controlsBecomeBlanks_data();
    void controlsBecomeBlanks();
};

void TestOneLine::controlsBecomeBlanks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    QTest::newRow("nothing to change") << "Ann Lee"
                                       << "Ann Lee";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("tab") << "Ann\tLee"
                         << "Ann Lee";
    // The pair counts as one line end. In the reverse order below, LF and CR are two separate
    // controls and give two blanks.
    QTest::newRow("CR LF is one blank") << "Ann\r\nLee"
                                        << "Ann Lee";
    QTest::newRow("LF CR is two") << "Ann\n\rLee"
                                  << "Ann  Lee";
    // A CR with nothing after it: the look for a following LF must stop at the end of the text.
    QTest::newRow("lone CR at the end") << "Ann\r"
                                        << "Ann ";
    QTest::newRow("first character") << QString("\x01x") << " x";
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // \x7f escape.
    QTest::newRow("DEL") << QString("a\x7f"
                                    "b")
                         << "a b";
    QTest::newRow("C1 next line") << QString::fromUtf8("a\u0085b") << "a b";
    QTest::newRow("C1 last") << QString::fromUtf8("a\u009fb") << "a b";
    // U+00A0 comes right after the last C1 control, U+009F, and must stay. The emoji takes two
    // UTF-16 units in a QString, and both have to pass unchanged.
    QTest::newRow("not controls") << QString::fromUtf8("\u00a0\u00e9\u20ac\U0001F600")
                                  << QString::fromUtf8("\u00a0\u00e9\u20ac\U0001F600");
}

void TestOneLine::controlsBecomeBlanks()
{
    QFETCH(QString, text);
    QFETCH(QString, line);
    QCOMPARE(OneLine(text), line);
    // What comes out is one line already.
    QCOMPARE(OneLine(OneLine(text)), line);
}

QTEST_GUILESS_MAIN(TestOneLine)
#include "tst_natport_oneline.moc"
