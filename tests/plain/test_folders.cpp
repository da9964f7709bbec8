// The folders of a call: the output folder locked against a second call at
// the same time and numbered on after the Track files already there, and
// the tree of input files walked in a stable order.
#include "CarveError.h"
#include "OutputLock.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// A second process that, once started, takes the lock on folder and reports
// through a pipe: 'w' when it starts waiting, 'l' once it holds the lock,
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
                TOutputLock lock(folder, [&] { (void)!::write(reports[1], "w", 1); }, [] { return (int)received; });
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
