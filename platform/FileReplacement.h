#pragma once
// A new version of a file. Where it can, the new version is written beside
// the file, unnamed, and put under the file's name only once it is complete
// and on disk, so a crash leaves no half-written copy behind: the file
// is either as it was or wholly the new version, with the old one's
// permissions, owner and group. Where the owner or group cannot be kept, or
// other hard links share the file, the new version is written into the file
// itself, after all the room it needs has been taken, so that every link
// sees it. A link keeps pointing to the file it names, which is the one
// replaced or made. A file that may not be written is not replaced either.
#include <cstdint>
#include <functional>
#include <string>

struct stat;

class TFileReplacement {
public:
    // Prepares the new version, of size bytes, for the target. Raises
    // EInOutError, or ENotRegularFile when a folder or device stands there.
    TFileReplacement(const std::string& target, int64_t size);
    // Removes a new version written beside the target unless it was committed.
    ~TFileReplacement();
    TFileReplacement(const TFileReplacement&) = delete;
    TFileReplacement& operator=(const TFileReplacement&) = delete;

    // Where the new version is written.
    int Handle() const { return FFd; }
    // Whether that is the target itself, over its old bytes.
    bool Overwrites() const { return !FBeside; }
    // Makes the new version size bytes long, puts it on disk and in the
    // target's place; raises EInOutError.
    void Commit();

private:
    // Makes the new version in the target's folder, unnamed where the file
    // system allows, else under a hidden name.
    void CreateBeside();
    // The first hidden name that make (returning 0 or an errno, EEXIST for
    // a name taken) takes.
    std::string TakeHiddenName(const std::function<int(const std::string&)>& make) const;
    // Keeps the target's owner, group and permissions on the new version;
    // false when the owner or group cannot be kept.
    bool TakeOver(const struct stat& target);
    void OpenTarget(int64_t oldSize, int64_t size);
    void Discard();

    std::string FTarget;
    std::string FNewName; // of the new version beside the target, while it has one
    bool FBeside = false; // the new version is a file of its own, not the target
    int64_t FSize;
    int FFd = -1;
};
