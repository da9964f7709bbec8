#include "CallFiles.h"

#include <sys/stat.h>

TCallFiles CallFiles(const std::vector<std::string>& names, bool recursive, const std::string& outputFolder)
{
    TCallFiles files;
    std::set<TFileIdentity> skip;
    struct stat st;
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
        files.Paths.reserve(files.Paths.size() + walk.Files.size());
        files.Sizes.reserve(files.Sizes.size() + walk.Files.size());
        for (TWalkedFile& f : walk.Files) add(std::move(f.Path), f.Size);
        files.Unreadable.insert(files.Unreadable.end(), walk.Unreadable.begin(), walk.Unreadable.end());
    }
    return files;
}
