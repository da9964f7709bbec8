#include "DetachedStart.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
bool IsExecutable(const std::string& file)
{
    return ::access(file.c_str(), X_OK) == 0;
}

// The executable file a program's name stands for, "" when there is none.
std::string Executable(const std::string& program)
{
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    for (std::string folders = path ? path : "/usr/bin:/bin"; !folders.empty();) {
        const size_t colon = folders.find(':');
        const std::string folder = folders.substr(0, colon);
        folders = colon == std::string::npos ? "" : folders.substr(colon + 1);
        const std::string file = (folder.empty() ? "." : folder) + "/" + program;
        if (IsExecutable(file)) return file;
    }
    return {};
}
} // namespace

std::string FindProgram(const std::string& name, const std::string& folder)
{
    const std::string beside = folder + "/" + name;
    return IsExecutable(beside) ? beside : Executable(name);
}

int StartDetached(const std::string& program, const std::vector<std::string>& arguments)
{
    // Everything the children use is made before the fork: after it, in a
    // process with threads, only async-signal-safe calls are allowed.
    const std::string file = Executable(program);
    if (file.empty()) return ENOENT;
    std::vector<std::string> words = arguments;
    words.insert(words.begin(), program);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // The exec closes the pipe; a failure writes its errno into it first.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return errno;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) ::execv(file.c_str(), argv.data());
        if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
        const int error = errno;
        (void)!::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    const int forkError = errno;
    ::close(report[1]);
    int error = child < 0 ? forkError : 0;
    if (child > 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        ssize_t n;
        while ((n = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
        }
        if (n != sizeof error) error = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : EAGAIN;
    }
    ::close(report[0]);
    return error;
}
