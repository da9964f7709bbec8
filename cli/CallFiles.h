#pragma once
// The files a call reads, in order: each named file, and with --recursive
// every regular file below each named folder (sorted, links to folders not
// followed, the output folder left out), each file once.
#include "FolderWalk.h"

#include <cstdint>
#include <string>
#include <vector>

struct TCallFiles {
    std::vector<std::string> Paths;
    std::vector<int64_t> Sizes; // per path, 0 where it cannot be known
    int64_t TotalSize = 0;
    std::vector<TUnreadable> Unreadable; // below the folders
};

// outputFolder: left out of the walk; empty when nothing is written.
TCallFiles CallFiles(const std::vector<std::string>& names, bool recursive, const std::string& outputFolder);
