// Labels that take the size of their text, and a window that holds that
// sizing back until it is seen.

#include "Controls.h"

#include <QLabel>
#include <QtTest>

class TestLabelSizing : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sizedAtOnceOrWhenLetGo_data();
    void sizedAtOnceOrWhenLetGo();
};

void TestLabelSizing::sizedAtOnceOrWhenLetGo_data()
{
    QTest::addColumn<bool>("held");
    QTest::newRow("sized at once") << false;
    QTest::newRow("held back") << true;
}

void TestLabelSizing::sizedAtOnceOrWhenLetGo()
{
    QFETCH(bool, held);
    QWidget window;
    if (held)
        desktop::HoldLabelSizing(&window, true);
    const QRect design(10, 20, 5, 16);
    QLabel* autoSized =
        desktop::DesignLabel(&window, {"Auto", QStringLiteral("Today is "), design, QFont()});
    QLabel* fixed = desktop::DesignLabel(
        &window,
        {"Fixed", QStringLiteral("Korvane"), design, QFont(), {}, desktop::LabelSizing::FixedBox});
    desktop::SetLabelText(autoSized, QStringLiteral("20 December, 2026."));
    QCOMPARE(fixed->geometry(), design);
    QCOMPARE(autoSized->text(), QStringLiteral("20 December, 2026."));
    if (held) {
        QCOMPARE(autoSized->geometry(), design);
        desktop::HoldLabelSizing(&window, false);
    }
    QCOMPARE(autoSized->pos(), design.topLeft());
    QCOMPARE(autoSized->size(), autoSized->sizeHint());
    QVERIFY(autoSized->width() > design.width());
    QCOMPARE(fixed->geometry(), design);
    // Once let go, a new text sizes the label at once.
    desktop::SetLabelText(autoSized, QStringLiteral("1 May, 2027."));
    QCOMPARE(autoSized->size(), autoSized->sizeHint());
}

QTEST_MAIN(TestLabelSizing)
#include "tst_labelsizing.moc"
