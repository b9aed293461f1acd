// Natwatch installed in a folder the user cannot write: today's birthdays
// from the data file in the user's own data folder, and the start of Natdesk
// when there is none yet.

#include "Application.h"
#include "ProgramStart.h"
#include "ScannerScene.h"
#include "SystemFolderStandIn.h"

#include <QFile>
#include <QtTest>

using natwatch::Mainform;

// Starts Mainform under a simulated system install and checks what the user gets: today's
// birthday, the editor's launch, or an error and an end. Each test builds a ScannerScene and a
// SystemFolderStandIn, joins them through SystemInstall(), and only then calls start(), because
// start() already runs Load(). The results are read from the scene's doubles, its window watch and
// the folders on disk.
class TestScannerDataFolder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        desktop::PrepareApplication(Mainform::ProgramTitle());
        QuietOffscreenRaise();
    }
    void cleanup() { desktop::installLocationCalls(nullptr); }
    void userFolderOfASystemInstall_data();
    void userFolderOfASystemInstall();
    void noDataFileYetStartsTheEditor();
    void userFolderThatCannotBeMade();
};

namespace {

// The scene's programs' folder read-only, the user's data home in "xdg" (or
// HOME's ~/.local/share) beside it.
void SystemInstall(ScannerScene& scene, SystemFolderStandIn& folders, bool dataHomeSet)
{
    folders.readOnly.insert(scene.programFolder);
    // Both data homes exist in either case, so the variable decides between them, not the presence
    // of a folder.
    QDir(scene.folder.path()).mkpath("home/.local/share");
    QDir(scene.folder.path()).mkpath("xdg");
    folders.variables.insert("HOME", scene.folder.file("home"));
    if (dataHomeSet)
        folders.variables.insert("XDG_DATA_HOME", scene.folder.file("xdg"));
    desktop::installLocationCalls(&folders);
}

} // namespace

void TestScannerDataFolder::userFolderOfASystemInstall_data()
{
    QTest::addColumn<bool>("dataHomeSet");
    QTest::addColumn<QString>("expected"); // below the scene's folder
    QTest::newRow("XDG_DATA_HOME") << true << "xdg/korvane-birthdays";
    QTest::newRow("no XDG_DATA_HOME") << false << "home/.local/share/korvane-birthdays";
}

void TestScannerDataFolder::userFolderOfASystemInstall()
{
    QFETCH(bool, dataHomeSet);
    QFETCH(QString, expected);
    ScannerScene scene;
    SystemFolderStandIn folders;
    SystemInstall(scene, folders, dataHomeSet);
    QVERIFY(QDir(scene.folder.path()).mkpath(expected));
    // Both people have their birthday on 20 December, so the name on show tells which of the two
    // files was read.
    scene.folder.writeRecords(expected + "/Birthday.bdy", {Person("Bea", "Two", 20, 12, 1950)});
    // The programs' folder and the current one hold no data file.
    scene.folder.writeRecords("Birthday.bdy", {Person("Cid", "Three", 20, 12, 1950)});

    Mainform& form = scene.start();
    QVERIFY(!scene.ended());
    QVERIFY(form.isVisible());
    // The scene began in its own folder, so the start itself has moved the current folder.
    QCOMPARE(QDir::currentPath(), scene.folder.file(expected));
    QCOMPARE(scene.shownTexts(), ExpectedTexts("Bea", "Two", "", "", ""));
    QVERIFY(scene.doubles.boxes.boxes.isEmpty());
}

void TestScannerDataFolder::noDataFileYetStartsTheEditor()
{
    ScannerScene scene;
    SystemFolderStandIn folders;
    SystemInstall(scene, folders, true);
    // An empty file with execute rights is enough, as the test compares just the path that the
    // launcher double recorded.
    QFile editor(scene.programFolder + "/Natdesk");
    QVERIFY(editor.open(QIODevice::WriteOnly));
    editor.close();
    QVERIFY(editor.setPermissions(editor.permissions() | QFile::ExeOwner | QFile::ExeUser));

    scene.start();
    QCOMPARE(scene.doubles.boxes.boxes.size(), 1);
    QCOMPARE(scene.doubles.boxes.boxes[0].title, "Korvane : Database not created !");
    // The editor beside Natwatch, which finds the same folder by the same rule.
    QCOMPARE(scene.doubles.launcher.started, QStringList{scene.programFolder + "/Natdesk"});
    QVERIFY(scene.ended());
    QCOMPARE(scene.doubles.end.exitCode, 0);
    // SystemInstall() made only "xdg", so the start made the folder below it, yet left the data
    // file to the editor.
    QVERIFY(QFileInfo(scene.folder.file("xdg/korvane-birthdays")).isDir());
    QVERIFY(!scene.folder.exists("xdg/korvane-birthdays/Birthday.bdy"));
    QVERIFY(!scene.folder.exists("prog/Birthday.bdy"));
}

void TestScannerDataFolder::userFolderThatCannotBeMade()
{
    ScannerScene scene;
    SystemFolderStandIn folders;
    SystemInstall(scene, folders, true);
    // The parent "xdg" exists, so the refusal of this one folder is what fails.
    folders.refused.insert(scene.folder.file("xdg/korvane-birthdays"));
    scene.start();
    QCOMPARE(scene.doubles.boxes.boxes.size(), 1);
    const ScriptedMessageBoxes::Box& box = scene.doubles.boxes.boxes[0];
    QCOMPARE(box.code, 16);
    // A single arg() fills both %1 places, so the folder is named twice.
    QCOMPARE(box.text,
             QString("Unexpected error 76: the folder for the data file %1 cannot be made: the "
                     "system refused to make %1.\r\n\r\nThe program will now end.")
                 .arg(QDir::toNativeSeparators(scene.folder.file("xdg/korvane-birthdays"))));
    QVERIFY(scene.ended());
    QCOMPARE(scene.doubles.end.exitCode, 1);
    QVERIFY(scene.doubles.launcher.started.isEmpty());
    // The watch is attached before Load(), so a window shown even briefly would count.
    QCOMPARE(scene.watch->shows, 0);
}

QTEST_MAIN(TestScannerDataFolder)
#include "tst_scanner_datafolder.moc"
