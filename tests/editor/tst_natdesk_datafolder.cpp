// Natdesk installed in a folder the user cannot write: the data file, its
// lock and the compaction's temporary file in the user's own data folder.

#include "NatdeskFixture.h"
#include "ProgramStart.h"
#include "SystemFolderStandIn.h"

#include <QtTest>

// Each test makes a SystemFolderStandIn that answers for which folders can be written and what the
// environment holds, installs it, and only then starts the program, because the start chooses the
// data folder.
class TestNatdeskDataFolder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void userFolderOfASystemInstall_data();
    void userFolderOfASystemInstall();
    void fileBesideASystemInstallStaysTheOne();
    void userFolderThatCannotBeMade();
    void cleanup() { desktop::installLocationCalls(nullptr); }
};

void TestNatdeskDataFolder::userFolderOfASystemInstall_data()
{
    QTest::addColumn<bool>("dataHomeSet");
    QTest::addColumn<QString>("expected"); // below the test's folder
    QTest::newRow("XDG_DATA_HOME") << true << "xdg/korvane-birthdays";
    // Without the variable, the XDG default applies: .local/share below HOME.
    QTest::newRow("no XDG_DATA_HOME") << false << "home/.local/share/korvane-birthdays";
}

void TestNatdeskDataFolder::userFolderOfASystemInstall()
{
    QFETCH(bool, dataHomeSet);
    QFETCH(QString, expected);
    Natdesk run; // its folder stands for the programs' folder
    SystemFolderStandIn folders;
    // The folder is only reported as read-only, so the test can still create folders in it. The
    // entry does not extend to folders below, which is why the data folder can be made there.
    folders.readOnly.insert(run.folder.path());
    folders.variables.insert("HOME", run.folder.file("home"));
    // Only home itself exists, so in the second row the program has to make .local, share and its
    // own folder.
    QVERIFY(QDir(run.folder.path()).mkdir("home"));
    if (dataHomeSet) {
        QVERIFY(QDir(run.folder.path()).mkdir("xdg"));
        folders.variables.insert("XDG_DATA_HOME", run.folder.file("xdg"));
    }
    desktop::installLocationCalls(&folders);
    const QString data = run.folder.file(expected);

    // The first start: the welcome, the folder made, a first entry.
    QVERIFY(run.start());
    QCOMPARE(run.doubles.boxes.boxes.size(), 1);
    QCOMPARE(run.doubles.boxes.boxes[0].title, "Welcome !");
    QCOMPARE(QDir::currentPath(), data);
    // One record of 164 bytes: the first entry.
    QCOMPARE(run.folder.size(expected + "/Birthday.bdy"), 164);
    QVERIFY(!run.folder.exists("Birthday.bdy"));
    QVERIFY(run.folder.exists(expected + "/.Birthday.bdy.lock"));
    // Group and others must have no access at all to the folder of personal data; only the owner's
    // bits are left out of the comparison.
    QCOMPARE(QFileInfo(data).permissions() &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                  QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());

    // A second entry, then the first deleted: the new file is written beside
    // the data file and put in its place.
    run.click(run.control("AddRecord"));
    Natdesk::type("Bob");
    // Goes back to the first, empty entry, so that the deletion below removes that one and Bob
    // remains.
    run.click(run.control("PreviousButton"));
    bool temporaryBeside = false;
    // The temporary file is gone once the deletion is done, so it has to be looked for just before
    // it takes the data file's place. Either call may do that; if neither came, the flag would
    // stay false and the test fail.
    run.calls.beforeCall = [&](FaultyFileCalls::Op op) {
        if (op == FaultyFileCalls::Op::Replace || op == FaultyFileCalls::Op::Exchange)
            temporaryBeside =
                QFileInfo::exists(data + "/~~Tmp~~.Tmp") && !run.folder.exists("~~Tmp~~.Tmp");
    };
    run.doubles.boxes.answer(BoxAnswer::Yes);
    run.click(run.control("DeleteRecord"));
    // The hook refers to local variables that are destroyed before run, so it must not stay set
    // for later file calls.
    run.calls.beforeCall = nullptr;
    QVERIFY(temporaryBeside);
    QCOMPARE(run.folder.size(expected + "/Birthday.bdy"), 164);
    QCOMPARE(run.folder.readRecords(expected + "/Birthday.bdy").first().FirstName.trimmed(), "Bob");
    QVERIFY(!QFileInfo::exists(data + "/~~Tmp~~.Tmp"));
    QVERIFY(!run.folder.exists("Birthday.bdy"));
}

void TestNatdeskDataFolder::fileBesideASystemInstallStaysTheOne()
{
    Natdesk run;
    // A data file beside the program settles the choice, even though that folder is reported as
    // read-only.
    run.writeRecords({Person("Ann", "Lee", 5, 6)});
    SystemFolderStandIn folders;
    folders.readOnly.insert(run.folder.path());
    folders.variables.insert("XDG_DATA_HOME", run.folder.file("xdg"));
    desktop::installLocationCalls(&folders);
    QVERIFY(run.start());
    QVERIFY(run.doubles.boxes.boxes.isEmpty());
    QCOMPARE(QDir::currentPath(), run.folder.path());
    QCOMPARE(run.shown().first(), "Ann");
    // XDG_DATA_HOME is set but must not be acted on: no folder was even asked for.
    QVERIFY(folders.made.isEmpty());
    QVERIFY(!run.folder.exists("xdg"));
}

void TestNatdeskDataFolder::userFolderThatCannotBeMade()
{
    Natdesk run;
    SystemFolderStandIn folders;
    folders.readOnly.insert(run.folder.path());
    // The parent exists but is reported as read-only too, so the program's own folder cannot be
    // made in it.
    folders.readOnly.insert(run.folder.file("xdg"));
    QVERIFY(QDir(run.folder.path()).mkdir("xdg"));
    folders.variables.insert("XDG_DATA_HOME", run.folder.file("xdg"));
    desktop::installLocationCalls(&folders);
    QVERIFY(!run.start());
    QCOMPARE(run.doubles.boxes.boxes.size(), 1);
    const ScriptedMessageBoxes::Box& box = run.doubles.boxes.boxes[0];
    QCOMPARE(box.code, 16);
    // The first path is the folder that was wanted, the second the one that prevented it, here its
    // parent.
    QCOMPARE(box.text, QString("Unexpected error 76: the folder for the data file %1 cannot be "
                               "made: the folder %2 cannot be written.\r\n\r\nThe program will "
                               "now end.")
                           .arg(QDir::toNativeSeparators(run.folder.file("xdg/korvane-birthdays")),
                                QDir::toNativeSeparators(run.folder.file("xdg"))));
    QVERIFY(run.doubles.end.ended);
    QCOMPARE(run.doubles.end.exitCode, 1);
    QVERIFY(!run.form->isVisible());
    // There is no falling back to the program's folder.
    QVERIFY(!run.folder.exists("Birthday.bdy"));
}

QTEST_MAIN(TestNatdeskDataFolder)
#include "tst_natdesk_datafolder.moc"
