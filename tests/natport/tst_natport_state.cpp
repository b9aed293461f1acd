// What natport keeps of a collection between runs, on a real server
// (Radicale): what stands at the state's name or its folder and is not
// natport's (a link, a device, another user's file) is left as it is, also
// when natport runs as a second account; without a usable state nothing is
// deleted and no person is doubled.

#include "DavTestServer.h"
#include "NatportRun.h"
#include "ProgramRunner.h"
#include "SavedVariables.h"
#include "console/ExitStatus.h"
#include "dav/DavSession.h"
#include "dav/PublishStateFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace natport;

namespace {

// Serves as user and as group number. The runs in this process treat it as the other user who owns
// things; the setpriv test turns this round, runs natport as this account and lets root (0) be the
// other user.
constexpr uid_t kSecondAccount = 65534;

// The order matters to the tests: they drop the fourth entry with mid(0, 3) or rename it through
// index 3. Bob is born on 29 February and Cara has the year 0, so both forms go through publishing
// too.
QList<BirthdayRecord> Fixture()
{
    return {Entry("Ann", "Lee", 20, 12, 1970, "555-1234"), Entry("Bob", "Marsh", 29, 2, 1992),
            Entry("Cara", "Noon", 1, 1, 0), Entry("Dee", "Dunn", 15, 6, 1985)};
}

// The bodies of natport's resources in a collection.
QStringList NatportBodies(const QUrl& collection)
{
    const QByteArray query = R"(<?xml version="1.0" encoding="utf-8"?>
<propfind xmlns="DAV:"><prop><getetag/></prop></propfind>)";
    // Depth 1 asks for the collection and its direct members, which is where the published
    // resources stand.
    const HttpAnswer listing = HttpCall("PROPFIND", collection, query,
                                        {{"Depth", "1"}, {"Content-Type", "application/xml"}});
    QStringList bodies;
    // Allows for whatever namespace prefix the server puts before "href". The greedy part runs to
    // the last slash, so only the final path segment is captured, and only if it begins with
    // "korvane-"; the collection's own address has no such segment.
    static const QRegularExpression href("<[^>]*href>[^<]*/(korvane-[^</]+)</");
    auto it = href.globalMatch(QString::fromUtf8(listing.body));
    while (it.hasNext()) {
        // The name is resolved against the collection's address, which must therefore end in a
        // slash. One body is appended for each name listed, whatever the GET answered, so the size
        // of the list counts resources and its text shows their content.
        bodies.append(QString::fromUtf8(
            HttpCall("GET", collection.resolved(QUrl(it.next().captured(1)))).body));
    }
    return bodies;
}

// The one state file under `cache`, or an empty name.
QString StateFileIn(const QString& cache)
{
    const QDir folder(cache + "/korvane-birthdays");
    // QDir::System also lists entries that are not regular files, such as a pipe or a device.
    const QStringList names = folder.entryList({"collection-*.state"}, QDir::Files | QDir::System);
    // No state and several states both give the empty name. A second state file beside the first
    // thus fails the caller's check instead of one of them being picked by chance.
    return names.size() == 1 ? folder.filePath(names.first()) : QString();
}

// A file that cannot be opened reads like an empty one, so comparing the result with a kept text
// says something only while that text is not empty.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// lstat() looks at the path itself, so a link gives its own owner and not its target's. On failure
// the result is uid_t(-1), which equals neither of the two accounts the tests compare with.
uid_t OwnerOf(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : uid_t(-1);
}

// Gives `path` and what lies below it to `owner`, with the group of the same number, and stops at
// the first failure. lchown() changes a link itself, not the file it points to.
bool ChownAll(const QString& path, uid_t owner)
{
    if (::lchown(QFile::encodeName(path).constData(), owner, owner) != 0)
        return false;
    // isDir() follows links, hence the second test: a link to a folder is changed but not entered,
    // so the walk stays inside the tree it was given.
    if (!QFileInfo(path).isDir() || QFileInfo(path).isSymLink())
        return true;
    // Hidden and System bring in dot files and special files as well. Without NoDotAndDotDot the
    // recursion would go through "." and ".." and never end.
    for (const QString& name : QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                    QDir::NoDotAndDotDot)) {
        if (!ChownAll(path + '/' + name, owner))
            return false;
    }
    return true;
}

// The row's message for the state at `state`.
QString Told(QString told, const QString& state)
{
    // The table rows hold %1 for the state and %2 for its folder; a row uses the one it needs.
    // absolutePath() does not resolve links, so a folder that has become a link is still named by
    // its old path.
    return told.replace("%1", state).replace("%2", QFileInfo(state).absolutePath());
}

// What is put where the state was, and how to tell afterwards that it was
// left as it was.
enum class Planted { LinkToCopy, Pipe, Device, OthersFile, FolderLink, OthersFolder };

// Puts `what` at the state `state` (kept, with the text `text`), owned by
// `other` where another user's thing is asked for. False, with `error`, when
// it cannot be made here.
bool Plant(Planted what, const QString& state, const QByteArray& text, uid_t other, QString& error)
{
    // The POSIX calls below take the name as bytes in the file system's encoding.
    const QByteArray name = QFile::encodeName(state);
    const QString folder = QFileInfo(state).absolutePath();
    switch (what) {
    case Planted::LinkToCopy:
        // The copy lies beside the state's folder and has the same text as the state. A natport
        // that followed the link would find a perfectly usable state, so only looking at the link
        // itself can lead to the expected message.
        return QFile::remove(state) && Write(folder + "/../target", text) &&
               QFile::link(folder + "/../target", state);
    // Opening a pipe for reading normally waits for a writer, and here none comes: a natport that
    // simply opened the state would hang instead of failing.
    case Planted::Pipe: return QFile::remove(state) && ::mkfifo(name.constData(), 0600) == 0;
    case Planted::Device:
        if (!QFile::remove(state))
            return false;
        // Even root may be refused a device node, for instance in a container. Filling `error`
        // tells the caller to skip the row; a false result with `error` empty counts as a failed
        // test.
        if (::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
            error = "no device node can be made here";
            return false;
        }
        return true;
    // Only owner and group change. Text and mode stay, so the state would still be good to use if
    // its owner were not looked at.
    case Planted::OthersFile: return ::chown(name.constData(), other, other) == 0;
    case Planted::FolderLink:
        // The folder moves with the state inside and a link takes its old name. The path of the
        // state therefore still leads to the same file, and only the folder on the way is
        // different.
        return QDir().rename(folder, folder + "-real") && QFile::link(folder + "-real", folder);
    // The folder alone changes hands; the state file in it keeps its owner.
    case Planted::OthersFolder:
        return ::chown(QFile::encodeName(folder).constData(), other, other) == 0;
    }
    return false;
}

// Whether what Plant() put there is as it was.
bool LeftAsItWas(Planted what, const QString& state, const QByteArray& text, uid_t other)
{
    const QString folder = QFileInfo(state).absolutePath();
    const QFileInfo info(state);
    struct stat st;
    // Taken from the name itself, so a link or a pipe is described as such and nothing is opened.
    const bool there = ::lstat(QFile::encodeName(state).constData(), &st) == 0;
    switch (what) {
    // Two ways to go wrong are covered: replacing the link would lose the link, and writing
    // through it would change the target's text.
    case Planted::LinkToCopy: return info.isSymLink() && Read(folder + "/../target") == text;
    case Planted::Pipe: return there && S_ISFIFO(st.st_mode);
    // The device numbers are compared too, so another character device under the same name would
    // not pass for the planted one.
    case Planted::Device: return there && S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3);
    case Planted::OthersFile: return OwnerOf(state) == other && Read(state) == text;
    case Planted::FolderLink:
        // The state is read through the real folder, not through the link, and the link must still
        // stand. A new folder made in the link's place fails the first half.
        return QFileInfo(folder).isSymLink() && Read(folder + "-real/" + info.fileName()) == text;
    case Planted::OthersFolder: return OwnerOf(folder) == other && Read(state) == text;
    }
    return false;
}

} // namespace

// The server is started once and shared by the tests, while each data row gets its own cache
// folder from init() and its own collection. No row can therefore find cards or states left by
// another.
class TestNatportState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void whatIsNotOursIsLeftAlone_data();
    void whatIsNotOursIsLeftAlone();
    void whatIsNotOursIsLeftAloneBySecondAccount_data();
    void whatIsNotOursIsLeftAloneBySecondAccount();
    void stateLargerThanTheBoundIsNoState();
    void correctedNameWithoutStateKeepsOneCard_data();
    void correctedNameWithoutStateKeepsOneCard();
    void unsurePairingMakesNothing_data();
    void unsurePairingMakesNothing();

private:
    // How the runs of natport here reach the servers.
    DavSeams m_seams;
    // Fills the rows for both tests about things that are not natport's. It is no slot, so Qt Test
    // does not run it as a test of its own.
    void plantedTable();
    // The counter goes up before it is used, so the first name ends in 1. Calendars take their
    // numbers from the same counter, and it is not reset between rows, so no name comes twice on
    // the shared server.
    QUrl addressBook() { return m_server.makeAddressBook(QString("b%1").arg(++m_collections)); }

    DavTestServer m_server{DavServerKind::Radicale};
    std::unique_ptr<QTemporaryDir> m_cache;
    int m_collections = 0;
    // Built with the test object, thus before init() first changes the variable; cleanup() puts
    // the variable back after each row.
    const SavedVariables m_environment{"XDG_CACHE_HOME"};
};

void TestNatportState::initTestCase()
{
    // A skip in initTestCase() skips the whole test program, so the other tests need no check for
    // Radicale.
    if (!DavTestServer::available(DavServerKind::Radicale))
        QSKIP("Radicale is not installed (scripts/setup.sh installs it)");
    QString error;
    QVERIFY2(m_server.start(error), qPrintable(error));
    // Gives the password to the runs made inside this process. The test with setpriv starts a
    // separate program, which this hook cannot reach, and passes NATPORT_PASSWORD instead.
    m_seams.credentialSources = []() {
        CredentialSources s;
        s.environmentSet = true;
        s.environmentPassword = "secret";
        return s;
    };
}

void TestNatportState::init()
{
    // Assigning the new folder deletes the one of the row before, so each row begins without any
    // state.
    m_cache = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CACHE_HOME", m_cache->path().toUtf8());
}

void TestNatportState::cleanup()
{
    // Qt Test calls cleanup() after a failed or skipped row as well, so the changed variable does
    // not outlive the row.
    m_environment.restore();
}

void TestNatportState::plantedTable()
{
    QTest::addColumn<Planted>("planted");
    QTest::addColumn<QString>("told"); // %1: the state, %2: its folder
    QTest::newRow("link") << Planted::LinkToCopy << "%1 is a symbolic link";
    QTest::newRow("pipe") << Planted::Pipe << "%1 is no ordinary file";
    QTest::newRow("device") << Planted::Device << "%1 is no ordinary file";
    QTest::newRow("another user's file") << Planted::OthersFile << "%1 belongs to another user";
    QTest::newRow("folder a link") << Planted::FolderLink << "the folder %2 is a symbolic link";
    QTest::newRow("another user's folder")
        << Planted::OthersFolder << "the folder %2 belongs to another user";
}

void TestNatportState::whatIsNotOursIsLeftAlone_data()
{
    plantedTable();
}

// Published from four entries; then one is deleted here and the state is
// not natport's: nothing is deleted on the server, nothing written there.
void TestNatportState::whatIsNotOursIsLeftAlone()
{
    QFETCH(Planted, planted);
    QFETCH(QString, told);
    const bool root = ::geteuid() == 0;
    // The rows with a link, a pipe or a linked folder need no special rights and still run for an
    // ordinary user.
    if (!root && (planted == Planted::Device || planted == Planted::OthersFile ||
                  planted == Planted::OthersFolder))
        QSKIP("only root can give a file to another user or make a device");
    const QUrl url = addressBook();
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", Fixture());
    // The first run puts four cards on the server and writes the state that Plant() then replaces
    // or gives away.
    QCOMPARE(RunNatportOn({"publish", url.toString(), "--user", "alice"}, m_seams).status,
             int(Success));
    const QString state = StateFileIn(m_cache->path());
    QVERIFY(!state.isEmpty());
    const QByteArray text = Read(state);
    QString error;
    if (!Plant(planted, state, text, kSecondAccount, error)) {
        if (!error.isEmpty())
            QSKIP(qPrintable(error));
        QFAIL("cannot put the test's thing in place");
    }

    // Dee is gone from the file but her card is still on the server. This is the situation in
    // which a deletion could follow, so the count of 4 below, against 3 entries here, is what the
    // test is about.
    folder.writeRecords("Birthday.bdy", Fixture().mid(0, 3));
    // Both commands run against the same planted thing. The second one also shows that the first
    // neither removed it nor put a new state in its place.
    for (const QString& command : {QString("publish"), QString("sync")}) {
        const RunResult r = RunNatportOn({command, url.toString(), "--user", "alice"}, m_seams);
        QVERIFY2(r.status == Success, qPrintable(r.messages().join('\n')));
        const QString expected = Told(told, state) +
                                 "; natport leaves it as it is and goes on without what it knew "
                                 "of the collection (nothing is deleted on the server)";
        // contains() on the list asks for a whole message equal to `expected`, whereas on the last
        // message, below, it looks for a part of the text.
        QVERIFY2(r.messages().contains(expected), qPrintable(r.messages().join('\n')));
        QVERIFY2(r.messages().last().contains("0 deleted"), qPrintable(r.messages().last()));
        QCOMPARE(NatportBodies(url).size(), 4);
        QVERIFY(LeftAsItWas(planted, state, text, kSecondAccount));
    }
    // sync also brings changes from the server to the file; Dee's card, still there, must not
    // return as an entry.
    QCOMPARE(folder.readRecords("Birthday.bdy"), Fixture().mid(0, 3));
}

void TestNatportState::whatIsNotOursIsLeftAloneBySecondAccount_data()
{
    plantedTable();
}

// The same with natport run as another account, for which root's things
// are another user's.
void TestNatportState::whatIsNotOursIsLeftAloneBySecondAccount()
{
    QFETCH(Planted, planted);
    QFETCH(QString, told);
    if (::geteuid() != 0)
        QSKIP("only root can run natport as a second account");
    if (QStandardPaths::findExecutable("setpriv").isEmpty())
        QSKIP("setpriv is not installed");
    const QUrl url = addressBook();
    // The second account needs a home it can enter, and a temporary folder belongs to root alone
    // until ChownAll() hands it over.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(QDir(home.path()).mkdir("data"));
    const QString data = home.filePath("data/Birthday.bdy");
    {
        DataFolder folder;
        folder.writeRecords("Birthday.bdy", Fixture());
        QVERIFY(QFile::copy(folder.file("Birthday.bdy"), data));
    }
    // Comes after the copy, so that the data file changes hands together with the folders. The
    // cache folder is not there yet; natport makes it itself under the home it now owns.
    QVERIFY(ChownAll(home.path(), kSecondAccount));
    // Runs the real program in its own process, so the change of account does not touch the test,
    // which goes on as root. Clearing the supplementary groups keeps root's groups from giving the
    // run extra access.
    auto run = [&]() {
        const ProgramResult natport =
            ProgramRunner("setpriv",
                          {"--reuid", QString::number(kSecondAccount), "--regid",
                           QString::number(kSecondAccount), "--clear-groups", NATPORT_PROGRAM,
                           "publish", url.toString(), "--user", "alice", "--file", data})
                .home(home.path())
                .set("XDG_CACHE_HOME", home.filePath("cache"))
                .set("NATPORT_PASSWORD", "secret")
                .nullInput()
                .run();
        // Only the status and the error text are carried over, which is enough for messages() and
        // the checks below.
        RunResult r;
        r.status = natport.status;
        r.err = natport.err;
        return r;
    };
    RunResult r = run();
    QVERIFY2(r.status == Success, r.err.constData());
    const QString state = StateFileIn(home.filePath("cache"));
    QVERIFY(!state.isEmpty());
    // Shows that the run really took place as the second account; otherwise root's things planted
    // below would not be another user's.
    QCOMPARE(OwnerOf(state), kSecondAccount);
    // In Qt's permission bits 0x0070 stands for the group and 0x0007 for others. The mask 0x0077
    // therefore demands that nobody but the owner has any right to the state's folder.
    QCOMPARE(QFileInfo(QFileInfo(state).absolutePath()).permissions() & 0x0077, 0);
    const QByteArray text = Read(state);
    QString error;
    // Here the other user is root, hence owner 0.
    if (!Plant(planted, state, text, 0, error)) {
        if (!error.isEmpty())
            QSKIP(qPrintable(error));
        QFAIL("cannot put the test's thing in place");
    }
    // What root makes in the second account's folder stays root's.
    if (planted == Planted::LinkToCopy)
        QVERIFY(::lchown(QFile::encodeName(state).constData(), 0, 0) == 0);

    DataFolder rewrite;
    rewrite.writeRecords("Birthday.bdy", Fixture().mid(0, 3));
    // QFile::copy() does not overwrite, so the old data file has to go first. The copy is made by
    // root and is handed to the second account on the next line.
    QVERIFY(QFile::remove(data) && QFile::copy(rewrite.file("Birthday.bdy"), data));
    QVERIFY(::chown(QFile::encodeName(data).constData(), kSecondAccount, kSecondAccount) == 0);
    r = run();
    QVERIFY2(r.status == Success, r.err.constData());
    QVERIFY2(r.messages().contains(
                 Told(told, state) +
                 "; natport leaves it as it is and goes on without what it knew of the "
                 "collection (nothing is deleted on the server)"),
             r.err.constData());
    // The file now holds three entries, yet Dee's card stays on the server.
    QCOMPARE(NatportBodies(url).size(), 4);
    QVERIFY(LeftAsItWas(planted, state, text, 0));
}

// A state beyond the bound is not read: the run goes on without one and
// then keeps a new, small one.
void TestNatportState::stateLargerThanTheBoundIsNoState()
{
    const QUrl url = addressBook();
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", Fixture());
    QCOMPARE(RunNatportOn({"publish", url.toString(), "--user", "alice"}, m_seams).status,
             int(Success));
    const QString state = StateFileIn(m_cache->path());
    QVERIFY(!state.isEmpty());
    const QByteArray text = Read(state);
    {
        // ReadWrite does not truncate, so the file keeps its good text at the start and is only
        // made longer. At one byte over the bound, the size alone is the reason to refuse it.
        QFile file(state);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(kStateBound + 1));
    }
    const RunResult r = RunNatportOn({"publish", url.toString(), "--user", "alice"}, m_seams);
    QVERIFY2(r.status == Success, qPrintable(r.messages().join('\n')));
    QVERIFY2(r.messages().contains(state + " is larger than 64 MiB; natport goes on without what "
                                           "it knew of the collection"),
             qPrintable(r.messages().join('\n')));
    // The entries are unchanged, so the cards found on the server have to be matched with them
    // even without a state; made anew, they would show as created.
    QVERIFY2(r.messages().last().contains("0 created, 0 updated, 0 deleted"),
             qPrintable(r.messages().last()));
    // The oversized file has been replaced: the state of four entries stays under 65,536 bytes,
    // and the next line shows it can be read as a state again.
    QVERIFY(QFileInfo(state).size() < 64 * 1024);
    QVERIFY(ReadPublishState(Read(state)).known);
    // Exactly at the bound it is still read (and, being no state text, is none).
    QVERIFY(Write(state, QByteArray(kStateBound, 'x')));
    QVERIFY(!ReadStateFile(state).tooLarge);
    // The full length must arrive; a text cut off below the bound would fail here.
    QCOMPARE(ReadStateFile(state).text.size(), kStateBound);
    QVERIFY(text.size() > 0);
}

// The ways a state is lost: no file, a file whose text no longer parses, a file without text, and
// a plain file where the folder should be. In the last case no new state can be kept either.
enum class Lost { Removed, Damaged, Empty, CacheFolderTaken };

void TestNatportState::correctedNameWithoutStateKeepsOneCard_data()
{
    QTest::addColumn<Lost>("lost");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("calendar");
    for (const QString& command : {QString("publish"), QString("sync")}) {
        QTest::newRow(qPrintable("removed, " + command)) << Lost::Removed << command << false;
        QTest::newRow(qPrintable("damaged, " + command)) << Lost::Damaged << command << false;
        QTest::newRow(qPrintable("empty, " + command)) << Lost::Empty << command << false;
    }
    QTest::newRow("cache folder a file, publish") << Lost::CacheFolderTaken << "publish" << false;
    QTest::newRow("removed, publish, calendar") << Lost::Removed << "publish" << true;
    QTest::newRow("damaged, sync, calendar") << Lost::Damaged << "sync" << true;
}

// "Dee" corrected to "Dora" while what natport knew is lost: the card (or
// event) from before is taken for the entry and updated, never a second one
// made.
void TestNatportState::correctedNameWithoutStateKeepsOneCard()
{
    QFETCH(Lost, lost);
    QFETCH(QString, command);
    QFETCH(bool, calendar);
    const QUrl url =
        calendar ? m_server.makeCalendar(QString("c%1").arg(++m_collections)) : addressBook();
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", Fixture());
    QCOMPARE(RunNatportOn({"publish", url.toString(), "--user", "alice"}, m_seams).status,
             int(Success));
    const QString state = StateFileIn(m_cache->path());
    QVERIFY(!state.isEmpty());
    // Only the first name of entry 4 changes. Last name and birthday (Dunn, 15 June 1985) stay,
    // and they are what still ties the entry to its old card.
    QList<BirthdayRecord> corrected = Fixture();
    corrected[3].FirstName = "Dora";
    folder.writeRecords("Birthday.bdy", corrected);
    switch (lost) {
    case Lost::Removed: QVERIFY(QFile::remove(state)); break;
    case Lost::Damaged: {
        QByteArray text = Read(state);
        // Puts a second tab after "own", so the file is still text much like a state but the
        // fields behind the tab have moved by one.
        QVERIFY(Write(state, text.replace("own\t", "own\t\t")));
        break;
    }
    case Lost::Empty: QVERIFY(Write(state, {})); break;
    case Lost::CacheFolderTaken:
        // The folder has to be removed with its content before a file can take its name.
        QVERIFY(QDir(QFileInfo(state).absolutePath()).removeRecursively());
        QVERIFY(Write(QFileInfo(state).absolutePath(), "not a folder"));
        break;
    }
    const RunResult r = RunNatportOn({command, url.toString(), "--user", "alice"}, m_seams);
    QVERIFY2(r.status == Success, qPrintable(r.messages().join('\n')));
    // The two commands word their last message differently, so each is checked with its own form:
    // one update and nothing created.
    QVERIFY2(r.messages().last().contains(command == "sync" ? "sent 0 created, 1 updated"
                                                            : ": 0 created, 1 updated"),
             qPrintable(r.messages().last()));
    QVERIFY2(!r.messages().last().contains("named like natport's"),
             qPrintable(r.messages().last()));
    const QStringList bodies = NatportBodies(url);
    QCOMPARE(bodies.size(), 4);
    QCOMPARE(bodies.filter(calendar ? "SUMMARY:Birthday: Dora Dunn" : "FN:Dora Dunn").size(), 1);
    // The old name may not survive anywhere in a body, not only in the field checked above.
    QCOMPARE(bodies.filter("Dee").size(), 0);
    // sync must not carry the old "Dee" from the server back into the file.
    QCOMPARE(folder.readRecords("Birthday.bdy"), corrected);
    // With a file in place of the folder no state could be written, so the check of a second run
    // does not apply.
    if (lost == Lost::CacheFolderTaken)
        return;
    // The state is back: nothing more to do.
    const RunResult again = RunNatportOn({command, url.toString(), "--user", "alice"}, m_seams);
    QVERIFY2(again.status == Success, qPrintable(again.messages().join('\n')));
    QVERIFY2(again.messages().last().contains("0 updated, 0 deleted"),
             qPrintable(again.messages().last()));
    QCOMPARE(NatportBodies(url).size(), 4);
}

void TestNatportState::unsurePairingMakesNothing_data()
{
    QTest::addColumn<QList<BirthdayRecord>>("entries"); // after the state is lost
    QTest::addColumn<QStringList>("named");
    // First name and day both change (15 to 16 June), so only last name, month and year still
    // agree with the old card. That is too little to update it and too much to make a new one.
    QList<BirthdayRecord> twoGroups = Fixture();
    twoGroups[3].FirstName = "Dora";
    twoGroups[3].Day = 16;
    QTest::newRow("name and day changed") << twoGroups << QStringList{"(entry 4 (Dora Dunn))"};
    // Dora and Dea Dunn both have the birthday of the lost Dee Dunn. Her one card fits either, so
    // neither may take it and both are named.
    QList<BirthdayRecord> twoFit = Fixture();
    twoFit[3].FirstName = "Dora";
    twoFit.append(Entry("Dea", "Dunn", 15, 6, 1985));
    QTest::newRow("two entries fit one card")
        << twoFit << QStringList{"(entry 4 (Dora Dunn))", "(entry 5 (Dea Dunn))"};
}

// Without a state, an entry that may be one of natport's cards but is not
// surely it gets no card of its own, and is named.
void TestNatportState::unsurePairingMakesNothing()
{
    QFETCH(QList<BirthdayRecord>, entries);
    QFETCH(QStringList, named);
    const QUrl url = addressBook();
    DataFolder folder;
    folder.writeRecords("Birthday.bdy", Fixture());
    QCOMPARE(RunNatportOn({"publish", url.toString(), "--user", "alice"}, m_seams).status,
             int(Success));
    folder.writeRecords("Birthday.bdy", entries);
    // If no single state was found the name is empty, remove() fails and the test stops here.
    QVERIFY(QFile::remove(StateFileIn(m_cache->path())));
    const RunResult r = RunNatportOn({"publish", url.toString(), "--user", "alice"}, m_seams);
    // The run gets to its end but leaves entries undone, which the exit status must show.
    QVERIFY2(r.status == ChangesLeft, qPrintable(r.messages().join('\n')));
    const QStringList told = r.messages().filter(" may be the person of korvane-");
    // The equal count and the single hit for each expected entry together mean that exactly these
    // entries are named and no others.
    QCOMPARE(told.size(), named.size());
    for (const QString& entry : named)
        QCOMPARE(told.filter(entry).size(), 1);
    QVERIFY2(r.messages().last().contains(": 0 created, 0 updated"),
             qPrintable(r.messages().last()));
    const QStringList bodies = NatportBodies(url);
    QCOMPARE(bodies.size(), 4);
    // Dee's card is neither updated nor deleted, although no entry was paired with it.
    QCOMPARE(bodies.filter("FN:Dee Dunn").size(), 1);
}

QTEST_GUILESS_MAIN(TestNatportState)
#include "tst_natport_state.moc"
