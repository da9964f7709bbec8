#pragma once
// The files a call reads, known by device and inode before the first Track
// file is written: no Track file may be any of them, under whatever name.
#include <string>
#include <sys/types.h>
#include <vector>

class TInputFiles {
public:
    // Remembers the file name names, when there is one.
    void Add(const std::string& name);
    void Add(const std::string& name, dev_t device, ino_t inode);
    void Add(const TInputFiles& other);
    // The name of the input that path is, or empty when it is none.
    std::string Match(const std::string& path) const;

private:
    struct TEntry {
        std::string Name;
        dev_t Device;
        ino_t Inode;
    };
    std::vector<TEntry> FEntries;
};
