#pragma once
// A shell command line run from a suite, for FFmpeg's tools and the like.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <sys/wait.h>

struct TShellResult {
    int Code;
    std::string Out;
};

// Runs a shell command line; its stdout, and its exit status.
inline TShellResult Shell(const std::string& command)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot start: " + command);
    std::string out;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}
