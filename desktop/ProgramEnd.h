#pragma once

#include <QString>

#include <functional>

namespace desktop {

// Ending the program is immediate: the hooks close the open files, then the
// process is gone, so no further handler of any window runs.
//
// Tests install a recording end instead. It cannot stop the code that called
// EndProgram, so every caller returns right after the call, and handlers that
// may run later check ProgramHasEnded().
class ProgramEnd
{
public:
    virtual ~ProgramEnd() = default;
    virtual void end(int exitCode) = 0;
};

void EndProgram(int exitCode = 0);
bool ProgramHasEnded();
// nullptr puts the real end back. Installing also clears the ended flag.
void installProgramEnd(ProgramEnd* end);

// Registered for as long as the object lives; run by EndProgram in the order
// of registration.
class EndHook
{
public:
    explicit EndHook(std::function<void()> hook);
    ~EndHook();
    EndHook(const EndHook&) = delete;
    EndHook& operator=(const EndHook&) = delete;

private:
    std::function<void()> m_hook;
    friend void EndProgram(int);
};

// A failure that nothing else handles: a box naming its code and a short
// description under the program's title, then the end.
void UnexpectedFailure(int code, const QString& description);

} // namespace desktop
