// The one-step replacement of a data file against another program that puts
// its own file at the name as late as it can: right before the new file is
// put in place, after every check the replacement makes beforehand.

#include "DataFolder.h"
#include "FileReplacement.h"
#include "ForwardingFileCalls.h"

#include <QFile>
#include <QtTest>

#include <cstdio>
#include <functional>

namespace {

// The system's file calls, stopping right before the rename that puts the
// new file in place (whichever call makes it) to let the other program act.
// Without `swaps`, the system is one that can neither swap two names nor
// keep a taken one.
class PausingFileCalls final : public ForwardingFileCalls
{
public:
    std::function<void()> atRename;
    bool swaps = true;
    bool swapsBack = true;

    FileErrorCode replace(const QString& from, const QString& to) override
    {
        pause();
        return ForwardingFileCalls::replace(from, to);
    }
    FileErrorCode exchange(const QString& first, const QString& second) override
    {
        if (!swaps)
            return FileError::NotSupported;
        if (m_swapped && !swapsBack)
            return FileError::PermissionDenied;
        pause();
        const FileErrorCode e = ForwardingFileCalls::exchange(first, second);
        m_swapped = e == FileError::None;
        return e;
    }
    FileErrorCode placeNew(const QString& from, const QString& to) override
    {
        if (!swaps)
            return FileError::NotSupported;
        pause();
        return ForwardingFileCalls::placeNew(from, to);
    }
    // Where the system cannot swap, the last look at the name comes right
    // before the rename: the other program acts before it.
    FileErrorCode identify(const QString& name, FileId& id) override
    {
        if (!swaps)
            pause();
        return ForwardingFileCalls::identify(name, id);
    }

private:
    void pause()
    {
        if (!m_paused && atRename)
            atRename();
        m_paused = true;
    }
    bool m_paused = false;
    bool m_swapped = false;
};

enum class Other { Nothing, RenamesOver, Removes, Makes };

const QByteArray OldContent("the entries that were read");
const QByteArray NewContent("the entries written anew");
const QByteArray OtherContent("another program's entries");

} // namespace

Q_DECLARE_METATYPE(Other)

class TestFileReplacement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lateFileIsNeverLost_data();
    void lateFileIsNeverLost();
    void lateFileThatCannotGoBackIsKept();
};

void TestFileReplacement::lateFileIsNeverLost_data()
{
    QTest::addColumn<bool>("swaps");
    QTest::addColumn<bool>("existed");
    QTest::addColumn<Other>("other");
    for (const bool swaps : {true, false}) {
        const char* system = swaps ? "" : " (no swap)";
        QTest::addRow("nothing comes%s", system) << swaps << true << Other::Nothing;
        QTest::addRow("nothing comes, new file%s", system) << swaps << false << Other::Nothing;
        QTest::addRow("a file renamed over it%s", system) << swaps << true << Other::RenamesOver;
        QTest::addRow("the data file removed%s", system) << swaps << true << Other::Removes;
        QTest::addRow("a file made where there was none%s", system)
            << swaps << false << Other::Makes;
    }
}

void TestFileReplacement::lateFileIsNeverLost()
{
    QFETCH(bool, swaps);
    QFETCH(bool, existed);
    QFETCH(Other, other);
    DataFolder folder;
    if (existed)
        folder.write("Birthday.bdy", OldContent);
    folder.write("restored.bdy", OtherContent);
    const QString data = folder.file("Birthday.bdy");

    PausingFileCalls calls;
    calls.swaps = swaps;
    calls.atRename = [&]() {
        if (other == Other::Removes)
            QFile::remove(data);
        else if (other != Other::Nothing)
            std::rename(qPrintable(folder.file("restored.bdy")), qPrintable(data));
    };
    FileCalls::FileId readFrom;
    QCOMPARE(SystemFileCalls().identify(data, readFrom), FileError::None);
    QCOMPARE(readFrom.exists, existed);

    FileReplacement replacement(calls, data);
    replacement.expect(readFrom);
    QVERIFY(replacement.begin());
    QVERIFY(replacement.write(NewContent));
    const bool done = replacement.commit();

    QVERIFY(!folder.exists("~~Tmp~~.Tmp"));
    if (other == Other::Nothing) {
        QVERIFY(done);
        QCOMPARE(folder.read("Birthday.bdy"), NewContent);
        return;
    }
    QVERIFY(!done);
    QCOMPARE(int(replacement.failure().step), int(ReplacementFailure::Step::Replaced));
    QCOMPARE(replacement.failure().reason(),
             QStringLiteral("another program replaced or removed it after it was read"));
    if (other == Other::Removes)
        QVERIFY(!folder.exists("Birthday.bdy"));
    else
        QCOMPARE(folder.read("Birthday.bdy"), OtherContent);
}

// The other program's file swapped out cannot go back to its name: it is
// kept where it is, never removed with the temporary file, and named.
void TestFileReplacement::lateFileThatCannotGoBackIsKept()
{
    DataFolder folder;
    folder.write("Birthday.bdy", OldContent);
    folder.write("restored.bdy", OtherContent);
    const QString data = folder.file("Birthday.bdy");
    PausingFileCalls calls;
    calls.swapsBack = false;
    calls.atRename = [&]() {
        std::rename(qPrintable(folder.file("restored.bdy")), qPrintable(data));
    };
    FileCalls::FileId readFrom;
    QCOMPARE(SystemFileCalls().identify(data, readFrom), FileError::None);
    FileReplacement replacement(calls, data);
    replacement.expect(readFrom);
    QVERIFY(replacement.begin());
    QVERIFY(replacement.write(NewContent));
    QVERIFY(!replacement.commit());
    QCOMPARE(int(replacement.failure().step), int(ReplacementFailure::Step::Replaced));
    QCOMPARE(replacement.failure().reason(),
             QStringLiteral("another program replaced it after it was read, and its file could "
                            "not be put back: it is kept as ~~Tmp~~.Tmp (permission denied, "
                            "error 70)"));
    QCOMPARE(folder.read("~~Tmp~~.Tmp"), OtherContent);
}

QTEST_GUILESS_MAIN(TestFileReplacement)
#include "tst_filereplacement.moc"
