#include "FolderWalk.h"

#include "CarveError.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
TFileIdentity IdOf(const struct stat& st)
{
    return {st.st_dev, st.st_ino};
}

class TWalker {
public:
    explicit TWalker(std::set<TFileIdentity> skip) : FSeen(std::move(skip)) {}

    // Lists what lies below the open folder fd, which it takes over.
    void Folder(int fd, const std::string& path)
    {
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            Unreadable(path, errno);
            ::close(fd);
            return;
        }
        std::vector<std::string> names;
        errno = 0;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        if (errno) Unreadable(path, errno);
        std::sort(names.begin(), names.end());
        const std::string prefix = path.empty() || path.back() == '/' ? path : path + "/";
        for (const std::string& name : names) Entry(::dirfd(dir), prefix + name, name.c_str());
        ::closedir(dir);
    }

    // A folder the call names: it may be a link.
    void Named(const std::string& path)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat st;
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            Unreadable(path, errno);
            if (fd >= 0) ::close(fd);
        } else if (!FSeen.insert(IdOf(st)).second) {
            ::close(fd);
        } else {
            Folder(fd, path);
        }
    }

    TFolderWalk Result;

private:
    void Entry(int folder, const std::string& path, const char* name)
    {
        struct stat st;
        if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return Unreadable(path, errno);
        if (S_ISDIR(st.st_mode)) {
            if (!FSeen.insert(IdOf(st)).second) return;
            const int fd = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            return fd < 0 ? Unreadable(path, errno) : Folder(fd, path);
        }
        // Behind a link only a regular file counts; a missing one is unreadable.
        if (S_ISLNK(st.st_mode) && ::fstatat(folder, name, &st, 0) != 0) return Unreadable(path, errno);
        if (S_ISREG(st.st_mode)) File(folder, path, name);
    }

    // Opened once to know it can be read; its identity from the open file.
    void File(int folder, const std::string& path, const char* name)
    {
        const int fd = ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat st;
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            Unreadable(path, errno);
        } else if (S_ISREG(st.st_mode) && FSeen.insert(IdOf(st)).second) {
            Result.Files.push_back({path, IdOf(st), (int64_t)st.st_size});
        }
        if (fd >= 0) ::close(fd);
    }

    void Unreadable(const std::string& path, int err) { Result.Unreadable.push_back({path, SystemErrorText(err)}); }

    std::set<TFileIdentity> FSeen;
};
} // namespace

TFolderWalk WalkFolders(const std::vector<std::string>& folders, std::set<TFileIdentity> skip)
{
    TWalker walker(std::move(skip));
    for (const std::string& folder : folders) walker.Named(folder);
    return std::move(walker.Result);
}
