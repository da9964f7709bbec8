#pragma once
// Small file helpers of the engine's suites.
#include "TestSupport.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

inline Bytes Concat(const std::vector<Bytes>& parts)
{
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The names in a folder, sorted.
inline std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// count bytes of a file from offset on, fewer at its end.
inline Bytes FileSlice(const std::string& path, int64_t offset, int64_t count)
{
    Bytes data((size_t)count);
    const int fd = ::open(path.c_str(), O_RDONLY);
    const ssize_t n = ::pread(fd, data.data(), data.size(), offset);
    ::close(fd);
    data.resize(n < 0 ? 0 : (size_t)n);
    return data;
}

// The bytes written so far into a Track file that process pid is writing in
// folder, still unnamed (an O_TMPFILE file shows in /proc as "folder/#N
// (deleted)"), or -1 while it writes none.
inline int64_t UnnamedFileSize(int64_t pid, const std::string& folder)
{
    std::error_code ec;
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    for (auto it = std::filesystem::directory_iterator(fds, ec); !ec && it != std::filesystem::end(it); it.increment(ec)) {
        const std::string target = std::filesystem::read_symlink(it->path(), ec).string();
        if (!ec && target.rfind(folder + "/#", 0) == 0) {
            const auto size = std::filesystem::file_size(it->path(), ec);
            return ec ? 0 : (int64_t)size;
        }
    }
    return -1;
}
