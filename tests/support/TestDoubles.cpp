/*
 * Stands in for the services a program asks for, so that a test can watch and steer it. Message
 * boxes, the program's end and launches are noted in public fields and answered at once. Each file
 * call goes through check(), which counts it and looks for a planned fault; when none fits, the
 * call goes on to ForwardingFileCalls. TestDoubles hooks the boxes, the clock, the end and the
 * launcher into the program while it lives; a FaultyFileCalls is handed over by the test itself.
 */
#include "TestDoubles.h"

#include "MessageBox.h"

#include <QApplication>
#include <QWidget>

int ScriptedMessageBoxes::show(const QString& text, int code, const QString& title)
{
    // The box is noted before onShow runs and the script is looked at after it, so a handler finds
    // this box last in `boxes` and may still call answer() for it.
    const Box box{text, code, title};
    boxes.append(box);
    if (onShow)
        onShow(box);
    // Scripted answers go out first in, first out, and are not compared with the buttons that
    // `code` offers.
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    // 256 makes the second button the default, and the low three bits choose the set of buttons.
    // Code 260 is 256 + 4, so the set is 4 and the answer No; plain 4 answers Yes.
    const bool second = (code & 256) != 0;
    switch (code & 7) {
    case 1: return second ? BoxAnswer::Cancel : BoxAnswer::OK;
    case 2: return second ? BoxAnswer::Retry : BoxAnswer::Abort;
    case 3: return second ? BoxAnswer::No : BoxAnswer::Yes;
    case 4: return second ? BoxAnswer::No : BoxAnswer::Yes;
    case 5: return second ? BoxAnswer::Cancel : BoxAnswer::Retry;
    default: return BoxAnswer::OK;
    }
}

QStringList ScriptedMessageBoxes::texts() const
{
    QStringList list;
    for (const Box& b : boxes)
        list.append(b.text);
    return list;
}

void RecordingProgramEnd::end(int code)
{
    // Unlike a real end this returns, so the caller's next statements still run. A second call
    // overwrites the exit code of the first.
    ended = true;
    exitCode = code;
    // Without an application object there are no windows to hide, and a test may run without one.
    if (qApp) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget* w : windows)
            w->hide();
    }
}

bool RecordingLauncher::start(const QString& path, const QString& folder)
{
    // Both lists grow with each call, also when `succeed` is false, so the same index in each
    // belongs to the same launch.
    started.append(path);
    folders.append(folder);
    return succeed;
}

void FaultyFileCalls::fail(Op op, FileErrorCode code, int times)
{
    // An empty suffix fits any name. Faults pile up in the order they were planned, and check()
    // takes the first that fits.
    m_faults.append({op, {}, code, times});
}

void FaultyFileCalls::failFor(Op op, const QString& nameSuffix, FileErrorCode code, int times)
{
    m_faults.append({op, nameSuffix, code, times});
}

void FaultyFileCalls::failAt(Op op, int nth, FileErrorCode code)
{
    // The nth call is counted from now on, not from the start of the test: with nth = 3 the fault
    // skips two fitting calls, fails the third and is then gone.
    m_faults.append({op, {}, code, 1, nth - 1});
}

int FaultyFileCalls::calls(Op op) const
{
    // Failed calls are counted too, and clear() leaves the counts as they are.
    const auto it = m_calls.find(op);
    return it == m_calls.end() ? 0 : it->second;
}

FileErrorCode FaultyFileCalls::check(Op op, const QString& name)
{
    // This comes before the count and the search, so a handler can plan a fault for this very
    // call, while calls() does not include it yet.
    if (beforeCall)
        beforeCall(op);
    ++m_calls[op];
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        Fault& f = m_faults[i];
        // It works one way: a fault of Exchange leaves Replace alone. Its skips are shared as
        // well, so after failAt(Replace, 2) an Exchange may use up the first and the next Replace
        // fails.
        const bool rename = f.op == Op::Replace && (op == Op::Exchange || op == Op::PlaceNew);
        // Calls made on a handle pass no name, so a fault with a suffix passes them by.
        if ((f.op != op && !rename) || (!f.nameSuffix.isEmpty() && !name.endsWith(f.nameSuffix)))
            continue;
        // A skipped fault does not end the search: a later one in the list may still fail this
        // call.
        if (f.skip > 0) {
            --f.skip;
            continue;
        }
        // Copied first, because removeAt() destroys what `f` refers to. A `times` of 2 drops to 1
        // and stays; 1 drops to 0 and is removed; a negative one is not counted down and lasts
        // until clear().
        const FileErrorCode code = f.code;
        if (f.times > 0 && --f.times == 0)
            m_faults.removeAt(i);
        return code;
    }
    return FileError::None;
}

FileErrorCode FaultyFileCalls::open(const QString& name, Access access, Handle& handle)
{
    if (const FileErrorCode e = check(Op::Open, name))
        return e;
    return ForwardingFileCalls::open(name, access, handle);
}

FileErrorCode FaultyFileCalls::size(Handle handle, qint64& size)
{
    if (const FileErrorCode e = check(Op::Size))
        return e;
    return ForwardingFileCalls::size(handle, size);
}

FileErrorCode FaultyFileCalls::readAt(Handle handle, qint64 offset, char* data, qint64 length,
                                      qint64& got)
{
    if (const FileErrorCode e = check(Op::ReadAt))
        return e;
    return ForwardingFileCalls::readAt(handle, offset, data, length, got);
}

FileErrorCode FaultyFileCalls::writeAt(Handle handle, qint64 offset, const char* data,
                                       qint64 length)
{
    if (const FileErrorCode e = check(Op::WriteAt))
        return e;
    return ForwardingFileCalls::writeAt(handle, offset, data, length);
}

FileErrorCode FaultyFileCalls::resize(Handle handle, qint64 size)
{
    if (const FileErrorCode e = check(Op::Resize))
        return e;
    return ForwardingFileCalls::resize(handle, size);
}

FileErrorCode FaultyFileCalls::sync(Handle handle)
{
    if (const FileErrorCode e = check(Op::Sync))
        return e;
    return ForwardingFileCalls::sync(handle);
}

FileErrorCode FaultyFileCalls::close(Handle handle)
{
    // The handle is released even when the close is made to fail.
    const FileErrorCode e = check(Op::Close);
    const FileErrorCode real = ForwardingFileCalls::close(handle);
    // The planned failure wins over whatever the real close reported.
    return e ? e : real;
}

FileErrorCode FaultyFileCalls::isOrdinaryFile(const QString& name, bool& exists)
{
    if (const FileErrorCode e = check(Op::IsOrdinaryFile, name))
        return e;
    return ForwardingFileCalls::isOrdinaryFile(name, exists);
}

FileErrorCode FaultyFileCalls::remove(const QString& name)
{
    if (const FileErrorCode e = check(Op::Remove, name))
        return e;
    return ForwardingFileCalls::remove(name);
}

FileErrorCode FaultyFileCalls::replace(const QString& from, const QString& to)
{
    // The name compared with a suffix is the one being replaced, not the source; exchange() and
    // placeNew() also pass their second name.
    if (const FileErrorCode e = check(Op::Replace, to))
        return e;
    return ForwardingFileCalls::replace(from, to);
}

FileErrorCode FaultyFileCalls::exchange(const QString& first, const QString& second)
{
    if (const FileErrorCode e = check(Op::Exchange, second))
        return e;
    return ForwardingFileCalls::exchange(first, second);
}

FileErrorCode FaultyFileCalls::placeNew(const QString& from, const QString& to)
{
    if (const FileErrorCode e = check(Op::PlaceNew, to))
        return e;
    return ForwardingFileCalls::placeNew(from, to);
}

FileErrorCode FaultyFileCalls::hold(const QString& name, Handle& holdHandle)
{
    if (const FileErrorCode e = check(Op::Hold, name))
        return e;
    return ForwardingFileCalls::hold(name, holdHandle);
}

FileErrorCode FaultyFileCalls::inspect(const QString& name, Entry& entry)
{
    if (const FileErrorCode e = check(Op::Inspect, name))
        return e;
    return ForwardingFileCalls::inspect(name, entry);
}

FileErrorCode FaultyFileCalls::resolveLink(const QString& name, QString& target)
{
    if (const FileErrorCode e = check(Op::ResolveLink, name))
        return e;
    return ForwardingFileCalls::resolveLink(name, target);
}

FileErrorCode FaultyFileCalls::createNew(const QString& name, const QString& model, Handle& handle)
{
    // A planned failure returns before the system is asked, so no file appears. The suffix is
    // compared with the new name, not with the model.
    if (const FileErrorCode e = check(Op::CreateNew, name))
        return e;
    return ForwardingFileCalls::createNew(name, model, handle);
}

FileErrorCode FaultyFileCalls::sameFile(const QString& first, const QString& second, bool& same)
{
    if (const FileErrorCode e = check(Op::SameFile, first))
        return e;
    return ForwardingFileCalls::sameFile(first, second, same);
}

FileErrorCode FaultyFileCalls::syncFolder(const QString& name)
{
    if (const FileErrorCode e = check(Op::SyncFolder, name))
        return e;
    return ForwardingFileCalls::syncFolder(name);
}

FileErrorCode FaultyFileCalls::identify(const QString& name, FileId& id)
{
    if (const FileErrorCode e = check(Op::Identify, name))
        return e;
    return ForwardingFileCalls::identify(name, id);
}

FileErrorCode FaultyFileCalls::identifyOpen(Handle handle, FileId& id)
{
    if (const FileErrorCode e = check(Op::IdentifyOpen))
        return e;
    return ForwardingFileCalls::identifyOpen(handle, id);
}

FileErrorCode FaultyFileCalls::renewHold(Handle holdHandle)
{
    if (const FileErrorCode e = check(Op::RenewHold))
        return e;
    return ForwardingFileCalls::renewHold(holdHandle);
}

TestDoubles::TestDoubles()
{
    // The program keeps pointers to these members, so the object has to outlive the code it tests.
    desktop::installMessageBoxes(&boxes);
    InstallProgramClock(&clock);
    desktop::installProgramEnd(&end);
    desktop::installProgramLauncher(&launcher);
}

TestDoubles::~TestDoubles()
{
    // The members are still alive in the destructor's body, so the hooks are cleared before what
    // they point to goes away.
    desktop::installMessageBoxes(nullptr);
    InstallProgramClock(nullptr);
    desktop::installProgramEnd(nullptr);
    desktop::installProgramLauncher(nullptr);
}
