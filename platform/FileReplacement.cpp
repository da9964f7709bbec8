#include "FileReplacement.h"

#include "Exceptions.h"
#include "Files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
[[noreturn]] void Fail(int err) { throw SaveErrorFromErrno(err); }

// The file a name stands for, so that the file a link names is replaced and
// not the link, also when that file is not there yet.
std::string FollowLinks(std::string name)
{
    char target[PATH_MAX];
    for (int hops = 0; hops < 40; ++hops) { // as many as the system follows
        const ssize_t n = ::readlink(name.c_str(), target, sizeof target);
        if (n <= 0 || n == (ssize_t)sizeof target) break;
        const std::string to(target, (size_t)n);
        name = to[0] == '/' ? to : ExtractFilePath(name) + to;
    }
    return name;
}

// The target itself need not exist, so a name not found is its folder.
[[noreturn]] void FailFolderMissing(int err)
{
    EInOutError e = SaveErrorFromErrno(err);
    e.Message = "Ordner nicht gefunden";
    throw e;
}
} // namespace

TFileReplacement::TFileReplacement(const std::string& target, int64_t size)
    : FTarget(FollowLinks(target)), FSize(size)
{
    struct stat st;
    const bool exists = ::stat(FTarget.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) throw ENotRegularFile(FileTypeName(st.st_mode));
    // Renaming needs only the folder's permission; a file its user may not
    // write stays as it is, as it would for writing in place.
    if (exists && ::faccessat(AT_FDCWD, FTarget.c_str(), W_OK, AT_EACCESS) != 0) Fail(errno);
    if (exists && st.st_nlink > 1) {
        OpenTarget(st.st_size, size);
        return;
    }
    CreateBeside();
    if (exists && !TakeOver(st)) {
        Discard();
        OpenTarget(st.st_size, size);
    }
}

void TFileReplacement::CreateBeside()
{
    FBeside = true;
    // Unnamed until it is complete, so that a crash leaves nothing behind;
    // it is linked through /proc, where there is one.
    const std::string folder = ExtractFilePath(FTarget);
    if (::access("/proc/self/fd", F_OK) == 0) {
        FFd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (FFd >= 0) return;
        if (errno == ENOENT || errno == ENOTDIR) FailFolderMissing(errno);
        if (errno != EOPNOTSUPP && errno != EISDIR) Fail(errno);
    }
    FNewName = TakeHiddenName([this](const std::string& name) {
        // Made exclusively, never through a link; new files get the usual permissions.
        FFd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        return FFd >= 0 ? 0 : errno;
    });
}

std::string TFileReplacement::TakeHiddenName(const std::function<int(const std::string&)>& make) const
{
    const std::string folder = ExtractFilePath(FTarget);
    // A short part of the target's name says whose new version this is and
    // leaves room for the suffix below a name as long as the file system allows.
    const std::string base = folder + "." + FTarget.substr(folder.size(), 64);
    std::random_device random;
    for (;;) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x", (unsigned)random());
        const std::string name = base + suffix;
        const int err = make(name);
        if (err == 0) return name;
        if (err == ENOENT || err == ENOTDIR) FailFolderMissing(err);
        if (err != EEXIST) Fail(err);
    }
}

bool TFileReplacement::TakeOver(const struct stat& target)
{
    // Owner and group first: giving a file away clears the set-id bits,
    // which the permissions then put back.
    if (::fchown(FFd, target.st_uid, target.st_gid) != 0) {
        if (errno == EPERM || errno == EINVAL) return false;
        const int err = errno;
        Discard();
        Fail(err);
    }
    if (::fchmod(FFd, target.st_mode & 07777) != 0) {
        const int err = errno;
        Discard();
        Fail(err);
    }
    return true;
}

void TFileReplacement::OpenTarget(int64_t oldSize, int64_t size)
{
    FFd = ::open(FTarget.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (FFd < 0) Fail(errno);
    // All the room first: a full disk leaves the file as it was.
    try {
        ReserveFileSpace(FFd, 0, size);
    } catch (...) {
        (void)::ftruncate(FFd, oldSize);
        Discard();
        throw;
    }
}

TFileReplacement::~TFileReplacement()
{
    Discard();
}

void TFileReplacement::Discard()
{
    if (FFd >= 0) ::close(FFd);
    FFd = -1;
    if (!FNewName.empty()) ::unlink(FNewName.c_str());
    FNewName.clear();
    FBeside = false;
}

void TFileReplacement::Commit()
{
    // Written into the target, the new version may be shorter than the old one.
    if (::ftruncate(FFd, FSize) != 0 || ::fsync(FFd) != 0) Fail(errno);
    if (FBeside && FNewName.empty()) {
        // Complete and on disk: named for the moment of the rename only.
        const std::string self = "/proc/self/fd/" + std::to_string(FFd);
        FNewName = TakeHiddenName([&](const std::string& name) {
            return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
        });
    }
    const int fd = FFd;
    FFd = -1;
    if (::close(fd) != 0) Fail(errno);
    if (!FBeside) return; // written into the target itself
    if (::rename(FNewName.c_str(), FTarget.c_str()) != 0) Fail(errno);
    FNewName.clear();
    FBeside = false;
    // The rename itself is made durable through the folder; a file system
    // that cannot sync folders has still replaced the file.
    const std::string folder = ExtractFilePath(FTarget);
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}
