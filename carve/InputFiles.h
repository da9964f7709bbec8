#pragma once
// The files a call reads, known by device and inode before the first Track
// file is written: no Track file may be any of them, under whatever name.
// Held once for the whole call, looked up by identity: a call over tens of
// thousands of files costs the same per file as a call over one.
#include <cstddef>
#include <string>
#include <sys/types.h>
#include <unordered_map>

class TInputFiles {
public:
    // Remembers the file name names, when there is one.
    void Add(const std::string& name);
    // The file is known by name, also when it was known by another before.
    void Add(const std::string& name, dev_t device, ino_t inode);
    // The name of the input that path is, or empty when it is none.
    std::string Match(const std::string& path) const;

private:
    struct TIdentity {
        dev_t Device;
        ino_t Inode;
        bool operator==(const TIdentity& other) const { return Device == other.Device && Inode == other.Inode; }
    };
    struct THash {
        size_t operator()(const TIdentity& id) const { return std::hash<ino_t>()(id.Inode) ^ (size_t)id.Device * 31; }
    };
    std::unordered_map<TIdentity, std::string, THash> FNames;
};
