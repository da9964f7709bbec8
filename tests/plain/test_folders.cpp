// The folders of a call: the output folder locked against a second call at
// the same time and numbered on after the Track files already there, and
// the tree of input files walked in a stable order.
#include "CarveError.h"
#include "FolderWalk.h"
#include "OutputLock.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// A second process that, once started, takes the lock on folder and reports
// through a pipe: 'w' when it starts waiting, 'l' once it held the lock,
// 's' when a signal stopped the wait. It is forked before the first lock is
// taken: a child would hold the parent's lock through the inherited
// descriptor, as no real second call does.
struct TSecondCall {
    explicit TSecondCall(const std::string& folder)
    {
        int reports[2], go[2];
        if (::pipe(reports) != 0 || ::pipe(go) != 0) throw std::runtime_error("pipe");
        Pid = ::fork();
        if (Pid == 0) {
            ::close(reports[0]);
            ::close(go[1]);
            static volatile std::sig_atomic_t received = 0;
            struct sigaction action = {};
            action.sa_handler = [](int signal) { received = signal; };
            ::sigaction(SIGTERM, &action, nullptr); // no SA_RESTART, as the command line
            char c;
            if (::read(go[0], &c, 1) != 1) ::_exit(1);
            try {
                // Released before the report, so that the next call finds it free.
                TOutputLock(folder, [&] { (void)!::write(reports[1], "w", 1); }, [] { return (int)received; });
                (void)!::write(reports[1], "l", 1);
            } catch (const TCarveStopped&) {
                (void)!::write(reports[1], "s", 1);
            }
            ::_exit(0);
        }
        ::close(reports[1]);
        ::close(go[0]);
        Reports = reports[0];
        Go = go[1];
    }
    ~TSecondCall()
    {
        ::close(Go);
        ::close(Reports);
        ::kill(Pid, SIGKILL);
        ::waitpid(Pid, nullptr, 0);
    }
    void Start() const { (void)!::write(Go, "g", 1); }
    // The next report; 0 when there is none within 10 s.
    char Next() const
    {
        pollfd wait = {Reports, POLLIN, 0};
        char c = 0;
        return ::poll(&wait, 1, 10000) == 1 && ::read(Reports, &c, 1) == 1 ? c : 0;
    }
    pid_t Pid = -1;
    int Reports = -1;
    int Go = -1;
};
} // namespace

TEST(OutputLockTest, SecondCallSaysItWaitsAndGoesOnWhenTheFirstEnds)
{
    TempDir dir;
    TSecondCall second(dir.Path()), third(dir.Path());
    auto first = std::make_unique<TOutputLock>(dir.Path());
    second.Start();
    EXPECT_EQ(second.Next(), 'w');
    ::usleep(100 * 1000);
    first.reset();
    EXPECT_EQ(second.Next(), 'l');
    EXPECT_TRUE(fs::is_empty(dir.Path())); // no lock file among the Track files

    // Free from the start: no word of waiting.
    third.Start();
    EXPECT_EQ(third.Next(), 'l');
}

TEST(OutputLockTest, StopSignalEndsTheWait)
{
    TempDir dir;
    TSecondCall second(dir.Path());
    TOutputLock first(dir.Path());
    second.Start();
    ASSERT_EQ(second.Next(), 'w');
    ::usleep(100 * 1000); // in the wait
    ::kill(second.Pid, SIGTERM);
    EXPECT_EQ(second.Next(), 's');
}

TEST(OutputLockTest, NamesTheFolderItCannotLock)
{
    TempDir dir;
    WriteAll(dir.File("file"), {});
    const std::vector<std::pair<std::string, std::string>> cases = {
        {dir.File("missing"), "Datei nicht gefunden"},
        {dir.File("file"), "Ungültiger Dateiname"},
    };
    for (const auto& [folder, reason] : cases) {
        try {
            TOutputLock lock(folder);
            ADD_FAILURE() << folder;
        } catch (const TCarveError& e) {
            EXPECT_EQ(std::string(e.what()), "Ausgabeordner kann nicht gesperrt werden: " + folder + " (" + reason + ")");
        }
    }
}

TEST(OutputLockTest, HighestTrackNumberAlreadyThere)
{
    TempDir dir;
    TOutputLock lock(dir.Path());
    EXPECT_EQ(lock.HighestTrackNumber(), 0);
    for (const char* name : {"Track001.bik", "Track007.smk", "Track0012.bik", "Track99.bik", "Track500.txt",
                             "track600.bik", "Track700.bik.part", "Track 800.bik", "Track99999999999.bik"})
        WriteAll(dir.File(name), {});
    EXPECT_EQ(lock.HighestTrackNumber(), 12);
    fs::create_directory(dir.File("Track1000.smk")); // a name a Track file cannot take either
    EXPECT_EQ(lock.HighestTrackNumber(), 1000);
}

namespace {
// Runs the walk in a child process that, when this one is root, becomes
// nobody first: root may read a file of mode 000. The result comes back as
// lines "path" for a file and "! path: reason" for an unreadable entry,
// below root.
std::vector<std::string> WalkAsUser(const std::string& root, const std::vector<std::string>& folders,
                                    const std::set<TFileIdentity>& skip)
{
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(1);
        std::set<TFileIdentity> seen = skip;
        const TFolderWalk walk = WalkFolders(folders, seen);
        std::string text;
        for (const std::string& path : walk.Paths) text += path.substr(root.size() + 1) + "\n";
        for (const TUnreadable& u : walk.Unreadable)
            text += "! " + u.Path.substr(root.size() + 1) + ": " + u.Reason + "\n";
        (void)!::write(fds[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, (size_t)n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

TFileIdentity IdOf(const std::string& path)
{
    struct stat st = {};
    ::stat(path.c_str(), &st);
    return {st.st_dev, st.st_ino};
}
} // namespace

// A game folder with links, a hard link, a pipe, the output folder inside it
// and entries that cannot be read.
TEST(FolderWalkTest, EveryRegularFileOnceInOrderWithoutFollowingFolderLinks)
{
    TempDir dir;
    const std::string root = dir.File("game"), outside = dir.File("elsewhere");
    for (const std::string& folder : {root, root + "/b", root + "/b/deep", root + "/out", root + "/z", outside})
        fs::create_directory(folder);
    for (const char* file : {"/Z.bin", "/a.bin", "/b/c.bin", "/b/deep/d.bin", "/out/Track001.bik"})
        WriteAll(root + file, {1, 2, 3});
    WriteAll(outside + "/x.bin", {4});
    WriteAll(root + "/secret.bin", {5});
    fs::create_symlink("../a.bin", root + "/b/link-to-a");         // a.bin is listed already
    fs::create_directory_symlink(root + "/b", root + "/d");         // never followed
    fs::create_directory_symlink(dir.Path(), root + "/b/deep/up");  // would loop
    fs::create_symlink(outside + "/x.bin", root + "/e.bin");        // read where it points
    fs::create_hard_link(root + "/b/c.bin", root + "/f.bin");       // the same file as b/c.bin
    fs::create_symlink("missing", root + "/dangling");
    ASSERT_EQ(::mkfifo((root + "/pipe").c_str(), 0644), 0);
    fs::create_directory(root + "/locked");
    WriteAll(root + "/locked/hidden.bin", {6});
    for (const std::string& path : {dir.Path(), root, outside}) fs::permissions(path, fs::perms(0755));
    fs::permissions(root + "/secret.bin", fs::perms::none);
    fs::permissions(root + "/locked", fs::perms::none);

    const std::vector<std::string> walked = WalkAsUser(root, {root}, {IdOf(root + "/out")});
    EXPECT_EQ(walked, (std::vector<std::string>{"Z.bin", "a.bin", "b/c.bin", "b/deep/d.bin", "e.bin",
                                                "! dangling: Datei nicht gefunden",
                                                "! locked: Dateizugriff verweigert",
                                                "! secret.bin: Dateizugriff verweigert"}));

    // Named twice, once through a link: each file once; the link to a.bin
    // is the first way to it now.
    EXPECT_EQ(WalkAsUser(root, {root + "/b", root + "/d", root + "/b/deep"}, {}),
              (std::vector<std::string>{"b/c.bin", "b/deep/d.bin", "b/link-to-a"}));
    fs::permissions(root + "/locked", fs::perms(0755)); // so that a user's run can remove it
}
