// Saving the document of pieces: one changed byte of a large file written in
// place and nothing else, a size change written anew through hard links, a
// save that fails half way or is cut off by a crash leaving the old file or
// the new one through its journal, and a file changed by another program.
#include "Exceptions.h"
#include "PieceDocument.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr int64_t GiB = int64_t(1) << 30;

uint8_t ByteOfFile(const std::string& name, int64_t pos)
{
    uint8_t b = 0;
    const int fd = ::open(name.c_str(), O_RDONLY);
    EXPECT_EQ(::pread(fd, &b, 1, pos), 1);
    ::close(fd);
    return b;
}

Bytes Pattern(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = (uint8_t)(i * 7 + 3);
    return b;
}

// Two changed runs far apart, so a size limit can stop the save between them.
void ChangeTwoRuns(TPieceDocument& doc)
{
    const Bytes run(100, 0xEE);
    doc.WriteBuffer(run.data(), 1000, 100);
    doc.WriteBuffer(run.data(), 50000, 100);
}

// Runs step in a child process, as a user other than root when asked, as
// file permissions mean nothing to root; returns its exit code, or 128 and
// the signal that ended it.
int InChild(const std::function<int()>& step, bool otherUser = false)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (otherUser && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(99);
        try {
            ::_exit(step());
        } catch (...) {
            ::_exit(98);
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// The file holds data, and a save of two runs of 0xEE is killed after its
// first run is written: the size limit stops the process at the second.
void LeaveCrashJournal(const std::string& name, const Bytes& data)
{
    WriteAll(name, data);
    const pid_t child = ::fork();
    if (child == 0) {
        TPieceDocument doc(name);
        ChangeTwoRuns(doc);
        const rlimit limit{32 << 10, 32 << 10};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_DFL);
        doc.Save();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save was not cut off";
}
} // namespace

TEST(PieceSave, OneByteOfALargeFileIsAllThatIsWritten)
{
    TempDir dir;
    const std::string name = dir.File("big.bin");
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::ftruncate(fd, 6 * GiB), 0);
    ::close(fd);
    struct stat before;
    ::stat(name.c_str(), &before);

    TPieceDocument doc(name);
    doc.WriteByte(5 * GiB, 0x5A);
    EXPECT_TRUE(doc.Modified());
    doc.Save();
    EXPECT_FALSE(doc.Modified());
    EXPECT_FALSE(doc.IsChanged(5 * GiB));
    EXPECT_EQ(PatchJournalOf(name), "");
    struct stat after;
    ::stat(name.c_str(), &after);
    EXPECT_EQ(after.st_size, 6 * GiB);
    EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
    EXPECT_LE(after.st_blocks - before.st_blocks, 64) << "the hole stays a hole: nothing else was written";
    EXPECT_EQ(ByteOfFile(name, 5 * GiB), 0x5A);
    EXPECT_EQ(ByteOfFile(name, 5 * GiB - 1), 0);

    // The old byte is still there to undo, though the file no longer holds it.
    doc.Undo();
    EXPECT_EQ(doc.ReadByte(5 * GiB), 0);
    EXPECT_TRUE(doc.Modified());
    doc.Save();
    EXPECT_EQ(ByteOfFile(name, 5 * GiB), 0);
    doc.Redo();
    EXPECT_EQ(doc.ReadByte(5 * GiB), 0x5A);
}

TEST(PieceSave, MovedBytesAndUndoSurviveASaveInPlace)
{
    TempDir dir;
    const Bytes data = Pattern(4096);
    const std::string name = dir.Write("a.bin", data);
    TPieceDocument doc(name);
    doc.MoveData(0, 100, 50); // the file's bytes 0..49 now also stand at 100..149
    doc.Save();
    Bytes expected = data;
    std::copy(data.begin(), data.begin() + 50, expected.begin() + 100);
    EXPECT_EQ(ReadAll(name), expected);
    doc.MoveData(100, 200, 50);
    std::copy(data.begin(), data.begin() + 50, expected.begin() + 200);
    doc.Save();
    EXPECT_EQ(ReadAll(name), expected);
    doc.Undo();
    doc.Undo();
    Bytes back((size_t)doc.DataSize());
    doc.ReadBuffer(back.data(), 0, (int64_t)back.size());
    EXPECT_EQ(back, data) << "the steps to undo read the old bytes the file no longer holds";
}

TEST(PieceSave, ASizeChangeWritesTheFileAnewForEveryLink)
{
    TempDir dir;
    const Bytes data = Pattern(3000);
    const std::string name = dir.Write("a.bin", data);
    const std::string link = dir.File("link.bin");
    ASSERT_EQ(::link(name.c_str(), link.c_str()), 0);
    TPieceDocument doc(name);
    const uint8_t b = 0x11;
    doc.Replace(0, 0, &b, 1);
    doc.Save();
    Bytes expected = data;
    expected.insert(expected.begin(), b);
    EXPECT_EQ(ReadAll(name), expected);
    EXPECT_EQ(ReadAll(link), expected);
    EXPECT_FALSE(doc.Modified());
    EXPECT_EQ(doc.DataSize(), 3001);
    EXPECT_EQ(doc.ReadByte(3000), data.back());
}

TEST(PieceSave, ASaveThatFailsHalfWayLeavesTheOldFile)
{
    TempDir dir;
    const Bytes data = Pattern(64 << 10);
    const std::string name = dir.Write("a.bin", data);
    TPieceDocument doc(name);
    ChangeTwoRuns(doc);
    {
        // The journal fits, the first run is written, the second lies past the limit.
        FileSizeLimit full(32 << 10);
        EXPECT_THROW(doc.Save(), EInOutError);
    }
    EXPECT_EQ(ReadAll(name), data);
    EXPECT_EQ(PatchJournalOf(name), "");
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(doc.ReadByte(50000), 0xEE);

    // A journal that does not fit leaves the file untouched too.
    const Bytes big(40 << 10, 0x77);
    doc.WriteBuffer(big.data(), 0, (int64_t)big.size());
    {
        FileSizeLimit full(60 << 10);
        EXPECT_THROW(doc.Save(), EInOutError);
    }
    EXPECT_EQ(ReadAll(name), data);
    EXPECT_EQ(PatchJournalOf(name), "");
    doc.Save();
    EXPECT_EQ(ReadAll(name)[40000], 0x77);
}

TEST(PieceSave, TheJournalOfACrashFinishesOrUndoesTheSave)
{
    TempDir dir;
    const Bytes data = Pattern(64 << 10);
    const std::string name = dir.File("a.bin");
    for (const TPatchRecovery how : {TPatchRecovery::Undo, TPatchRecovery::Finish}) {
        LeaveCrashJournal(name, data);
        ASSERT_EQ(PatchStateOf(name), TPatchState::PartlyWritten);
        EXPECT_EQ(ReadAll(name)[1000], 0xEE) << "the first run was written before the crash";
        RecoverPatch(name, how);
        Bytes expected = data;
        if (how == TPatchRecovery::Finish) {
            std::fill(expected.begin() + 1000, expected.begin() + 1100, 0xEE);
            std::fill(expected.begin() + 50000, expected.begin() + 50100, 0xEE);
        }
        EXPECT_EQ(ReadAll(name), expected);
        EXPECT_EQ(PatchStateOf(name), TPatchState::None);
    }
}

// What the file holds at the journal's runs tells how far the save came, or
// that the file was replaced since: then the journal is not applied.
TEST(PieceSave, TheJournalTellsWhatTheFileHolds)
{
    TempDir dir;
    const Bytes data = Pattern(64 << 10);
    const std::string name = dir.File("a.bin");
    const Bytes newRun(100, 0xEE);
    const struct {
        const char* Change;
        int64_t Pos;
        Bytes Put;
        TPatchState State;
    } cases[] = {
        {"as the crash left it", 0, {}, TPatchState::PartlyWritten},
        {"the first run's old bytes back", 1000, Bytes(data.begin() + 1000, data.begin() + 1100), TPatchState::NotWritten},
        {"the second run written too", 50000, newRun, TPatchState::Written},
        {"a byte neither old nor new", 1050, {0x99}, TPatchState::OtherFile},
        {"another file of another size", 64 << 10, {1}, TPatchState::OtherFile},
    };
    for (const auto& c : cases) {
        LeaveCrashJournal(name, data);
        if (!c.Put.empty()) {
            const int fd = ::open(name.c_str(), O_WRONLY);
            ASSERT_EQ(::pwrite(fd, c.Put.data(), c.Put.size(), c.Pos), (ssize_t)c.Put.size());
            ::close(fd);
        }
        EXPECT_EQ(PatchStateOf(name), c.State) << c.Change;
        if (c.State != TPatchState::OtherFile) continue;
        const Bytes replaced = ReadAll(name);
        EXPECT_THROW(RecoverPatch(name, TPatchRecovery::Undo), Exception) << c.Change;
        EXPECT_EQ(ReadAll(name), replaced) << "the journal was applied to another file";
        const std::string journal = PatchJournalOf(name);
        const std::string aside = SetPatchJournalAside(name);
        EXPECT_EQ(aside, journal + ".beiseite");
        EXPECT_TRUE(PathExists(aside));
        EXPECT_EQ(PatchStateOf(name), TPatchState::None);
        ::unlink(aside.c_str());
    }
}

TEST(PieceSave, AJournalCutOffIsIncompleteAndOnlyRemoved)
{
    TempDir dir;
    const Bytes data = Pattern(1000);
    const std::string name = dir.Write("a.bin", data);
    WriteAll(PatchJournalPlaces(name)[0], Bytes{'R', 'T', 'P', 'A', 'T', 'C', 'H', '1', 5});
    EXPECT_EQ(PatchStateOf(name), TPatchState::Incomplete);
    RecoverPatch(name, TPatchRecovery::Finish);
    EXPECT_EQ(PatchStateOf(name), TPatchState::None);
    EXPECT_EQ(ReadAll(name), data);
}

TEST(PieceSave, AFileChangedByAnotherProgramIsNoticed)
{
    TempDir dir;
    const std::string name = dir.Write("a.bin", Pattern(100));
    TPieceDocument doc(name);
    EXPECT_FALSE(doc.ChangedOnDisk());
    const timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
    EXPECT_TRUE(doc.ChangedOnDisk());
    doc.WriteByte(0, 1);
    doc.Save();
    EXPECT_FALSE(doc.ChangedOnDisk());
    WriteAll(name, Pattern(101));
    EXPECT_TRUE(doc.ChangedOnDisk());
}

// cp -p, rsync -t or a restored backup: the same size and modification
// time, written into the file or renamed over it.
TEST(PieceSave, AFileReplacedWithItsTimesKeptIsNoticed)
{
    TempDir dir;
    const std::string name = dir.Write("a.bin", Pattern(100));
    const timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
    for (const bool renamed : {true, false}) {
        ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
        TPieceDocument doc(name);
        EXPECT_FALSE(doc.ChangedOnDisk());
        // The change time is kept in the clock's coarse ticks.
        ::usleep(20000);
        const std::string other = renamed ? dir.File("other.bin") : name;
        WriteAll(other, Bytes(100, 0x42));
        ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), times, 0), 0);
        if (renamed) {
            ASSERT_EQ(::rename(other.c_str(), name.c_str()), 0);
        }
        EXPECT_TRUE(doc.ChangedOnDisk()) << (renamed ? "renamed over it" : "written into it");
    }
}

// Another program cuts the file short under the document: the read that
// finds it raises, the document keeps its edits and loses only what the file
// lost, and saving writes the whole document anew.
TEST(PieceSave, AFileCutShortIsLearnedAndTheEditsKept)
{
    TempDir dir;
    const Bytes data = Pattern(64 << 10);
    const std::string name = dir.Write("a.bin", data);
    TPieceDocument doc(name);
    int told = 0;
    doc.OnFileShortened = [&] { ++told; };
    doc.WriteByte(10, 0x12);
    doc.WriteByte(2000, 0x34); // past the new end: the edit stays, the file's bytes around it go
    ASSERT_EQ(::truncate(name.c_str(), 1000), 0);
    uint8_t b = 0;
    EXPECT_THROW(doc.ReadBuffer(&b, 0x9000, 1), EFileShortened);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(doc.DataSize(), 1001);
    EXPECT_TRUE(doc.Modified());
    EXPECT_FALSE(doc.CanUndo()) << "the steps may hold bytes the file no longer has";
    Bytes expected(data.begin(), data.begin() + 1000);
    expected[10] = 0x12;
    expected.push_back(0x34);
    Bytes now((size_t)doc.DataSize());
    doc.ReadBuffer(now.data(), 0, (int64_t)now.size());
    EXPECT_EQ(now, expected);
    EXPECT_FALSE(doc.ChangedOnDisk()) << "the document knows the file as it is now";
    doc.Save();
    EXPECT_EQ(ReadAll(name), expected);
    EXPECT_FALSE(doc.Modified());

    // Cut again with the size unchanged by edits, found before saving: the
    // whole document is written, not runs in place into a shorter file.
    doc.WriteByte(5, 0x56);
    ASSERT_EQ(::truncate(name.c_str(), 500), 0);
    EXPECT_THROW(doc.Save(), EFileShortened);
    EXPECT_EQ(doc.DataSize(), 500);
    doc.Save();
    expected.resize(500);
    expected[5] = 0x56;
    EXPECT_EQ(ReadAll(name), expected);

    // No edits: what is left is the file, and nothing is unsaved.
    TPieceDocument plain(name);
    ASSERT_EQ(::truncate(name.c_str(), 100), 0);
    EXPECT_THROW(plain.CheckFileSize(), EFileShortened);
    EXPECT_EQ(plain.DataSize(), 100);
    EXPECT_FALSE(plain.Modified());
}

// A save that writes the file anew, killed part way: the old file stays, and
// nothing else is left in its folder.
TEST(PieceSave, ACrashWritingTheFileAnewLeavesNothingBehind)
{
    TempDir dir;
    const Bytes data = Pattern(256 << 10);
    const std::string name = dir.Write("s.dat", data);
    EXPECT_EQ(InChild([&] {
                  TPieceDocument doc(name);
                  const uint8_t b = 0x11;
                  doc.Replace(0, 0, &b, 1);
                  const rlimit limit{128 << 10, 128 << 10};
                  ::setrlimit(RLIMIT_FSIZE, &limit);
                  std::signal(SIGXFSZ, SIG_DFL);
                  doc.Save();
                  return 0;
              }),
              128 + SIGXFSZ);
    EXPECT_EQ(ReadAll(name), data);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"s.dat"});
}

// A file its user may write in a folder he may not: the journal goes to the
// user's state folder, and a journal left there is found; where no place
// takes one, the message says why for each.
TEST(PieceSave, TheJournalGoesWhereItCan)
{
    TempDir dir;
    ::chmod(dir.Path().c_str(), 0755);
    const std::string folder = dir.File("locked"), state = dir.File("state"), closed = dir.File("closed");
    ::mkdir(folder.c_str(), 0755);
    ::mkdir(state.c_str(), 0777);
    ::chmod(state.c_str(), 0777);
    ::mkdir(closed.c_str(), 0555);
    const Bytes data = Pattern(64 << 10);
    const std::string name = folder + "/a.bin";
    WriteAll(name, data);
    ::chmod(name.c_str(), 0666);
    ::chmod(folder.c_str(), 0555);
    const auto saveTwoRuns = [&] {
        TPieceDocument doc(name);
        ChangeTwoRuns(doc);
        try {
            doc.Save();
            return 0;
        } catch (const EInOutError& e) {
            return e.Message == "kein Platz für das Journal des Speicherns – neben der Datei: Dateizugriff "
                                "verweigert; in " + closed + "/reeltrawl/: Dateizugriff verweigert"
                       ? 10
                       : 11;
        }
    };

    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    EXPECT_EQ(InChild(saveTwoRuns, true), 0);
    EXPECT_EQ(ReadAll(name)[50000], 0xEE);
    EXPECT_TRUE(PathExists(state + "/reeltrawl")) << "the journal went to the state folder";
    EXPECT_EQ(PatchJournalOf(name), "");

    // Killed as it writes the second run: the journal is found in the state folder.
    WriteAll(name, data);
    EXPECT_EQ(InChild(
                  [&] {
                      const rlimit limit{32 << 10, 32 << 10};
                      ::setrlimit(RLIMIT_FSIZE, &limit);
                      std::signal(SIGXFSZ, SIG_DFL);
                      return saveTwoRuns();
                  },
                  true),
              128 + SIGXFSZ);
    EXPECT_EQ(ExtractFilePath(PatchJournalOf(name)), state + "/reeltrawl/");
    EXPECT_EQ(PatchStateOf(name), TPatchState::PartlyWritten);
    RecoverPatch(name, TPatchRecovery::Undo);
    EXPECT_EQ(ReadAll(name), data);

    ::setenv("XDG_STATE_HOME", closed.c_str(), 1);
    EXPECT_EQ(InChild(saveTwoRuns, true), 10);
    EXPECT_EQ(ReadAll(name), data);
    ::unsetenv("XDG_STATE_HOME");

    // A name as long as names go still leaves room for the journal's.
    const std::string longName = dir.File(std::string(248, 'n') + ".bin");
    WriteAll(longName, data);
    TPieceDocument doc(longName);
    doc.WriteByte(0, 0x12);
    doc.Save();
    EXPECT_EQ(ReadAll(longName)[0], 0x12);
}

// Reasons of their own, not the codes they share with others.
TEST(PieceSave, ANameTooLongIsNamedSo)
{
    TempDir dir;
    TPieceDocument doc(dir.Write("a.bin", Pattern(100)));
    try {
        doc.SaveAs(dir.File(std::string(300, 'n')), 100);
        ADD_FAILURE() << "saved under a name too long";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message, "Dateiname zu lang");
    }
}
