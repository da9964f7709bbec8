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
    explicit TWalker(std::set<TFileIdentity>& seen) : FSeen(seen) {}

    // Lists what lies below the open folder fd, which it takes over. The
    // walk holds two descriptors at most, at any depth: a folder is closed
    // while a subfolder is walked, and opened again by its path after.
    void Folder(int fd, const std::string& path)
    {
        struct stat self;
        if (::fstat(fd, &self) != 0) {
            Unreadable(path, errno);
            ::close(fd);
            return;
        }
        std::vector<std::string> names = Names(fd, path);
        std::sort(names.begin(), names.end());
        const std::string prefix = path.empty() || path.back() == '/' ? path : path + "/";
        for (const std::string& name : names) {
            fd = Entry(fd, prefix + name, name.c_str(), path, IdOf(self));
            if (fd < 0) return;
        }
        ::close(fd);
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
    // The names in the open folder fd, which stays open.
    std::vector<std::string> Names(int fd, const std::string& path)
    {
        std::vector<std::string> names;
        const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        DIR* dir = copy < 0 ? nullptr : ::fdopendir(copy);
        if (!dir) {
            Unreadable(path, errno);
            if (copy >= 0) ::close(copy);
            return names;
        }
        errno = 0;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        if (errno) Unreadable(path, errno);
        ::closedir(dir);
        return names;
    }

    // The entry name of the open folder (folderPath, identity folderId);
    // returns the folder's descriptor for the next entry, or -1 when the
    // folder cannot be opened again after a subfolder (it is then named).
    int Entry(int folder, const std::string& path, const char* name, const std::string& folderPath,
              const TFileIdentity& folderId)
    {
        struct stat st;
        if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            Unreadable(path, errno);
            return folder;
        }
        if (S_ISDIR(st.st_mode)) {
            if (!FSeen.insert(IdOf(st)).second) return folder;
            const int fd = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) {
                Unreadable(path, errno);
                return folder;
            }
            ::close(folder);
            Folder(fd, path);
            return Reopen(folderPath, folderId);
        }
        // Behind a link only a regular file counts; a missing one is unreadable.
        if (S_ISLNK(st.st_mode) && ::fstatat(folder, name, &st, 0) != 0) Unreadable(path, errno);
        else if (S_ISREG(st.st_mode)) File(folder, path, name);
        return folder;
    }

    // The folder at path again, when it is still the one with identity id.
    int Reopen(const std::string& path, const TFileIdentity& id)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat st;
        if (fd >= 0 && ::fstat(fd, &st) == 0 && IdOf(st) == id) return fd;
        Unreadable(path, fd < 0 ? errno : ENOENT); // gone, or another folder in its place
        if (fd >= 0) ::close(fd);
        return -1;
    }

    // Opened once to know it can be read; its identity from the open file.
    void File(int folder, const std::string& path, const char* name)
    {
        const int fd = ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat st;
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            Unreadable(path, errno);
        } else if (S_ISREG(st.st_mode) && FSeen.insert(IdOf(st)).second) {
            Result.Paths.push_back(path);
            Result.Sizes.push_back((int64_t)st.st_size);
        }
        if (fd >= 0) ::close(fd);
    }

    void Unreadable(const std::string& path, int err) { Result.Unreadable.push_back({path, SystemErrorText(err)}); }

    std::set<TFileIdentity>& FSeen;
};
} // namespace

TFolderWalk WalkFolders(const std::vector<std::string>& folders, std::set<TFileIdentity>& seen)
{
    TWalker walker(seen);
    for (const std::string& folder : folders) walker.Named(folder);
    return std::move(walker.Result);
}
