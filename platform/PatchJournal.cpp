#include "PatchJournal.h"

#include "Exceptions.h"
#include "Files.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The journal: magic, the file's size, the run count, each run as position,
// length, old bytes, new bytes; then a checksum of all before it, which
// tells a journal written whole from one cut off.
constexpr char Magic[8] = {'R', 'T', 'P', 'A', 'T', 'C', 'H', '1'};

[[noreturn]] void Fail(int err) { throw EInOutError(InOutCodeFromErrno(err)); }

// Closes the descriptor on every path.
struct TFd {
    int Fd;
    explicit TFd(int fd) : Fd(fd)
    {
        if (Fd < 0) Fail(errno);
    }
    ~TFd() { ::close(Fd); }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
};

uint64_t Fnv(uint64_t h, const void* data, size_t n)
{
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}
constexpr uint64_t FnvStart = 14695981039346656037ull;

// Counts in done the bytes written, also when it raises part way.
void WriteAt(int fd, const void* data, size_t n, int64_t pos, size_t& done)
{
    const auto* p = static_cast<const uint8_t*>(data);
    for (done = 0; done < n;) {
        const ssize_t k = ::pwrite(fd, p + done, n - done, pos + (int64_t)done);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) Fail(k < 0 ? errno : ENOSPC);
        done += (size_t)k;
    }
}

void WriteAt(int fd, const void* data, size_t n, int64_t pos)
{
    size_t done = 0;
    WriteAt(fd, data, n, pos, done);
}

void Sync(int fd)
{
    if (::fsync(fd) != 0) Fail(errno);
}

// Makes a name made or removed in the file's folder last through a crash.
void SyncFolder(const std::string& file)
{
    const std::string folder = ExtractFilePath(file);
    TFd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    Sync(dir.Fd);
}

void RemoveJournal(const std::string& file)
{
    if (::unlink(PatchJournalName(file).c_str()) != 0 && errno != ENOENT) Fail(errno);
    SyncFolder(file);
}

// Appends to a byte string with the checksum running along.
struct TJournalText {
    std::vector<uint8_t> Bytes;
    void Put(const void* data, size_t n)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        Bytes.insert(Bytes.end(), p, p + n);
    }
    void Put64(int64_t v) { Put(&v, sizeof v); }
};

void WriteRuns(int fd, const std::vector<TPatchRun>& runs, bool newBytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const auto& bytes = newBytes ? runs[i].New : runs[i].Old;
        WriteAt(fd, bytes.data(), bytes.size(), runs[i].Pos);
    }
}

struct TJournal {
    int64_t FileSize = 0;
    std::vector<TPatchRun> Runs;
    bool Complete = false;
};

TJournal ReadJournal(const std::string& file)
{
    TJournal journal;
    TReadFile in(PatchJournalName(file));
    std::vector<uint8_t> bytes((size_t)in.Size());
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t k = ::pread(in.Handle(), bytes.data() + done, bytes.size() - done, (off_t)done);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) Fail(k < 0 ? errno : EIO);
        done += (size_t)k;
    }
    size_t at = 0;
    auto take = [&](void* out, size_t n) {
        if (bytes.size() - at < n) return false;
        std::memcpy(out, bytes.data() + at, n);
        at += n;
        return true;
    };
    char magic[8];
    int64_t count = 0;
    if (!take(magic, 8) || std::memcmp(magic, Magic, 8) != 0 || !take(&journal.FileSize, 8) || !take(&count, 8))
        return journal;
    for (int64_t i = 0; i < count; ++i) {
        TPatchRun run;
        int64_t length = 0;
        if (!take(&run.Pos, 8) || !take(&length, 8) || length < 0 || (uint64_t)length > bytes.size()) return journal;
        run.Old.resize((size_t)length);
        run.New.resize((size_t)length);
        if (!take(run.Old.data(), run.Old.size()) || !take(run.New.data(), run.New.size())) return journal;
        journal.Runs.push_back(std::move(run));
    }
    uint64_t sum = 0;
    const size_t body = at;
    journal.Complete = take(&sum, 8) && at == bytes.size() && sum == Fnv(FnvStart, bytes.data(), body);
    return journal;
}
} // namespace

std::string PatchJournalName(const std::string& file)
{
    const std::string folder = ExtractFilePath(file);
    return folder + "." + file.substr(folder.size()) + ".reeltrawl-journal";
}

void PatchFile(const std::string& file, const std::vector<TPatchRun>& runs)
{
    TFd target(::open(file.c_str(), O_WRONLY | O_CLOEXEC));
    struct stat st;
    if (::fstat(target.Fd, &st) != 0) Fail(errno);

    TJournalText text;
    text.Put(Magic, 8);
    text.Put64((int64_t)st.st_size);
    text.Put64((int64_t)runs.size());
    for (const TPatchRun& run : runs) {
        text.Put64(run.Pos);
        text.Put64((int64_t)run.New.size());
        text.Put(run.Old.data(), run.Old.size());
        text.Put(run.New.data(), run.New.size());
    }
    const uint64_t sum = Fnv(FnvStart, text.Bytes.data(), text.Bytes.size());
    text.Put(&sum, sizeof sum);
    {
        const std::string name = PatchJournalName(file);
        TFd journal(::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
        try {
            WriteAt(journal.Fd, text.Bytes.data(), text.Bytes.size(), 0);
            Sync(journal.Fd);
        } catch (...) {
            ::unlink(name.c_str()); // the file is untouched: a journal cut off says nothing
            throw;
        }
        SyncFolder(file);
    }

    size_t written = 0, partly = 0; // whole runs, and bytes of the next
    try {
        for (; written < runs.size(); ++written)
            WriteAt(target.Fd, runs[written].New.data(), runs[written].New.size(), runs[written].Pos, partly);
        Sync(target.Fd);
    } catch (...) {
        WriteRuns(target.Fd, runs, false, written);
        if (written < runs.size()) WriteAt(target.Fd, runs[written].Old.data(), partly, runs[written].Pos);
        Sync(target.Fd);
        RemoveJournal(file);
        throw;
    }
    RemoveJournal(file);
}

TPatchState PatchStateOf(const std::string& file)
{
    if (!PathExists(PatchJournalName(file))) return TPatchState::None;
    try {
        return ReadJournal(file).Complete ? TPatchState::Complete : TPatchState::Incomplete;
    } catch (const EInOutError&) {
        return TPatchState::Incomplete;
    }
}

void RecoverPatch(const std::string& file, TPatchRecovery how)
{
    const TJournal journal = ReadJournal(file);
    if (journal.Complete) {
        TFd target(::open(file.c_str(), O_WRONLY | O_CLOEXEC));
        struct stat st;
        if (::fstat(target.Fd, &st) != 0) Fail(errno);
        if ((int64_t)st.st_size != journal.FileSize)
            throw Exception("Das Journal passt nicht zur Datei: " + file);
        WriteRuns(target.Fd, journal.Runs, how == TPatchRecovery::Finish, journal.Runs.size());
        Sync(target.Fd);
    }
    RemoveJournal(file);
}
