// Where the data file is: beside the programs, or in the user's own data
// folder when the programs' folder is not the user's to write.

#include "DataFileLocation.h"
#include "SystemFolderStandIn.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Checks which folder is chosen for the data file and how the user's own folder is made.
// LocateDataFile only chooses, while PrepareDataFolder also creates what is missing. Both get a
// SystemFolderStandIn, which carries the environment variables, the folders to be treated as
// read-only and the list of folders made, so that the outcome does not depend on the real home or
// the rights of whoever runs the suite. Paths lie inside a temporary folder made anew for each
// case.
class TestDataFileLocation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void chosenFolder_data();
    void chosenFolder();
    void userFolderMadeForTheUserOnly();
    void userFolderThereIsLeftAsItIs();
    void userFolderThatCannotBeMade_data();
    void userFolderThatCannotBeMade();
};

void TestDataFileLocation::chosenFolder_data()
{
    QTest::addColumn<QString>("atPrograms"); // "", "file", "link", "folder"
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("systemBuild");
    QTest::addColumn<QString>("dataHome"); // relative to the test's folder when not empty
    QTest::addColumn<bool>("homeSet");
    QTest::addColumn<QString>("expected"); // relative to the test's folder; "" for a problem

    // The rows follow one order of choice: something already at the data file's name keeps the
    // programs' folder; otherwise that folder is taken if it is writable and the build is not for
    // a system folder; then XDG_DATA_HOME counts, and last HOME.
    QTest::newRow("own folder") << "" << true << false << "xdg" << true << "programs";
    QTest::newRow("own folder, file there") << "file" << true << false << "" << true << "programs";
    QTest::newRow("system folder, file there")
        << "file" << false << false << "xdg" << true << "programs";
    // The link's target is never made, so a link that leads nowhere still counts as a data file
    // being there.
    QTest::newRow("system folder, link there")
        << "link" << false << false << "xdg" << true << "programs";
    QTest::newRow("system folder, XDG_DATA_HOME")
        << "" << false << false << "xdg" << true << "xdg/korvane-birthdays";
    QTest::newRow("system folder, no XDG_DATA_HOME")
        << "" << false << false << "" << true << "home/.local/share/korvane-birthdays";
    // "relative" sets the variable to plain "xdg". Such a value is passed over, and the choice
    // falls to .local/share under HOME.
    QTest::newRow("system folder, XDG_DATA_HOME not absolute")
        << "" << false << false << "relative" << true << "home/.local/share/korvane-birthdays";
    QTest::newRow("system folder, a folder of the name there")
        << "folder" << false << false << "xdg" << true << "programs";
    // With neither variable set there is no user folder to fall back on, so the result is a
    // problem instead of a folder.
    QTest::newRow("system folder, no home") << "" << false << false << "" << false << "";
    // Built for /usr/bin and run by root, who may write there: still the
    // user's own folder, unless a data file is there already.
    QTest::newRow("built for a system folder, writable")
        << "" << true << true << "xdg" << true << "xdg/korvane-birthdays";
    QTest::newRow("built for a system folder, file there")
        << "file" << true << true << "xdg" << true << "programs";
}

void TestDataFileLocation::chosenFolder()
{
    QFETCH(QString, atPrograms);
    QFETCH(bool, writable);
    QFETCH(bool, systemBuild);
    QFETCH(QString, dataHome);
    QFETCH(bool, homeSet);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString programs = dir.filePath("programs");
    QVERIFY(QDir().mkpath(programs));
    const QString name = programs + "/Birthday.bdy";
    // Opening for writing creates an empty file: its presence decides, not its content.
    if (atPrograms == "file")
        QVERIFY(QFile(name).open(QIODevice::WriteOnly));
    if (atPrograms == "link")
        QVERIFY(QFile::link(dir.filePath("elsewhere/Birthday.bdy"), name));
    if (atPrograms == "folder")
        QVERIFY(QDir().mkpath(name));
    SystemFolderStandIn calls;
    if (!writable)
        calls.readOnly.insert(programs);
    calls.builtForSystemFolder = systemBuild;
    // An empty dataHome leaves the variable unset. An absolute one gets a trailing slash, which
    // must not show up doubled in the chosen folder.
    if (dataHome == "relative")
        calls.variables.insert("XDG_DATA_HOME", "xdg");
    else if (!dataHome.isEmpty())
        calls.variables.insert("XDG_DATA_HOME", dir.filePath(dataHome) + "/");
    if (homeSet)
        calls.variables.insert("HOME", dir.filePath("home"));

    // The programs' folder is passed with a trailing slash, yet the folder that comes back is
    // expected without one.
    const DataFileLocation location = LocateDataFile(programs + "/", calls);
    if (expected.isEmpty()) {
        QVERIFY(!location.ok());
        // The message has to name the programs' folder, so that the user can tell which place was
        // refused.
        QVERIFY2(location.problem.contains(programs), qPrintable(location.problem));
        return;
    }
    QVERIFY2(location.ok(), qPrintable(location.problem));
    QCOMPARE(location.folder, dir.filePath(expected));
    QCOMPARE(location.file(), dir.filePath(expected) + "/Birthday.bdy");
    QCOMPARE(location.perUser, expected != "programs");
    // Choosing makes nothing.
    QVERIFY(calls.made.isEmpty());
}

void TestDataFileLocation::userFolderMadeForTheUserOnly()
{
    QTemporaryDir dir;
    SystemFolderStandIn calls;
    // The temporary folder itself plays the programs' folder. The mark does not reach the folders
    // below it, so those under home can still be made.
    calls.readOnly.insert(dir.path());
    calls.variables.insert("HOME", dir.filePath("home"));
    QVERIFY(QDir().mkpath(dir.filePath("home")));

    const DataFileLocation location = PrepareDataFolder(dir.path(), calls);
    QVERIFY2(location.ok(), qPrintable(location.problem));
    const QString share = dir.filePath("home/.local/share");
    QCOMPARE(location.folder, share + "/korvane-birthdays");
    // Parents come before children. The home folder was made above by the test itself, so the list
    // starts at .local.
    QCOMPARE(calls.made, QStringList({dir.filePath("home/.local"), share, location.folder}));
    for (const QString& folder : calls.made) {
        QVERIFY(QFileInfo(folder).isDir());
        // Masks out the owner's bits and expects none of the rest, for the two parents as well as
        // for the data folder.
        QCOMPARE(QFileInfo(folder).permissions() &
                     (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                      QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
    }
    // The next start finds it and makes nothing.
    calls.made.clear();
    QCOMPARE(PrepareDataFolder(dir.path(), calls).folder, location.folder);
    QVERIFY(calls.made.isEmpty());
}

void TestDataFileLocation::userFolderThereIsLeftAsItIs()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("xdg/korvane-birthdays");
    QVERIFY(QDir().mkpath(folder));
    // Group and others may read and enter, unlike in a folder the program makes itself, so any
    // tightening of the rights would show.
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                    QFile::ExeOther;
    QVERIFY(QFile::setPermissions(folder, open));
    SystemFolderStandIn calls;
    calls.readOnly.insert(dir.filePath("programs"));
    calls.variables.insert("XDG_DATA_HOME", dir.filePath("xdg"));
    QVERIFY(QDir().mkpath(dir.filePath("programs")));

    const DataFileLocation location = PrepareDataFolder(dir.filePath("programs"), calls);
    QVERIFY2(location.ok(), qPrintable(location.problem));
    QCOMPARE(location.folder, folder);
    QVERIFY(calls.made.isEmpty());
    // Qt also reports the current user's rights in separate User bits, which were not part of the
    // value set above; they are removed before comparing.
    QCOMPARE(QFileInfo(folder).permissions() &
                 ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             open);
}

void TestDataFileLocation::userFolderThatCannotBeMade_data()
{
    QTest::addColumn<QString>("obstacle"); // "file" or "refused"
    QTest::addColumn<QString>("reason");
    // The %1 stands for the temporary folder and is filled in when the message is compared.
    QTest::newRow("a file in the way") << "file"
                                       << "%1/xdg is in the way, and it is no folder";
    QTest::newRow("the folder above cannot be written") << "refused"
                                                        << "the folder %1/xdg cannot be written";
}

void TestDataFileLocation::userFolderThatCannotBeMade()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    SystemFolderStandIn calls;
    // Rules out the programs' folder, so that the user's folder is needed and its failure is what
    // gets reported.
    calls.readOnly.insert(dir.path());
    calls.variables.insert("XDG_DATA_HOME", dir.filePath("xdg"));
    if (obstacle == "file") {
        // A plain file sits where the parent folder should be, so nothing can be made below it.
        QFile file(dir.filePath("xdg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a folder");
    } else {
        // Here the parent does exist but is marked read-only, so the missing step is the last
        // folder only.
        QVERIFY(QDir().mkpath(dir.filePath("xdg")));
        calls.readOnly.insert(dir.filePath("xdg"));
    }

    const DataFileLocation location = PrepareDataFolder(dir.path(), calls);
    QVERIFY(!location.ok());
    // The whole text is compared: first the folder that was wanted, then the reason, which names
    // the obstacle xdg and not the folder below it.
    QCOMPARE(location.problem, QString("the folder for the data file %1/xdg/korvane-birthdays "
                                       "cannot be made: ")
                                       .arg(dir.path()) +
                                   reason.arg(dir.path()));
    // A failed preparation must not leave the folder behind.
    QVERIFY(!QFileInfo::exists(dir.filePath("xdg/korvane-birthdays")));
}

QTEST_GUILESS_MAIN(TestDataFileLocation)
#include "tst_datafilelocation.moc"
