// peak_memory OUT PROGRAM [ARGUMENT...]: runs the program as a child of this
// small process and writes to OUT its exit status and its peak resident set
// in KiB, as the system counted it. A child forked straight from a large
// test process would count the test's pages it held before its exec.

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 125;
    const pid_t pid = fork();
    if (pid < 0)
        return 126;
    if (pid == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return 126;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    FILE* out = std::fopen(argv[1], "w");
    if (!out)
        return 126;
    std::fprintf(out, "%d %ld\n", code, usage.ru_maxrss);
    std::fclose(out);
    return code;
}
