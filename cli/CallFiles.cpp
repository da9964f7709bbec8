/*
 * Turns the names of a call into one flat list, where the path and the size at the same index
 * belong together. A folder under recursive is replaced by what its walk finds; each other name is
 * added as it stands. The device and inode pairs in skip carry from name to name, so a later walk
 * is told of the files named before it.
 */
#include "CallFiles.h"

#include <iterator>

#include <sys/stat.h>

TCallFiles CallFiles(const std::vector<std::string>& names, bool recursive, const std::string& outputFolder)
{
    TCallFiles files;
    std::set<TFileIdentity> skip;
    struct stat st;
    // A folder that does not exist yet fails the stat and adds nothing, as no walk could meet it.
    if (recursive && !outputFolder.empty() && ::stat(outputFolder.c_str(), &st) == 0) skip.insert({st.st_dev, st.st_ino});
    const auto add = [&](std::string path, int64_t size) {
        files.Paths.push_back(std::move(path));
        files.Sizes.push_back(size);
        files.TotalSize += size;
    };
    for (const std::string& name : names) {
        const bool known = ::stat(name.c_str(), &st) == 0;
        if (!recursive || !known || !S_ISDIR(st.st_mode)) {
            // Refused or read later, with the reason, as any named file.
            add(name, known && S_ISREG(st.st_mode) ? st.st_size : 0);
            if (known) skip.insert({st.st_dev, st.st_ino});
            continue;
        }
        TFolderWalk walk = WalkFolders({name}, skip);
        for (const int64_t size : walk.Sizes) files.TotalSize += size;
        // A call over one folder holds its walk's list as its own.
        if (files.Paths.empty()) {
            files.Paths = std::move(walk.Paths);
            files.Sizes = std::move(walk.Sizes);
        } else {
            files.Paths.insert(files.Paths.end(), std::make_move_iterator(walk.Paths.begin()),
                               std::make_move_iterator(walk.Paths.end()));
            files.Sizes.insert(files.Sizes.end(), walk.Sizes.begin(), walk.Sizes.end());
        }
        files.Unreadable.insert(files.Unreadable.end(), walk.Unreadable.begin(), walk.Unreadable.end());
    }
    return files;
}
