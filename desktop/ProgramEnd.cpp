/*
 * Ends the process once: EndProgram runs the registered hooks, then the installed end or, without
 * one, the real end.
 */
#include "ProgramEnd.h"

#include "MessageBox.h"

#include <QList>

#include <cstdio>
#include <cstdlib>

namespace desktop {
namespace {

class ProcessEnd final : public ProgramEnd
{
public:
    void end(int exitCode) override
    {
        // _Exit need not flush stdio buffers, so pending output is written here first.
        std::fflush(nullptr);
        // _Exit: no destructors, no atexit handlers, no event loop; the system
        // closes whatever is still open.
        std::_Exit(exitCode);
    }
};

ProgramEnd* g_end = nullptr;
bool g_ended = false;

// A function-local static exists from its first use, so an EndHook with static storage in another
// source file can register during start-up.
QList<EndHook*>& hooks()
{
    static QList<EndHook*> list;
    return list;
}

} // namespace

EndHook::EndHook(std::function<void()> hook) : m_hook(std::move(hook))
{
    hooks().append(this);
}

EndHook::~EndHook()
{
    hooks().removeOne(this);
}

void EndProgram(int exitCode)
{
    if (g_ended)
        return;
    // Set before the hooks run, so a hook that calls EndProgram itself returns at once instead of
    // running them all again.
    g_ended = true;
    const QList<EndHook*> current = hooks();
    for (EndHook* hook : current)
        hook->m_hook();
    static ProcessEnd process;
    (g_end ? g_end : &process)->end(exitCode);
}

bool ProgramHasEnded()
{
    return g_ended;
}

void installProgramEnd(ProgramEnd* end)
{
    g_end = end;
    g_ended = false;
}

void UnexpectedFailure(int code, const QString& description)
{
    MessageBox(QStringLiteral("Unexpected error %1: %2.\r\n\r\nThe program will now end.")
                   .arg(code)
                   .arg(description),
               BoxCode::OKWithStop);
    EndProgram(1);
}

} // namespace desktop
