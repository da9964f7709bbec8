/*
 * Overwrites runs of bytes inside an existing file so that an interrupted save can be finished or
 * undone. PatchFile stores the old and new bytes of the runs in a journal and syncs it, then
 * writes and syncs the file, and removes the journal last; recovery rests on that order. Later,
 * PatchStateOf compares the file with its journal, RecoverPatch writes back one side of the runs,
 * and SetPatchJournalAside renames the journal so that it is no longer found. The journal's name
 * comes from the file's inode number, so a later run can find it from the path alone.
 */
#include "PatchJournal.h"

#include "Exceptions.h"
#include "Files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The journal: magic, the file's size, the run count, each run as position,
// length, old bytes, new bytes; then a checksum of all before it, which
// tells a journal written whole from one cut off.
constexpr char Magic[8] = {'R', 'T', 'P', 'A', 'T', 'C', 'H', '1'};

[[noreturn]] void Fail(int err) { throw SaveErrorFromErrno(err); }

// Closes the descriptor on every path.
struct TFd {
    int Fd;
    // A failed open raises here, before the object exists, so the destructor does not run for it.
    // Nothing may change errno between the open and this check.
    explicit TFd(int fd) : Fd(fd)
    {
        if (Fd < 0) Fail(errno);
    }
    ~TFd() { ::close(Fd); }
    // A copy would close the same descriptor a second time.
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
    // A short write goes on where it stopped: with n = 10 and 6 bytes taken, the next call writes
    // bytes 6 to 9 at pos + 6. Starting at 0 also clears the count of an earlier call.
    for (done = 0; done < n;) {
        const ssize_t k = ::pwrite(fd, p + done, n - done, pos + (int64_t)done);
        if (k < 0 && errno == EINTR) continue;
        // A write of zero bytes sets no errno, so it is reported as a full disk instead of being
        // retried forever.
        if (k <= 0) Fail(k < 0 ? errno : ENOSPC);
        done += (size_t)k;
    }
}

void WriteAt(int fd, const void* data, size_t n, int64_t pos)
{
    size_t done = 0;
    WriteAt(fd, data, n, pos, done);
}

void ReadAt(int fd, uint8_t* data, size_t n, int64_t pos)
{
    for (size_t done = 0; done < n;) {
        const ssize_t k = ::pread(fd, data + done, n - done, pos + (off_t)done);
        if (k < 0 && errno == EINTR) continue;
        // Zero means the file ended early; the caller gets all n bytes or an exception.
        if (k <= 0) Fail(k < 0 ? errno : EIO);
        done += (size_t)k;
    }
}

void Sync(int fd)
{
    if (::fsync(fd) != 0) Fail(errno);
}

// Makes a name made or removed in the folder of path last through a crash.
void SyncFolderOf(const std::string& path)
{
    const std::string folder = ExtractFilePath(path);
    // A name without a folder part lies in the current directory.
    TFd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    Sync(dir.Fd);
}

void RemoveJournal(const std::string& journal)
{
    if (::unlink(journal.c_str()) != 0 && errno != ENOENT) Fail(errno);
    SyncFolderOf(journal);
}

// The user's folder for state that outlives a run: $XDG_STATE_HOME, else ~/.local/state.
std::string StateFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative value is passed over. If HOME is of no use either, the empty result makes
    // JournalPlaces leave this place out.
    if (state && state[0] == '/') return std::string(state) + "/reeltrawl/";
    const char* home = std::getenv("HOME");
    return home && home[0] ? std::string(home) + "/.local/state/reeltrawl/" : std::string();
}

// Makes the folder and those above it that are missing, for the user alone.
int MakeFolders(const std::string& folder)
{
    // Starts behind the root's slash and makes a folder at each later one, so the last folder
    // needs its closing slash: "/a/b/" makes /a, then /a/b.
    for (size_t at = 1; at < folder.size(); ++at) {
        if (folder[at] != '/') continue;
        if (::mkdir(folder.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST) return errno;
    }
    return 0;
}

std::string Hex(uint64_t v)
{
    // Room for the 16 hex digits of a 64-bit value and the closing zero.
    char text[17];
    std::snprintf(text, sizeof text, "%llx", (unsigned long long)v);
    return text;
}

// The places of the journal of the file with this status, in the order tried.
std::vector<std::string> JournalPlaces(const std::string& file, const struct stat& st)
{
    std::vector<std::string> places{ExtractFilePath(file) + ".reeltrawl-" + Hex(st.st_ino) + ".journal"};
    const std::string state = StateFolder();
    // This folder serves files of different devices, and inode numbers are unique only within one,
    // so the device number joins the name.
    if (!state.empty()) places.push_back(state + Hex(st.st_dev) + "-" + Hex(st.st_ino) + ".journal");
    return places;
}

// Makes the journal in the first place that takes it; says why none does.
std::string CreateJournal(const std::string& file, const struct stat& st, int& fd)
{
    std::string reasons;
    for (const std::string& place : JournalPlaces(file, st)) {
        // No reason has been gathered yet only at the first place, whose folder is the file's own
        // and need not be made.
        const bool beside = reasons.empty();
        const int made = beside ? 0 : MakeFolders(ExtractFilePath(place));
        fd = made ? -1 : ::open(place.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) return place;
        const int err = made ? made : errno;
        reasons += (beside ? "neben der Datei: " : "; in " + ExtractFilePath(place) + ": ") +
                   SaveErrorFromErrno(err).Message;
    }
    EInOutError e(5);
    e.Message = "kein Platz für das Journal des Speicherns – " + reasons;
    throw e;
}

// Appends to a byte string with the checksum running along.
struct TJournalText {
    std::vector<uint8_t> Bytes;
    void Put(const void* data, size_t n)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        Bytes.insert(Bytes.end(), p, p + n);
    }
    // The bytes go out in the machine's own order, and ReadJournal copies them back the same way.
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
    // Runs may hold a part of the journal while this is false, so check it before using them.
    bool Complete = false;
};

TJournal ReadJournal(const std::string& name)
{
    TJournal journal;
    TReadFile in(name);
    std::vector<uint8_t> bytes((size_t)in.Size());
    ReadAt(in.Handle(), bytes.data(), bytes.size(), 0);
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
        // A length beyond the journal's own size is refused before the buffers are made, so a
        // damaged number cannot ask for huge memory.
        if (!take(&run.Pos, 8) || !take(&length, 8) || length < 0 || (uint64_t)length > bytes.size()) return journal;
        run.Old.resize((size_t)length);
        run.New.resize((size_t)length);
        if (!take(run.Old.data(), run.Old.size()) || !take(run.New.data(), run.New.size())) return journal;
        journal.Runs.push_back(std::move(run));
    }
    uint64_t sum = 0;
    // The checksum covers the bytes before it, so their end is kept before take moves on. Bytes
    // left over after the checksum also make the journal incomplete.
    const size_t body = at;
    journal.Complete = take(&sum, 8) && at == bytes.size() && sum == Fnv(FnvStart, bytes.data(), body);
    return journal;
}

// What the file holds at the runs of a complete journal.
TPatchState FileStateOf(const std::string& file, const TJournal& journal)
{
    TReadFile in(file);
    if (in.Size() != journal.FileSize) return TPatchState::OtherFile;
    bool allOld = true, allNew = true;
    for (const TPatchRun& run : journal.Runs) {
        std::vector<uint8_t> now(run.New.size());
        ReadAt(in.Handle(), now.data(), now.size(), run.Pos);
        for (size_t i = 0; i < now.size(); ++i) {
            // Each byte may be old or new on its own, as a write can stop inside a run. With old
            // "AB" and new "CD", "CB" is partly written, while "XB" belongs to another file.
            if (now[i] != run.Old[i] && now[i] != run.New[i]) return TPatchState::OtherFile;
            allOld = allOld && now[i] == run.Old[i];
            allNew = allNew && now[i] == run.New[i];
        }
    }
    // Where old and new bytes are all equal, both flags hold and the answer is NotWritten.
    return allOld ? TPatchState::NotWritten : allNew ? TPatchState::Written : TPatchState::PartlyWritten;
}
} // namespace

std::vector<std::string> PatchJournalPlaces(const std::string& file)
{
    struct stat st;
    if (::stat(file.c_str(), &st) != 0) return {};
    return JournalPlaces(file, st);
}

std::string PatchJournalOf(const std::string& file)
{
    for (const std::string& place : PatchJournalPlaces(file))
        if (PathExists(place)) return place;
    return {};
}

void PatchFile(const std::string& file, const std::vector<TPatchRun>& runs)
{
    // Opened before the journal is made, so a file that cannot be written leaves no journal
    // behind.
    TFd target(::open(file.c_str(), O_WRONLY | O_CLOEXEC));
    struct stat st;
    if (::fstat(target.Fd, &st) != 0) Fail(errno);

    // One run of 3 bytes gives 24 bytes of header, 16 for position and length, 3 old, 3 new and 8
    // of checksum: 54 in all.
    TJournalText text;
    text.Put(Magic, 8);
    text.Put64((int64_t)st.st_size);
    text.Put64((int64_t)runs.size());
    for (const TPatchRun& run : runs) {
        text.Put64(run.Pos);
        // One length stands for both sides, so Old must be as long as New.
        text.Put64((int64_t)run.New.size());
        text.Put(run.Old.data(), run.Old.size());
        text.Put(run.New.data(), run.New.size());
    }
    const uint64_t sum = Fnv(FnvStart, text.Bytes.data(), text.Bytes.size());
    text.Put(&sum, sizeof sum);
    int fd = -1;
    const std::string journalName = CreateJournal(file, st, fd);
    {
        TFd journal(fd);
        try {
            WriteAt(journal.Fd, text.Bytes.data(), text.Bytes.size(), 0);
            Sync(journal.Fd);
        } catch (...) {
            ::unlink(journalName.c_str()); // the file is untouched: a journal cut off says nothing
            throw;
        }
        // The journal's name must be on disk too before the first byte of the file changes.
        SyncFolderOf(journalName);
    }

    size_t written = 0, partly = 0; // whole runs, and bytes of the next
    try {
        // If the third run fails after 6 bytes, written is 2 and partly is 6.
        for (; written < runs.size(); ++written)
            WriteAt(target.Fd, runs[written].New.data(), runs[written].New.size(), runs[written].Pos, partly);
        Sync(target.Fd);
    } catch (...) {
        // Puts back the whole runs, then the bytes begun in the next one. If this raises as well,
        // RemoveJournal is not reached and the journal stays for RecoverPatch.
        WriteRuns(target.Fd, runs, false, written);
        if (written < runs.size()) WriteAt(target.Fd, runs[written].Old.data(), partly, runs[written].Pos);
        Sync(target.Fd);
        RemoveJournal(journalName);
        throw;
    }
    // Only after the file is synced may the journal go; until then it is the only full record of
    // both sides.
    RemoveJournal(journalName);
}

TPatchState PatchStateOf(const std::string& file)
{
    const std::string journalName = PatchJournalOf(file);
    if (journalName.empty()) return TPatchState::None;
    try {
        const TJournal journal = ReadJournal(journalName);
        return journal.Complete ? FileStateOf(file, journal) : TPatchState::Incomplete;
    } catch (const EInOutError&) {
        // An EInOutError from reading the file itself also ends here, not only one from the
        // journal.
        return TPatchState::Incomplete;
    }
}

void RecoverPatch(const std::string& file, TPatchRecovery how)
{
    const std::string journalName = PatchJournalOf(file);
    if (journalName.empty()) return;
    const TJournal journal = ReadJournal(journalName);
    // An incomplete journal is just removed: PatchFile syncs it whole before touching the file.
    if (journal.Complete) {
        if (FileStateOf(file, journal) == TPatchState::OtherFile)
            throw Exception("Das Journal passt nicht zur Datei: " + file);
        TFd target(::open(file.c_str(), O_WRONLY | O_CLOEXEC));
        // All runs are written whatever state each is in. If this is interrupted, each byte is
        // still old or new, so recovery can run again.
        WriteRuns(target.Fd, journal.Runs, how == TPatchRecovery::Finish, journal.Runs.size());
        Sync(target.Fd);
    }
    RemoveJournal(journalName);
}

std::string SetPatchJournalAside(const std::string& file)
{
    const std::string journalName = PatchJournalOf(file);
    const std::string aside = journalName + ".beiseite";
    // Without a journal the old name is empty and the rename fails, so the caller must know that
    // one exists. An earlier file of the new name is replaced.
    if (::rename(journalName.c_str(), aside.c_str()) != 0) Fail(errno);
    SyncFolderOf(aside);
    return aside;
}
