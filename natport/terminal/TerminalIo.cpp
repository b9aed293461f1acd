// The terminal of this program's run: the only system-specific part of
// natport's server commands.
#include "terminal/TerminalIo.h"

#include <algorithm>
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace natport {

#ifdef _WIN32

bool StandardErrorIsTerminal()
{
    return _isatty(_fileno(stderr)) != 0;
}

bool AskWithoutEcho(const QString& prompt, QString& answer)
{
    HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE out = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                             nullptr);
    if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE) {
        if (in != INVALID_HANDLE_VALUE)
            CloseHandle(in);
        if (out != INVALID_HANDLE_VALUE)
            CloseHandle(out);
        return false;
    }
    const std::wstring p = prompt.toStdWString();
    DWORD written = 0;
    WriteConsoleW(out, p.c_str(), DWORD(p.size()), &written, nullptr);
    DWORD mode = 0;
    GetConsoleMode(in, &mode);
    SetConsoleMode(in, mode & ~DWORD(ENABLE_ECHO_INPUT));
    std::wstring line;
    wchar_t c = 0;
    DWORD got = 0;
    bool ok = false;
    while (ReadConsoleW(in, &c, 1, &got, nullptr) && got == 1) {
        if (c == L'\r' || c == L'\n') {
            ok = true;
            break;
        }
        line.push_back(c);
    }
    SetConsoleMode(in, mode);
    WriteConsoleW(out, L"\r\n", 2, &written, nullptr);
    CloseHandle(in);
    CloseHandle(out);
    answer = QString::fromStdWString(line);
    return ok;
}

#else

bool StandardErrorIsTerminal()
{
    return isatty(fileno(stderr)) != 0;
}

bool AskWithoutEcho(const QString& prompt, QString& answer)
{
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    termios saved{};
    if (tcgetattr(fd, &saved) != 0) {
        close(fd);
        return false;
    }
    // Key by key, so that Ctrl+C and the quit key reach us as characters and
    // the terminal has its echo back before the program stops; erasing is
    // then ours to do.
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO | ISIG | ICANON);
    quiet.c_cc[VMIN] = 1;
    quiet.c_cc[VTIME] = 0;
    // Quiet before the prompt shows: what is typed once it is seen is the
    // answer (typed earlier, it is thrown away).
    const QByteArray p = prompt.toUtf8();
    if (tcsetattr(fd, TCSAFLUSH, &quiet) != 0) {
        close(fd);
        return false;
    }
    if (write(fd, p.constData(), size_t(p.size())) < 0) {
        tcsetattr(fd, TCSAFLUSH, &saved);
        close(fd);
        return false;
    }
    std::string line;
    bool ok = false;
    int stoppedBy = 0;
    char c = 0;
    for (;;) {
        const ssize_t n = read(fd, &c, 1);
        if (n != 1)
            break;
        if (c == '\n' || c == '\r') {
            ok = true;
            break;
        }
        const cc_t key = cc_t(c);
        if (key == saved.c_cc[VEOF] && line.empty())
            break;
        if (key == saved.c_cc[VERASE] || c == '\b') {
            // One character, however many bytes of UTF-8 it took.
            while (!line.empty() && (uchar(line.back()) & 0xC0) == 0x80)
                line.pop_back();
            if (!line.empty())
                line.pop_back();
            continue;
        }
        if (key == saved.c_cc[VKILL]) {
            std::fill(line.begin(), line.end(), '\0');
            line.clear();
            continue;
        }
        if (key == saved.c_cc[VINTR] || key == saved.c_cc[VQUIT]) {
            stoppedBy = key == saved.c_cc[VINTR] ? SIGINT : SIGQUIT;
            break;
        }
        if (key == saved.c_cc[VSUSP])
            continue;
        line.push_back(c);
    }
    tcsetattr(fd, TCSAFLUSH, &saved);
    if (write(fd, "\n", 1) < 0)
        ok = false;
    close(fd);
    if (stoppedBy != 0) {
        std::fill(line.begin(), line.end(), '\0');
        // Through the program's own handler where it has one, which removes
        // what the program was making first; one that ignores the stop gives
        // way to the default, which ends the program.
        struct sigaction now = {};
        if (sigaction(stoppedBy, nullptr, &now) != 0 || now.sa_handler == SIG_IGN)
            std::signal(stoppedBy, SIG_DFL);
        std::raise(stoppedBy);
        return false;
    }
    answer = QString::fromStdString(line);
    std::fill(line.begin(), line.end(), '\0');
    return ok;
}

#endif

} // namespace natport
