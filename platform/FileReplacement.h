#pragma once
// A new version of a file, written beside it and renamed over it only once
// it is complete and on disk: the file is either as it was or wholly the new
// version. A file replaced keeps its permissions; a link keeps pointing to
// the file it names, which is the one replaced or made. A file that may not be
// written is not replaced either.
#include <string>

class TFileReplacement {
public:
    // Creates the new, empty version in the target's folder. Raises
    // EInOutError, or ENotRegularFile when a folder or device stands there.
    explicit TFileReplacement(const std::string& target);
    // Removes the new version unless it was committed.
    ~TFileReplacement();
    TFileReplacement(const TFileReplacement&) = delete;
    TFileReplacement& operator=(const TFileReplacement&) = delete;

    // Where the new version is written.
    int Handle() const { return FFd; }
    // Puts the new version on disk and in the target's place; raises EInOutError.
    void Commit();

private:
    void Discard();

    std::string FTarget, FNewName;
    int FFd = -1;
};
