// The decoding worker: confined by its filter and limits, and a worker that
// crashes, hangs, breaks the protocol or is forbidden a call costs one
// verdict, never the run; pictures and MP4s are written as safely as Track
// files; the window decodes a Track file only while it is the one written.
#include "DecodeFiles.h"
#include "DecoderPool.h"
#include "DecoderProcess.h"
#include "CheckText.h"
#include "Source.h"
#include "WrittenTrack.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
extern char** environ;

namespace {
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A line "Name:\tvalue" of a process's status.
std::string StatusField(pid_t pid, const std::string& name)
{
    const std::string status = ReadText("/proc/" + std::to_string(pid) + "/status");
    const size_t at = status.find("\n" + name + ":");
    if (at == std::string::npos) return "";
    const size_t value = status.find_first_not_of(" \t", at + name.size() + 2);
    return status.substr(value, status.find('\n', value) - value);
}

// The descriptors a process holds.
std::vector<std::string> Descriptors(pid_t pid)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
        names.push_back(entry.path().filename().string());
    return names;
}

// The bytes a process has read, -1 once it is gone.
int64_t ReadBytes(pid_t pid)
{
    const std::string io = ReadText("/proc/" + std::to_string(pid) + "/io");
    const size_t at = io.find("rchar: ");
    return at == std::string::npos ? -1 : std::stoll(io.substr(at + 7));
}

// Sets an environment variable for the guard's lifetime.
class TEnvironment {
public:
    TEnvironment(const char* name, const std::string& value) : FName(name) { ::setenv(name, value.c_str(), 1); }
    ~TEnvironment() { ::unsetenv(FName); }

private:
    const char* FName;
};

TDecodeRequest CheckOf(const TByteReader& reader, std::function<bool(int64_t, int64_t)> go = nullptr)
{
    TDecodeRequest request;
    request.Reader = &reader;
    request.Length = reader.Size();
    request.Continue = go ? std::move(go) : [](int64_t, int64_t) { return true; };
    return request;
}

// reeltrawl-cli under sh, started in the background; stdout to a file.
struct TRunningCli {
    pid_t Pid;
    explicit TRunningCli(const std::string& args)
    {
        const std::string command = "exec " + std::string(REELTRAWL_CLI) + " " + args;
        const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
        if (::posix_spawn(&Pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) Pid = -1;
    }
    // Its exit status, -signal when a signal ended it.
    int Wait() const
    {
        int status = 0;
        ::waitpid(Pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    // Its decoding worker, once it has started one.
    pid_t Worker() const { return AwaitChildProcess(Pid); }
};

QJsonArray JsonOf(const std::string& path) { return QJsonDocument::fromJson(QByteArray::fromStdString(ReadText(path))).array(); }
} // namespace

class DecoderSandboxTest : public ::testing::Test {
protected:
    TempDir Dir;
};

TEST_F(DecoderSandboxTest, TheWorkerRunsUnderItsFilterWithOnlyItsSocket)
{
    const TSource video(Dir.Write("long.bik", StillBink(20000)));
    TDecoderProcess worker;
    std::string seccomp, noNewPrivs;
    std::vector<std::string> descriptors;
    const TDecodeOutcome outcome = worker.Run(CheckOf(video, [&](int64_t done, int64_t) {
        if (done == 0) return true; // still starting
        seccomp = StatusField(worker.Pid(), "Seccomp");
        noNewPrivs = StatusField(worker.Pid(), "NoNewPrivs");
        descriptors = Descriptors(worker.Pid());
        return false;
    }));
    EXPECT_EQ(seccomp, "2");
    EXPECT_EQ(noNewPrivs, "1");
    EXPECT_EQ(descriptors, std::vector<std::string>{"0"});
    // A stop ends the worker.
    EXPECT_TRUE(outcome.Stopped);
    EXPECT_FALSE(worker.Alive());
}

// Workers that do what no decoder may: each costs one verdict, with its
// reason, and the next request gets a fresh worker that decodes.
TEST_F(DecoderSandboxTest, AFailedWorkerCostsOneVerdict)
{
    const std::string silent = Dir.Write("silent.sh", Text("#!/bin/sh\nexec sleep 60\n"));
    const std::string garbage = Dir.Write("garbage.sh", Text("#!/bin/sh\nprintf 'ABCDEFGHIJKLMNOP' >&0\nexec sleep 60\n"));
    ::chmod(silent.c_str(), 0755);
    ::chmod(garbage.c_str(), 0755);
    const struct {
        std::string Worker;
        std::string Verdict;
    } cases[] = {
        // The test build's worker opens a file once its filter is on.
        {REELTRAWL_DECODER_ESCAPES, "nicht geprüft: Dekoder abgestürzt (Signal 31)"},
        {silent, "nicht geprüft: Dekoder antwortet nicht (nach 1 s)"},
        {garbage, "nicht geprüft: Dekoder antwortet fehlerhaft: Nachricht zu groß (1212630597 Bytes)"},
    };
    const TSource video(Dir.Write("video.bik", EncodeBink(BinkTestMovie(32, 32, 2, 1, 'i'))));
    const TEnvironment deadline("REELTRAWL_DECODER_DEADLINE", "1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Worker);
        TDecoderPool workers;
        {
            const TEnvironment chosen("REELTRAWL_DECODER", c.Worker);
            EXPECT_EQ(CheckText(workers.Run(CheckOf(video)).Check), c.Verdict);
        }
        EXPECT_EQ(CheckText(workers.Run(CheckOf(video)).Check), "abspielbar (2 von 2 Frames)");
    }
}

// A worker killed or stopped in the middle of --verify over 400 videos: the
// run ends as usual, and only that worker's video has no verdict.
TEST_F(DecoderSandboxTest, VerifyOutlivesAWorkerKilledOrStopped)
{
    std::vector<Bytes> videos;
    for (int i = 0; i < 400; ++i) videos.push_back(StillBink(20));
    const std::string container = Dir.Write("game.dat", Concat(videos));
    const TEnvironment deadline("REELTRAWL_DECODER_DEADLINE", "1");
    const struct {
        int Signal;
        std::string Reason;
    } cases[] = {{SIGSEGV, "Dekoder abgestürzt (Signal 11)"}, {SIGSTOP, "Dekoder antwortet nicht (nach 1 s)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Signal);
        const std::string json = Dir.File("videos" + std::to_string(c.Signal) + ".json");
        const TRunningCli cli("--json --list --verify " + container + " >" + json + " 2>/dev/null");
        const pid_t worker = cli.Worker();
        ASSERT_GT(worker, 0);
        // In the middle: once the worker has read a quarter of the videos.
        for (int64_t read = 0; read >= 0 && read < (int64_t)fs::file_size(container) / 4; read = ReadBytes(worker))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::kill(worker, c.Signal);
        EXPECT_EQ(cli.Wait(), 0);
        const QJsonArray all = JsonOf(json);
        ASSERT_EQ(all.size(), 400);
        int judged = 0;
        for (const QJsonValue& v : all) {
            const QJsonObject video = v.toObject();
            if (video["playable"].toBool()) ++judged;
            else {
                EXPECT_TRUE(video["playable"].isNull());
                EXPECT_EQ(video["decode_error"].toString().toStdString(), c.Reason);
            }
        }
        EXPECT_EQ(judged, 399);
    }
}

// Pictures and MP4s take no file they may not: an input, a link's target,
// or a file already there without --overwrite.
TEST_F(DecoderSandboxTest, PicturesAndMp4sNeverTakeAnotherFile)
{
    const Bytes video = Padded(EncodeBink(BinkTestMovie(64, 48, 6, 1, 'i')));
    const std::string out = Dir.File("out");
    const std::string victim = Dir.Write("victim", Text("keep"));
    const struct {
        const char* Name;
        const char* Options;
        std::string Taken; // the file in the way, "out/..."
        bool Input;        // it is the container
        bool Link;         // it links to victim
        std::string Error;
    } cases[] = {
        {"an input", "--thumbnails --overwrite", "Track001.png", true, false,
         "Die Datei OUT/Track001.png ist die gewählte Datei OUT/Track001.png: nicht überschrieben"},
        {"a link", "--thumbnails", "Track001.png", false, true, "Die Datei OUT/Track001.png gibt es schon: nicht überschrieben"},
        {"an MP4 already there", "--convert mp4", "Track001.mp4", false, false,
         "Die Datei OUT/Track001.mp4 gibt es schon: nicht überschrieben"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(out);
        fs::create_directory(out);
        const std::string taken = out + "/" + c.Taken;
        if (c.Link) fs::create_symlink(victim, taken);
        else Dir.Write("out/" + c.Taken, c.Input ? video : Text("keep"));
        const std::string container = c.Input ? taken : Dir.Write("game.dat", video);
        const std::string json = Dir.File("videos.json"), errors = Dir.File("errors.txt");
        EXPECT_EQ(TRunningCli(std::string("--json ") + c.Options + " --output-dir " + out + " " + container + " >" +
                              json + " 2>" + errors)
                      .Wait(),
                  1);
        std::string error = c.Error;
        for (size_t at; (at = error.find("OUT")) != std::string::npos;) error.replace(at, 3, out);
        EXPECT_NE(ReadText(errors).find(error), std::string::npos) << ReadText(errors);
        EXPECT_EQ(ReadText(c.Link ? victim : taken), c.Input ? std::string(video.begin(), video.end()) : "keep");
        // The Track file written is reported all the same.
        const QJsonArray videos = JsonOf(json);
        ASSERT_EQ(videos.size(), 1);
        EXPECT_EQ(videos[0].toObject()["track"].toString().toStdString(), out + "/Track001.bik");
    }
}

// With --overwrite, a video that gets no picture or MP4 takes the earlier
// run's away; and one whose picture and MP4 do not fit on the disk is still
// reported, with nothing begun left behind.
TEST_F(DecoderSandboxTest, OutputsOfAnEarlierRunAndAFullDisk)
{
    const std::string out = Dir.File("out");
    const std::string playable = Dir.Write("playable.bik", EncodeBink(BinkTestMovie(64, 48, 6, 1, 'i')));
    TBinkSpec bink2;
    bink2.Signature = "KB2j";
    const std::string undecodable = Dir.Write("bink2.bik", MakeBink(bink2));
    const std::string options = " --exact --thumbnails --convert mp4 --output-dir " + out + " ";
    EXPECT_EQ(TRunningCli(options + playable + " >/dev/null 2>&1").Wait(), 0);
    EXPECT_EQ(Entries(out), (std::vector<std::string>{"Track001.bik", "Track001.mp4", "Track001.png"}));
    EXPECT_EQ(TRunningCli("--overwrite" + options + undecodable + " >/dev/null 2>&1").Wait(), 0);
    EXPECT_EQ(Entries(out), (std::vector<std::string>{"Track001.bik"}));

    const TSmallDisk disk((int)fs::file_size(playable) + 4096);
    ASSERT_TRUE(disk.Mounted());
    const std::string json = Dir.File("videos.json");
    EXPECT_EQ(TRunningCli("--json --thumbnails --convert mp4 --output-dir " + disk.Path() + " " + playable + " >" + json +
                          " 2>/dev/null")
                  .Wait(),
              1);
    const QJsonArray videos = JsonOf(json);
    ASSERT_EQ(videos.size(), 1);
    EXPECT_EQ(videos[0].toObject()["track"].toString().toStdString(), disk.Path() + "/Track001.bik");
    for (const auto& entry : fs::directory_iterator(disk.Path()))
        EXPECT_GT(fs::file_size(entry.path()), 0u) << entry.path();
}

// kill -9 in the middle of a conversion leaves the Track file and nothing else.
TEST_F(DecoderSandboxTest, KillDuringConversionLeavesNoPartOfTheMp4)
{
    const std::string out = Dir.File("out");
    const std::string video = Dir.Write("long.bik", StillBink(50000));
    const TRunningCli cli("--convert mp4 --output-dir " + out + " " + video + " >/dev/null 2>&1");
    ASSERT_GT(cli.Worker(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ::kill(cli.Pid, SIGKILL);
    EXPECT_EQ(cli.Wait(), -SIGKILL);
    EXPECT_EQ(Entries(out), std::vector<std::string>{"Track001.bik"});
}

// The window's opener of a Track file: the file written, else why not.
TEST_F(DecoderSandboxTest, ATrackFileIsDecodedOnlyWhileItIsTheOneWritten)
{
    const Bytes video = EncodeBink(BinkTestMovie(32, 32, 2, 1, 'i'));
    const std::string track = Dir.Write("Track001.bik", video);
    const auto open = OpenWrittenTrack(track, (int64_t)video.size());
    EXPECT_EQ(open()->Size(), (int64_t)video.size());
    const auto failure = [&] {
        try {
            open();
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    // Another file of the same size under its name.
    fs::rename(Dir.Write("other.bik", video), track);
    EXPECT_EQ(failure(), "Die Track-Datei ist seit dem Lauf eine andere (ersetzt oder verändert): " + track);
    fs::remove(track);
    EXPECT_EQ(failure(), "Die Track-Datei gibt es nicht mehr (seit dem Lauf gelöscht oder verschoben): " + track);
}
