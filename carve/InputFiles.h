#pragma once
// The files a call reads, known by device and inode before the first Track
// file is written: no Track file may be any of them, under whatever name.
// The call's list of names is shared, not copied, and looked up by
// identity: a call over tens of thousands of files costs the same per file,
// and holds each name once, as a call over one.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

class TInputFiles {
public:
    using TNames = std::vector<std::string>;
    // The files of names that exist now.
    explicit TInputFiles(std::shared_ptr<const TNames> names = nullptr);
    // One more file, known by name, also when it was known by another before.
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
        size_t operator()(const TIdentity& id) const noexcept
        {
            return std::hash<uint64_t>()((uint64_t)id.Inode * 0x9E3779B97F4A7C15ull ^ (uint64_t)id.Device);
        }
    };
    std::shared_ptr<const TNames> FNames;
    std::unordered_map<TIdentity, uint32_t, THash> FListed; // index in FNames
    std::unordered_map<TIdentity, std::string, THash> FAdded;
};
