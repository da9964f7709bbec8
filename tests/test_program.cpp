// The window program started as from a shell or a file manager: its
// options, a file to run at once, and the signals that end it cleanly.
#include "CarveFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <filesystem>
#include <thread>

#include <QProcess>

namespace fs = std::filesystem;

class ProgramTest : public ::testing::Test {
protected:
    // A copy of the program in a folder of its own, which thus receives the
    // Track files, with a temporary folder of its own for the working copy.
    void SetUp() override
    {
        fs::create_directory(Dir.File("bin"));
        fs::create_directory(Temp);
        fs::copy_file(REELTRAWL_WINDOW, Program);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TMPDIR", QString::fromStdString(Temp));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(Dir.File("config"))); // the window's cut by default
        Process.setProcessEnvironment(env);
        Process.setProgram(QString::fromStdString(Program));
    }
    void TearDown() override
    {
        if (Process.state() != QProcess::NotRunning) Process.kill();
        Process.waitForFinished();
    }

    void Start(const std::vector<std::string>& args)
    {
        QStringList list;
        for (const std::string& a : args) list << QString::fromStdString(a);
        Process.setArguments(list);
        Process.start();
        ASSERT_TRUE(Process.waitForStarted());
    }
    // The exit status, or -1 when the program did not end by itself.
    int Finish()
    {
        Process.waitForFinished(60000);
        return Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
    }
    int64_t TrackSize() const
    {
        std::error_code ec;
        const auto size = fs::file_size(Dir.File("bin/Track001.bik"), ec);
        return ec ? -1 : (int64_t)size;
    }
    // Waits (at most a minute) until the Track file holds at least min bytes.
    void WaitForTrack(int64_t min) const
    {
        for (int i = 0; i < 60000 && TrackSize() < min; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    size_t WorkingCopyCount() const
    {
        size_t n = 0;
        for (const auto& entry : fs::directory_iterator(Temp)) n += entry.path().extension() == ".HEXW";
        return n;
    }

    TempDir Dir;
    const std::string Program = Dir.File("bin/reeltrawl");
    const std::string Temp = Dir.File("tmp");
    QProcess Process;
};

TEST_F(ProgramTest, Options)
{
    struct TCase {
        std::vector<std::string> Args;
        int Code;
        std::string Out, ErrStart;
    };
    const std::vector<TCase> cases = {
        {{"--version"}, 0, "reeltrawl 1.1.0.3\nLizenz: GPL-3.0-or-later", ""},
        {{"--bogus"}, 2, "", "reeltrawl: unbekannte Option --bogus\nAufruf: reeltrawl [DATEI]\n"},
        {{"a.bin", "b.bin"}, 2, "", "reeltrawl: nur eine Datei\nAufruf: reeltrawl [DATEI]\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args[0]);
        Start(c.Args);
        EXPECT_EQ(Finish(), c.Code);
        EXPECT_EQ(Process.readAllStandardOutput().toStdString().substr(0, c.Out.size()), c.Out);
        EXPECT_EQ(Process.readAllStandardError().toStdString().substr(0, c.ErrStart.size()), c.ErrStart);
    }
    Start({"--help"});
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(Process.readAllStandardOutput().toStdString().rfind("Aufruf: reeltrawl [DATEI]\n", 0), 0u);
}

// Stopped while loading or in the middle of a Track file, the program
// removes its working copy and the Track file, and ends with 128 + the signal.
TEST_F(ProgramTest, SignalDuringARunLeavesNoWorkingCopyAndNoShortTrackFile)
{
    const int64_t size = 256 << 20; // one video, copied a chunk at a time
    Bytes data((size_t)size, 'x');
    std::copy_n("BIKi", 4, data.begin());
    const std::string file = Dir.Write("container.bin", data);
    data = {};
    const auto workingCopySize = [&]() -> int64_t {
        for (const auto& entry : fs::directory_iterator(Temp))
            if (entry.path().extension() == ".HEXW") return (int64_t)entry.file_size();
        return -1;
    };
    const std::vector<std::pair<const char*, std::function<int64_t()>>> phases = {
        {"loading", workingCopySize},
        {"extracting", [&] { return TrackSize(); }},
    };
    for (const auto& [phase, progress] : phases) {
        SCOPED_TRACE(phase);
        Start({file});
        for (int i = 0; i < 60000 && progress() <= 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::kill((pid_t)Process.processId(), SIGSTOP);
        const int64_t done = progress();
        ::kill((pid_t)Process.processId(), SIGTERM);
        ::kill((pid_t)Process.processId(), SIGCONT);
        EXPECT_EQ(Finish(), 128 + SIGTERM);
        EXPECT_GT(done, 0);
        EXPECT_LT(done, size); // it was stopped halfway
        EXPECT_EQ(TrackSize(), -1);
        EXPECT_EQ(WorkingCopyCount(), 0u);
    }
}

// A file of 2 GiB or more runs on the engine: stopped in the middle of its
// Track file, the program leaves neither that file nor its own folder.
TEST_F(ProgramTest, SignalDuringARunOnTheEngineLeavesNothingHalfDone)
{
    const std::string file = Dir.File("huge.bin");
    WriteAll(file, {'B', 'I', 'K', 'i'});
    fs::resize_file(file, 3LL << 30);
    const auto written = [&] { return UnnamedFileSize(Process.processId(), Dir.File("bin")); };
    Start({file});
    for (int i = 0; i < 60000 && written() <= 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GT(written(), 0);
    ::kill((pid_t)Process.processId(), SIGTERM);
    EXPECT_EQ(Finish(), 128 + SIGTERM);
    EXPECT_EQ(Entries(Dir.File("bin")), std::vector<std::string>{"reeltrawl"});
}

// Told to end while idle (Ctrl+C in the terminal, a closed terminal), the
// program keeps the finished Track file and removes its working copy.
TEST_F(ProgramTest, SignalWhileIdleEndsWithItsStatus)
{
    const std::string file = Dir.Write("container.bin", WithSignatures(5000, {{0, "BIKi"}}));
    for (int signal : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        fs::remove(Dir.File("bin/Track001.bik"));
        Start({file});
        WaitForTrack(5000);
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the run ends after its last chunk
        EXPECT_EQ(WorkingCopyCount(), 1u);
        ::kill((pid_t)Process.processId(), signal);
        EXPECT_EQ(Finish(), 128 + signal);
        EXPECT_EQ(TrackSize(), 5000);
        EXPECT_EQ(WorkingCopyCount(), 0u);
    }
}

// Without a graphical session both window programs say so in German, point
// to the command line, and end with status 1.
TEST_F(ProgramTest, WithoutADisplayTheWindowProgramsPointToTheCommandLine)
{
    for (const char* program : {REELTRAWL_WINDOW, REELTRAWL_VIEW}) {
        for (const char* display : {"", ":987"}) { // none, and one nobody serves
            SCOPED_TRACE(std::string(program) + " DISPLAY=" + display);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove("QT_QPA_PLATFORM");
            env.remove("WAYLAND_DISPLAY");
            env.insert("DISPLAY", display);
            Process.setProcessEnvironment(env);
            Process.setProgram(program);
            Start({});
            EXPECT_EQ(Finish(), 1);
            const std::string name = fs::path(program).filename().string();
            EXPECT_EQ(Process.readAllStandardError().toStdString(),
                      name + ": Das Programm braucht eine grafische Sitzung (X11 oder Wayland), und es ist keine "
                             "erreichbar.\nOhne grafische Sitzung sucht und schreibt reeltrawl-cli die Videos: "
                             "reeltrawl-cli DATEI\n");
        }
    }
}
