#include "SecondaryWindow.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QtTest>

using desktop::SecondaryWindow;

class TestSecondaryWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reopenedBeforeTheOldWindowIsDeleted();
};

static QWidget* CreateWindow()
{
    auto* w = new QWidget(nullptr, Qt::Dialog);
    auto* ok = new QPushButton(QStringLiteral("OK"), w);
    ok->setObjectName(QStringLiteral("OKButton"));
    w->resize(200, 100);
    return w;
}

// The window closed by its close box goes at once; its deferred deletion
// must not enable the main window while the next window is shown.
void TestSecondaryWindow::reopenedBeforeTheOldWindowIsDeleted()
{
    QWidget main;
    main.resize(300, 200);
    main.show();
    SecondaryWindow about(&main, CreateWindow, QStringLiteral("OKButton"));

    about.open();
    QVERIFY(!main.isEnabled());
    QPointer<QWidget> first = about.window();
    QVERIFY(first->close());
    QCOMPARE(about.state(), SecondaryWindow::State::Absent);
    QVERIFY(main.isEnabled());
    QVERIFY(first); // deletion still pending

    about.open();
    QCOMPARE(about.state(), SecondaryWindow::State::Shown);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(!first);
    QVERIFY(!main.isEnabled());
    QCOMPARE(about.state(), SecondaryWindow::State::Shown);
}

QTEST_MAIN(TestSecondaryWindow)
#include "tst_secondarywindow.moc"
