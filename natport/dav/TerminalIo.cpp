// The terminal of this program's run: the only system-specific part of
// natport's server commands.
#include "TerminalIo.h"

#include <algorithm>
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace natport {

#ifdef _WIN32

// _isatty() answers for character devices in general, so a redirection to a file or a pipe gives
// false.
bool StandardErrorIsTerminal()
{
    return _isatty(_fileno(stderr)) != 0;
}

// Opens the console by name, so the question works while the standard streams are redirected.
// False without a console, with answer untouched, or when input ends before Enter, with answer
// holding what came until then.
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
    // Just the echo bit is cleared; the saved mode is put back after the loop, whichever way the
    // loop ends.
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
    // Enter was not echoed either, so the cursor still stands behind the prompt.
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
    // O_NOCTTY keeps the opening from giving the process a controlling terminal, and O_CLOEXEC
    // keeps the descriptor out of programs it starts.
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    termios saved{};
    if (tcgetattr(fd, &saved) != 0) {
        close(fd);
        return false;
    }
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    // Line mode leaves correcting with backspace to the terminal; read() gets bytes once the line
    // is complete.
    quiet.c_lflag |= ICANON;
    const QByteArray p = prompt.toUtf8();
    // TCSAFLUSH drops input not yet read, so keys typed before the echo went off do not become
    // part of the answer.
    if (write(fd, p.constData(), size_t(p.size())) < 0 || tcsetattr(fd, TCSAFLUSH, &quiet) != 0) {
        close(fd);
        return false;
    }
    std::string line;
    bool ok = false;
    char c = 0;
    for (;;) {
        const ssize_t n = read(fd, &c, 1);
        // 0 is the end of input and -1 an error; both leave ok false.
        if (n != 1)
            break;
        if (c == '\n') {
            ok = true;
            break;
        }
        line.push_back(c);
    }
    tcsetattr(fd, TCSAFLUSH, &saved);
    if (write(fd, "\n", 1) < 0)
        ok = false;
    close(fd);
    answer = QString::fromStdString(line);
    std::fill(line.begin(), line.end(), '\0');
    return ok;
}

#endif

} // namespace natport
