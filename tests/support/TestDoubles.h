#pragma once

#include "FixedClock.h"
#include "ForwardingFileCalls.h"
#include "MessageBoxService.h"
#include "ProgramEnd.h"
#include "ProgramStart.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

// A message box that records what it was asked and answers from a script.
// Without a scripted answer it answers as Enter would: the default button.
class ScriptedMessageBoxes final : public MessageBoxService
{
public:
    struct Box
    {
        QString text;
        int code;
        QString title;
    };

    int show(const QString& text, int code, const QString& title) override;

    void answer(int answer) { m_answers.append(answer); }
    // Runs while the box is "on the screen", before it answers.
    std::function<void(const Box&)> onShow;

    QList<Box> boxes;
    QStringList texts() const;

private:
    QList<int> m_answers;
};

// Records the end instead of ending the test process, and hides every window
// as the real end makes them vanish.
class RecordingProgramEnd final : public desktop::ProgramEnd
{
public:
    void end(int exitCode) override;
    bool ended = false;
    int exitCode = -1;
};

class RecordingLauncher final : public desktop::ProgramLauncher
{
public:
    bool start(const QString& path, const QString& folder) override;
    bool succeed = true;
    QStringList started; // paths
    QStringList folders;
};

// The system's file calls, with any of them made to fail on purpose.
class FaultyFileCalls final : public ForwardingFileCalls
{
public:
    enum class Op {
        Open,
        Size,
        ReadAt,
        WriteAt,
        Sync,
        Close,
        IsOrdinaryFile,
        Remove,
        Replace,
        Resize,
        Hold,
        Inspect,
        ResolveLink,
        CreateNew,
        SameFile,
        SyncFolder,
        Identify,
        IdentifyOpen,
        RenewHold,
        Exchange,
        PlaceNew
    };

    // The next `times` calls of `op` fail with `code` (times < 0: every call).
    // A fault of Replace fails Exchange and PlaceNew as well: each is a
    // rename that puts a new file in place. Counts and beforeCall keep them
    // apart.
    void fail(Op op, FileErrorCode code, int times = 1);
    // Fails only calls whose name argument ends with `nameSuffix`.
    void failFor(Op op, const QString& nameSuffix, FileErrorCode code, int times = 1);
    // Lets `nth` - 1 calls of `op` through, then fails the nth one.
    void failAt(Op op, int nth, FileErrorCode code);
    void clear() { m_faults.clear(); }
    int calls(Op op) const;
    // Runs before every call, told its kind: a test may change the files there.
    std::function<void(Op)> beforeCall;

    FileErrorCode open(const QString& name, Access access, Handle& handle) override;
    FileErrorCode size(Handle handle, qint64& size) override;
    FileErrorCode readAt(Handle handle, qint64 offset, char* data, qint64 length,
                         qint64& got) override;
    FileErrorCode writeAt(Handle handle, qint64 offset, const char* data, qint64 length) override;
    FileErrorCode resize(Handle handle, qint64 size) override;
    FileErrorCode sync(Handle handle) override;
    FileErrorCode close(Handle handle) override;
    FileErrorCode isOrdinaryFile(const QString& name, bool& exists) override;
    FileErrorCode remove(const QString& name) override;
    FileErrorCode replace(const QString& from, const QString& to) override;
    FileErrorCode exchange(const QString& first, const QString& second) override;
    FileErrorCode placeNew(const QString& from, const QString& to) override;
    FileErrorCode hold(const QString& name, Handle& holdHandle) override;
    FileErrorCode inspect(const QString& name, Entry& entry) override;
    FileErrorCode resolveLink(const QString& name, QString& target) override;
    FileErrorCode createNew(const QString& name, const QString& model, Handle& handle) override;
    FileErrorCode sameFile(const QString& first, const QString& second, bool& same) override;
    FileErrorCode syncFolder(const QString& name) override;
    FileErrorCode identify(const QString& name, FileId& id) override;
    FileErrorCode identifyOpen(Handle handle, FileId& id) override;
    FileErrorCode renewHold(Handle holdHandle) override;

private:
    struct Fault
    {
        Op op;
        QString nameSuffix;
        FileErrorCode code;
        int times;
        int skip = 0; // calls still let through first
    };
    FileErrorCode check(Op op, const QString& name = {});
    QList<Fault> m_faults;
    std::map<Op, int> m_calls;
};

// Installs the doubles for the lifetime of the object (one per test), and
// puts the real services back afterwards.
struct TestDoubles
{
    TestDoubles();
    ~TestDoubles();
    TestDoubles(const TestDoubles&) = delete;
    TestDoubles& operator=(const TestDoubles&) = delete;

    ScriptedMessageBoxes boxes;
    FixedClock clock;
    RecordingProgramEnd end;
    RecordingLauncher launcher;
};
