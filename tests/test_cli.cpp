// reeltrawl-cli run as a program: every flag, its output streams, its exit
// status, and how it ends on bad input and on signals.
#include "BinkMaker.h"
#include "DecodeFiles.h"
#include "SmackerMaker.h"
#include "CarveFiles.h"
#include "FactText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
struct TCliResult {
    int Code;
    std::string Out, Err;
};

void Start(QProcess& process, const std::vector<std::string>& args, const std::string& workDir)
{
    process.setProgram(REELTRAWL_CLI);
    QStringList list;
    for (const std::string& a : args) list << QString::fromStdString(a);
    process.setArguments(list);
    if (!workDir.empty()) process.setWorkingDirectory(QString::fromStdString(workDir));
    process.start();
    process.closeWriteChannel(); // stdin is no terminal
}

TCliResult Finish(QProcess& process)
{
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

TCliResult RunCli(const std::vector<std::string>& args, const std::string& workDir = {})
{
    QProcess process;
    Start(process, args, workDir);
    return Finish(process);
}

const std::string Loading = "Datei wird geladen. Bitte warten...\n";
const std::string Started = "Engine gestartet.\n";
const std::string RunLines = Loading + Started + "Daten werden extrahiert. Bitte warten...\n" +
                             "Daten erfolgreich extrahiert!\n";

Bytes Slice(const Bytes& data, size_t from, size_t count)
{
    return Bytes(data.begin() + from, data.begin() + std::min(data.size(), from + count));
}
} // namespace

class CliTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directory(Out); }
    void ClearOut()
    {
        fs::remove_all(Out);
        fs::create_directory(Out);
    }
    // A sparse file of 4 GiB whose first video ends at 256 MiB: its copy
    // begins while the search goes on, and takes a while.
    std::string LongVideos(const std::string& name = "big.bin") const
    {
        const std::string big = Dir.File(name);
        WriteAll(big, WithSignatures(4096, {{0, "BIKi"}}));
        EXPECT_EQ(::truncate(big.c_str(), 4ll << 30), 0);
        FILE* f = std::fopen(big.c_str(), "r+b");
        std::fseek(f, 256 << 20, SEEK_SET);
        std::fwrite("BIKi", 1, 4, f);
        std::fclose(f);
        return big;
    }
    // What a stop may leave of LongVideos in Out: nothing, or its first video
    // whole when the copy finished before the signal came (a loaded machine);
    // never a part of one, never a hidden file.
    void ExpectNothingHalfWritten() const
    {
        const std::vector<std::string> left = Entries(Out);
        if (left.empty()) return;
        ASSERT_EQ(left, std::vector<std::string>{"Track001.bik"});
        EXPECT_EQ(fs::file_size(Out + "/Track001.bik"), uintmax_t(256) << 20);
    }
    // Until process writes a Track file into Out (unnamed until complete).
    bool WaitForTrackWriting(const QProcess& process) const
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (UnnamedFileSize(process.processId(), Out) <= 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return UnnamedFileSize(process.processId(), Out) > 0;
    }

    TempDir Dir;
    const std::string Out = Dir.File("out");
};

TEST_F(CliTest, WritesTracksNumberedAcrossFiles)
{
    const Bytes first = WithSignatures(12000, {{0, "BIKi"}, {5000, "BIKie"}, {9000, "BIKi"}});
    const Bytes second = WithSignatures(7000, {{10, "BIKh"}, {4000, "BIKh"}});
    const std::string a = Dir.Write("first.bin", first), b = Dir.Write("second.bin", second);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--output-dir", Out, a, b}, {"--output-dir=" + Out, a, b}}) {
        ClearOut();
        const TCliResult r = RunCli(args);
        EXPECT_EQ(r.Code, 0);
        EXPECT_EQ(r.Out, RunLines + RunLines);
        EXPECT_EQ(r.Err, ""); // no progress bar when stderr is no terminal
        ASSERT_EQ(Entries(Out), (std::vector<std::string>{"Track001.bik", "Track002.bik", "Track003.bik", "Track004.bik"}));
        EXPECT_EQ(ReadAll(Out + "/Track001.bik"), Slice(first, 0, 10240));
        EXPECT_EQ(ReadAll(Out + "/Track002.bik"), Slice(first, 9000, 3000));
        EXPECT_EQ(ReadAll(Out + "/Track003.bik"), Slice(second, 10, 4096));
        EXPECT_EQ(ReadAll(Out + "/Track004.bik"), Slice(second, 4000, 3000));
    }
    ClearOut();
    EXPECT_EQ(RunCli({a}, Out).Code, 0); // the current folder by default
    EXPECT_EQ(Entries(Out).size(), 2u);
}

TEST_F(CliTest, ExitStatusAnswersAndErrors)
{
    const std::string unknown = Dir.Write("unknown.bin", WithSignatures(6000, {{0, "BIKb"}, {3000, "BIKb"}}));
    const std::string good = Dir.Write("good.bin", WithSignatures(3000, {{0, "BIKi"}}));
    const std::string none = Dir.Write("none.bin", WithSignatures(3000, {}));
    const std::string tail = Dir.Write("tail.bin", WithSignatures(3000, {{2997, "BIK"}}));
    const std::string missing = Dir.File("missing.bin");
    const std::string fifo = Dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto cannotLoad = [](const std::string& file, const std::string& reason) {
        return "Datei kann nicht geladen werden: " + file + " (" + reason + ")\n";
    };
    struct TCase {
        std::vector<std::string> Args;
        int Code;
        std::string Err;
        size_t TrackCount;
        std::string LastLine;
    };
    const std::vector<TCase> cases = {
        {{"--yes", unknown}, 0, "", 2, "Daten erfolgreich extrahiert!"},
        {{"--no", unknown, good}, 3, "", 0, "Engine gestartet."}, // No ends the program: good.bin is not run
        {{unknown}, 3, "", 0, "Engine gestartet."},               // stdin is no terminal: No
        {{none}, 0, "", 0, "Keine Bink-Videos gefunden!"},
        {{tail, good}, 1, "Signatur ohne folgendes Byte am Dateiende: " + tail + " (Position 3000)\n", 1,
         "Daten erfolgreich extrahiert!"},
        {{missing, good}, 1, cannotLoad(missing, "Datei nicht gefunden"), 1, "Daten erfolgreich extrahiert!"},
        {{fifo, good}, 1, cannotLoad(fifo, "keine reguläre Datei, sondern eine Pipe"), 1,
         "Daten erfolgreich extrahiert!"},
        {{Dir.Path(), good}, 1, cannotLoad(Dir.Path(), "ist ein Ordner"), 1, "Daten erfolgreich extrahiert!"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args[0] + " " + c.Args[1 % c.Args.size()]);
        ClearOut();
        std::vector<std::string> args = {"--output-dir", Out};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const auto start = std::chrono::steady_clock::now();
        const TCliResult r = RunCli(args);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)); // a pipe never blocks
        EXPECT_EQ(r.Code, c.Code);
        EXPECT_EQ(r.Err, c.Err);
        EXPECT_EQ(Entries(Out).size(), c.TrackCount);
        const std::string last = r.Out.substr(r.Out.rfind('\n', r.Out.size() - 2) + 1);
        EXPECT_EQ(last, c.LastLine + "\n");
    }
}

// Output that cannot be written is an error, never a silent success.
TEST_F(CliTest, LostOutputIsAnError)
{
    const std::string file = Dir.Write("c.bin", WithSignatures(3000, {{0, "BIKi"}}));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--list", file}, {"--json", "--list", file}, {"--output-dir", Out, file}}) {
        SCOPED_TRACE(args[0]);
        QProcess process;
        process.setStandardOutputFile("/dev/full");
        Start(process, args, {});
        const TCliResult r = Finish(process);
        EXPECT_EQ(r.Code, 1);
        const std::string error = "Ausgabe kann nicht geschrieben werden: Standardausgabe (Zu wenig Speicherplatz)\n";
        ASSERT_GE(r.Err.size(), error.size());
        EXPECT_EQ(r.Err.substr(r.Err.size() - error.size()), error);
    }
}

// --exact, --list and --json on two real videos with other data around them
// and a stray signature between them.
TEST_F(CliTest, ExactListAndJson)
{
    TBinkSpec spec;
    spec.Frames = 50;
    spec.Width = 640;
    spec.Height = 480;
    spec.FpsNum = 30;
    spec.AudioTracks = 1;
    const Bytes first = MakeBink(spec);
    spec.Signature = "KB2j";
    spec.Seed = 2;
    const Bytes second = MakeBink(spec);
    Bytes stray = WithSignatures(3000, {{1000, "BIKi"}});
    const Bytes data = Concat({WithSignatures(4096, {}), first, stray, second, WithSignatures(5000, {})});
    const std::string file = Dir.Write("game.dat", data);
    const int64_t strayAt = 4096 + (int64_t)first.size() + 1000;
    const int64_t secondAt = 4096 + (int64_t)first.size() + 3000;

    TCliResult r = RunCli({"--exact", "--output-dir", Out, file});
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(r.Out, Loading + Started + "Daten werden extrahiert. Bitte warten...\nKein Video bei Offset " +
                         std::to_string(strayAt) + " (BIKi): Frames nicht zwischen 1 und 1000000\n" +
                         "Daten erfolgreich extrahiert!\n");
    EXPECT_EQ(ReadAll(Out + "/Track001.bik"), first);
    EXPECT_EQ(ReadAll(Out + "/Track002.bik"), second);

    ClearOut();
    r = RunCli({"--exact", "--list", "--output-dir", Out, file});
    EXPECT_EQ(r.Code, 0);
    EXPECT_TRUE(Entries(Out).empty());
    EXPECT_EQ(r.Err, Loading + Started);
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> l;
        for (size_t at = 0, next; (next = r.Out.find('\n', at)) != std::string::npos; at = next + 1)
            l.push_back(r.Out.substr(at, next - at));
        return l;
    }();
    ASSERT_EQ(lines.size(), 5u) << r.Out;
    EXPECT_EQ(lines[0], file + ":");
    EXPECT_EQ(lines[1], "  Nr.        Offset                Länge  Signatur  Bild            Frames  Bilder/s      Dauer  "
                        "Tonspuren  Urteil");
    const std::string length = GroupedNumber((int64_t)first.size()) + " Bytes";
    EXPECT_EQ(lines[2], "    1        0x1000  " + std::string(19 - length.size(), ' ') + length +
                            "  BIKi      640 × 480           50     30,00      1,7 s          1  gültig");
    EXPECT_NE(lines[3].find("BIKi      –  "), std::string::npos);
    EXPECT_NE(lines[3].find("ungültig: Frames nicht zwischen 1 und 1000000"), std::string::npos);
    EXPECT_EQ(lines[4].rfind("    2  ", 0), 0u);

    // One JSON document on stdout and nothing else; the table's facts in it.
    for (const bool list : {true, false}) {
        SCOPED_TRACE(list ? "--list" : "writing");
        ClearOut();
        std::vector<std::string> args = {"--json", "--exact", "--output-dir", Out, file};
        if (list) args.insert(args.begin(), "--list");
        r = RunCli(args);
        EXPECT_EQ(r.Code, 0);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.Out), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << r.Out;
        const QJsonArray videos = doc.array();
        ASSERT_EQ(videos.size(), 3);
        const QJsonObject v = videos[2].toObject();
        EXPECT_EQ(v["file"].toString().toStdString(), file);
        EXPECT_EQ(v["offset"].toInteger(), secondAt);
        EXPECT_EQ(v["signature"].toString(), "KB2j");
        EXPECT_EQ(v["length"].toInteger(), (qint64)second.size());
        EXPECT_EQ(v["number"].toInt(), 2);
        EXPECT_EQ(v["track"].isNull(), list);
        if (!list) {
            EXPECT_EQ(v["track"].toString().toStdString(), Out + "/Track002.bik");
        }
        const QJsonObject h = v["header"].toObject();
        EXPECT_TRUE(h["valid"].toBool());
        EXPECT_TRUE(h["problem"].isNull());
        EXPECT_EQ(h["declared_size"].toInteger(), (qint64)second.size());
        EXPECT_EQ(h["frames"].toInt(), 50);
        EXPECT_EQ(h["width"].toInt(), 640);
        EXPECT_EQ(h["height"].toInt(), 480);
        EXPECT_EQ(h["fps_num"].toInt(), 30);
        EXPECT_EQ(h["fps_den"].toInt(), 1);
        EXPECT_EQ(h["audio_tracks"].toInt(), 1);
        const QJsonObject skipped = videos[1].toObject();
        EXPECT_TRUE(skipped["number"].isNull());
        EXPECT_EQ(skipped["offset"].toInteger(), strayAt);
        EXPECT_EQ(skipped["length"].toInteger(), 0);
        EXPECT_EQ(skipped["header"].toObject()["problem"].toString().toStdString(),
                  "Frames nicht zwischen 1 und 1000000");
        EXPECT_EQ(Entries(Out).size(), list ? 0u : 2u);
        EXPECT_EQ(r.Err.substr(0, Loading.size() + Started.size()), Loading + Started);
    }

    // The window's cut, listed: the stray signature ends the first video.
    r = RunCli({"--list", "--json", file});
    const QJsonArray seed = QJsonDocument::fromJson(QByteArray::fromStdString(r.Out)).array();
    ASSERT_EQ(seed.size(), 2);
    EXPECT_EQ(seed[0].toObject()["length"].toInteger(), ((strayAt - 4096) / 2048 + 1) * 2048);
    EXPECT_EQ(seed[1].toObject()["offset"].toInteger(), strayAt);
}

TEST_F(CliTest, UsageHelpAndVersion)
{
    const std::string file = Dir.Write("c.bin", WithSignatures(3000, {{0, "BIKi"}}));
    const std::vector<std::vector<std::string>> wrong = {
        {}, {"--yes", "--no", file}, {"--bogus", file}, {"--output-dir", file, file}, {"--output-dir", file + "/x", file},
        {"--output-dir"}, {"--formats", "bink", file}, {"--exact", "--formats", "bink,", file}, {"--exact", "--formats"}};
    for (const auto& args : wrong) {
        const TCliResult r = RunCli(args);
        EXPECT_EQ(r.Code, 2);
        EXPECT_NE(r.Err.find("Aufruf: reeltrawl-cli"), std::string::npos);
        EXPECT_EQ(r.Out, "");
    }
    const TCliResult unknown = RunCli({"--exact", "--formats=bink,mkv", file});
    EXPECT_EQ(unknown.Err.rfind("reeltrawl-cli: --formats: unbekanntes Format \"mkv\"; bekannt sind bink, smacker", 0), 0u);
    const TCliResult help = RunCli({"--help"});
    EXPECT_EQ(help.Code, 0);
    EXPECT_EQ(help.Out.rfind("Aufruf: reeltrawl-cli [OPTION...] DATEI...\n", 0), 0u);
    EXPECT_NE(help.Out.find("Formate: Bink (BIK, KB2), Smacker (SMK2, SMK4)"), std::string::npos);
    // A missing output folder is made, with its parents.
    EXPECT_EQ(RunCli({"--output-dir", Dir.File("new/sub"), file}).Code, 0);
    EXPECT_EQ(Entries(Dir.File("new/sub")), std::vector<std::string>{"Track001.bik"});
    const TCliResult version = RunCli({"--version"});
    EXPECT_EQ(version.Code, 0);
    EXPECT_EQ(version.Out.rfind("reeltrawl-cli 1.1.0.3\nLizenz: GPL-3.0-or-later", 0), 0u);
}

// --formats keeps the exact cut to the formats named: the others' videos are
// no candidates, not even skipped ones.
TEST_F(CliTest, FormatsChooseWhatTheExactCutLooksFor)
{
    const Bytes bink = MakeBink({}), smacker = MakeSmacker({});
    const std::string file = Dir.Write("both.bin", Concat({WithSignatures(777, {}), bink, smacker, WithSignatures(99, {})}));
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
        {{}, {"Track001.bik", "Track002.smk"}},
        {{"--formats", "smacker"}, {"Track001.smk"}},
        {{"--formats=bink"}, {"Track001.bik"}},
        {{"--formats", "smacker,bink,smacker"}, {"Track001.bik", "Track002.smk"}},
    };
    for (const auto& [formats, tracks] : cases) {
        SCOPED_TRACE(formats.empty() ? "all" : formats.back());
        ClearOut();
        std::vector<std::string> args = {"--exact", "--output-dir", Out, file};
        args.insert(args.begin() + 1, formats.begin(), formats.end());
        const TCliResult r = RunCli(args);
        EXPECT_EQ(r.Code, 0) << r.Err;
        EXPECT_EQ(Entries(Out), tracks);
    }
}

// The output is never the input: run on a Track file in its own folder,
// numbering from 1 as --overwrite does.
TEST_F(CliTest, RefusesToOverwriteTheChosenFile)
{
    const Bytes data = WithSignatures(5000, {{0, "BIKi"}});
    const std::string track = Dir.Write("out/Track001.bik", data);
    const TCliResult r = RunCli({"--overwrite", track}, Out);
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Err, "Die Track-Datei ./Track001.bik ist die gewählte Datei " + track + ": nichts geschrieben\n");
    EXPECT_EQ(ReadAll(track), data);
    EXPECT_EQ(Entries(Out), std::vector<std::string>{"Track001.bik"});
}

// A signal during a long copy: the program ends at once with 128 + the
// signal, leaving neither the Track file nor its temporary file.
TEST_F(CliTest, SignalsEndTheRunCleanly)
{
    const std::string big = LongVideos();
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        SCOPED_TRACE(signal);
        ClearOut();
        QProcess process;
        Start(process, {"--output-dir", Out, big}, {});
        // Wait until the Track file is being written.
        ASSERT_TRUE(WaitForTrackWriting(process));
        ::kill((pid_t)process.processId(), signal);
        const TCliResult r = Finish(process);
        EXPECT_EQ(r.Code, 128 + signal);
        ExpectNothingHalfWritten();
    }
}

// A stop while two threads search and a third copies: the program ends at
// once with 130, leaving nothing half-written.
TEST_F(CliTest, StopWhileEveryThreadWorks)
{
    const std::string big = LongVideos();
    QProcess process;
    Start(process, {"--threads", "2", "--output-dir", Out, big}, {});
    ASSERT_TRUE(WaitForTrackWriting(process));
    const auto stopped = std::chrono::steady_clock::now();
    ::kill((pid_t)process.processId(), SIGINT);
    const TCliResult r = Finish(process);
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(2));
    EXPECT_EQ(r.Code, 130);
    ExpectNothingHalfWritten();
}

// Names that are no UTF-8 stay apart in JSON: readable in file and track,
// exact in file_bytes and track_bytes.
TEST_F(CliTest, JsonKeepsNamesThatAreNoUtf8)
{
    const Bytes data = WithSignatures(3000, {{0, "BIKi"}});
    for (const char* name : {"x\xfe.bik", "x\xff.bik"}) WriteAll(Dir.File(name), data);
    fs::create_directory(Dir.File("o\xe9"));
    // Through the shell's printf: the arguments reach the program as bytes.
    const std::string command = "cd '" + Dir.Path() + "' && " + REELTRAWL_CLI +
                                " --json --output-dir \"$(printf 'o\\351')\" \"$(printf 'x\\376.bik')\" "
                                "\"$(printf 'x\\377.bik')\" >json.txt 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const Bytes json = ReadAll(Dir.File("json.txt"));
    const QJsonArray videos =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(json.data()), (int)json.size())).array();
    ASSERT_EQ(videos.size(), 2);
    const std::vector<std::pair<std::string, std::string>> expected = {{"x\\xfe.bik", "o\\xe9/Track001.bik"},
                                                                       {"x\\xff.bik", "o\\xe9/Track002.bik"}};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject v = videos[i].toObject();
        EXPECT_EQ(v["file"].toString(), QString::fromUtf8("x\uFFFD.bik"));
        EXPECT_EQ(v["file_bytes"].toString().toStdString(), expected[i].first);
        EXPECT_EQ(v["track"].toString(), QString::fromUtf8("o\uFFFD/Track00") + QString::number(i + 1) + ".bik");
        EXPECT_EQ(v["track_bytes"].toString().toStdString(), expected[i].second);
    }
    EXPECT_EQ(ReadAll(Dir.File("o\xe9/Track002.bik")), Slice(data, 0, 3000));
    // A name that is UTF-8 gets no such field.
    const TCliResult plain = RunCli({"--json", "--list", Dir.Write("ä\\.bin", data)});
    const QJsonObject v = QJsonDocument::fromJson(QByteArray::fromStdString(plain.Out)).array()[0].toObject();
    EXPECT_EQ(v["file"].toString().toStdString(), Dir.File("ä\\.bin"));
    EXPECT_FALSE(v.contains("file_bytes"));
}

// No Track file is written over any file of the call, named before or after
// the file being run, even with --overwrite.
TEST_F(CliTest, NeverWritesOverAnInput)
{
    const Bytes game = WithSignatures(5000, {{0, "BIKi"}});
    const Bytes kept = WithSignatures(3000, {});
    Dir.Write("out/game.dat", game);
    const std::string track = Dir.Write("out/Track001.bik", kept);
    const TCliResult r = RunCli({"--overwrite", "game.dat", "Track001.bik"}, Out);
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Err, "Die Track-Datei ./Track001.bik ist die gewählte Datei Track001.bik: nichts geschrieben\n");
    EXPECT_EQ(ReadAll(track), kept);
    EXPECT_EQ(Entries(Out), (std::vector<std::string>{"Track001.bik", "game.dat"}));
}

// A game folder: every file below it read once in sorted order, numbering on
// across them; a link back to the folder not followed, the output folder
// inside it not read, a file that cannot be read named and counted; a video
// in two containers written once; the hashes those of the Track files.
TEST_F(CliTest, FoldersHashesAndDuplicates)
{
    TSmackerSpec smacker;
    smacker.RingFrame = true;
    const Bytes shared = MakeSmacker(smacker);
    TBinkSpec other;
    other.Seed = 3;
    const Bytes first = MakeBink({}), last = MakeBink(other);
    const std::string game = Dir.File("game"), out = game + "/out";
    fs::create_directories(game + "/sub");
    fs::create_directory(out);
    Dir.Write("game/a.pak", Concat({WithSignatures(1000, {}), first, shared}));
    Dir.Write("game/sub/b.pak", Concat({shared, WithSignatures(10, {}), last}));
    Dir.Write("game/out/Track005.bik", first); // an earlier run's: kept, and not read
    fs::create_directory_symlink(game, game + "/loop");
    fs::create_symlink(Dir.File("nowhere"), game + "/gone.pak");

    const TCliResult r = RunCli({"--exact", "-r", "--hash", "--unique", "--output-dir", out, game});
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Err, "Datei kann nicht geladen werden: " + game + "/gone.pak (Datei nicht gefunden)\n");
    EXPECT_EQ(Entries(out), (std::vector<std::string>{"Track005.bik", "Track006.bik", "Track007.smk", "Track008.bik"}));
    EXPECT_EQ(ReadAll(out + "/Track007.smk"), shared);
    EXPECT_EQ(ReadAll(out + "/Track008.bik"), last);
    EXPECT_NE(r.Out.find("Video bei Offset 0 gleicht Nr. 7 (" + out + "/Track007.smk): nicht noch einmal geschrieben\n"),
              std::string::npos);
    EXPECT_EQ(r.Out.substr(r.Out.rfind('\n', r.Out.size() - 2) + 1),
              "2 Dateien gelesen, 3 Videos geschrieben, 1 Datei nicht lesbar\n");

    // The hash lines are what sha256sum says of the Track files.
    std::string hashes;
    for (size_t at = 0, next; (next = r.Out.find('\n', at)) != std::string::npos; at = next + 1)
        if (next - at > 66 && r.Out.compare(at + 64, 2, "  ") == 0) hashes += r.Out.substr(at, next + 1 - at);
    FILE* pipe = ::popen(("cd / && sha256sum " + out + "/Track006.bik " + out + "/Track007.smk " + out +
                          "/Track008.bik").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string expected;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) expected += line;
    ::pclose(pipe);
    EXPECT_EQ(hashes, expected);
}

// Each call numbers on after the highest Track file there, or from 1 with
// --overwrite; a second call waits for the first's lock on the folder.
TEST_F(CliTest, NumbersOnAndWaitsForTheLock)
{
    const std::string file = Dir.Write("c.bin", WithSignatures(8000, {{0, "BIKi"}, {4000, "BIKi"}}));
    Dir.Write("out/Track009.smk", {1});
    Dir.Write("out/Track011.mve", {1}); // every format's Track files count
    Dir.Write("out/Track050.txt", {1});
    EXPECT_EQ(RunCli({"--output-dir", Out, file}).Code, 0);
    EXPECT_EQ(Entries(Out), (std::vector<std::string>{"Track009.smk", "Track011.mve", "Track012.bik", "Track013.bik",
                                                      "Track050.txt"}));
    EXPECT_EQ(RunCli({"--overwrite", "--output-dir", Out, file}).Code, 0);
    EXPECT_EQ(Entries(Out), (std::vector<std::string>{"Track001.bik", "Track002.bik", "Track009.smk", "Track011.mve",
                                                      "Track012.bik", "Track013.bik", "Track050.txt"}));

    ClearOut();
    const int held = ::open(Out.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    QProcess process;
    Start(process, {"--output-dir", Out, file}, {});
    ASSERT_TRUE(process.waitForStarted());
    EXPECT_FALSE(process.waitForFinished(500));
    EXPECT_TRUE(Entries(Out).empty());
    ::close(held);
    const TCliResult r = Finish(process);
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(r.Err, "Der Ausgabeordner " + Out + "/ wird von einem anderen Aufruf benutzt: warte, bis er frei ist...\n");
    EXPECT_EQ(Entries(Out), (std::vector<std::string>{"Track001.bik", "Track002.bik"}));
}

// A disk that fills: the Track files after the run are the same with 1, 2
// and 8 threads, written in number order up to the first that does not fit;
// and a duplicate (--unique) takes no room, not even for a moment.
TEST_F(CliTest, FullDiskGivesTheSameTracksAtEveryThreadCount)
{
    TSmallDisk disk(8 << 20);
    if (!disk.Mounted()) GTEST_SKIP() << "no right to mount a small file system";
    TBinkSpec spec;
    spec.Frames = 1000;
    spec.FrameBytes = 3000; // 3 MB: two fit
    std::vector<Bytes> distinct;
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        spec.Seed = seed;
        distinct.push_back(MakeBink(spec));
    }
    spec.FrameBytes = 4500; // 4.5 MB: one fits, and no second copy beside it
    const Bytes one = MakeBink(spec);
    const std::string distinctFile = Dir.Write("distinct.dat", Concat(distinct));
    const std::string sameFile = Dir.Write("same.dat", Concat({one, one, one, one}));
    const std::string out = disk.Path();
    const auto clear = [&] {
        for (const std::string& name : Entries(out)) fs::remove(out + "/" + name);
    };
    for (const char* threads : {"1", "2", "8"}) {
        SCOPED_TRACE(threads);
        // The default cut's search begins Track files ahead of the copy;
        // they must not take the room of the ones before them.
        for (const char* cut : {"--exact", "--yes"}) {
            SCOPED_TRACE(cut);
            clear();
            const TCliResult r = RunCli({cut, "--threads", threads, "--output-dir", out, distinctFile});
            EXPECT_EQ(r.Code, 1);
            EXPECT_EQ(r.Err,
                      "Track-Datei kann nicht geschrieben werden: " + out + "/Track003.bik (Zu wenig Speicherplatz)\n");
            ASSERT_EQ(Entries(out), (std::vector<std::string>{"Track001.bik", "Track002.bik"}));
            const Bytes second = ReadAll(out + "/Track002.bik");
            EXPECT_EQ(Bytes(second.begin(), second.begin() + (long)std::min(second.size(), distinct[1].size())),
                      distinct[1]); // the default cut takes up to 2048 bytes more
        }

        clear();
        const TCliResult r = RunCli({"--exact", "--unique", "--threads", threads, "--output-dir", out, sameFile});
        EXPECT_EQ(r.Code, 0) << r.Err;
        EXPECT_EQ(Entries(out), std::vector<std::string>{"Track001.bik"});
        EXPECT_EQ(ReadAll(out + "/Track001.bik"), one);
        const std::string duplicate = "gleicht Nr. 1 (" + out + "/Track001.bik): nicht noch einmal geschrieben";
        size_t duplicates = 0;
        for (size_t at = 0; (at = r.Out.find(duplicate, at)) != std::string::npos; at += duplicate.size()) ++duplicates;
        EXPECT_EQ(duplicates, 3u);
    }
}

// The numbering ends at Track2147483647 with an error; it never wraps.
TEST_F(CliTest, LastTrackNumber)
{
    const std::string file = Dir.Write("c.bin", WithSignatures(8000, {{0, "BIKi"}, {4000, "BIKi"}}));
    Dir.Write("out/Track2147483646.bik", {1});
    const std::string error = "Keine Track-Nummer mehr frei: Track2147483647 ist die letzte, nichts geschrieben\n";
    TCliResult r = RunCli({"--output-dir", Out, file});
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Err, error);
    EXPECT_EQ(Entries(Out), (std::vector<std::string>{"Track2147483646.bik", "Track2147483647.bik"}));
    r = RunCli({"--json", "--output-dir", Out, file});
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Out, "[]\n");
    EXPECT_EQ(Entries(Out).size(), 2u);
}

// Killed outright while it writes, a run leaves nothing: the Track file has
// no name before it is complete. Where a file system has no unnamed files,
// the hidden file a killed run left goes with the next run that takes the
// folder; a living process's is kept.
TEST_F(CliTest, KillLeavesNothingBehind)
{
    const std::string big = LongVideos();
    QProcess process;
    Start(process, {"--output-dir", Out, big}, {});
    ASSERT_TRUE(WaitForTrackWriting(process));
    const int64_t killed = process.processId();
    ::kill((pid_t)killed, SIGKILL);
    Finish(process);
    EXPECT_TRUE(Entries(Out).empty());

    const std::string gone = ".reeltrawl." + std::to_string(killed) + ".0.tmp";
    const std::string living = ".reeltrawl." + std::to_string(::getpid()) + ".0.tmp";
    for (const std::string& name : {gone, living, std::string(".reeltrawl.x.0.tmp")}) Dir.Write("out/" + name, {1});
    EXPECT_EQ(RunCli({"--output-dir", Out, Dir.Write("c.bin", WithSignatures(3000, {{0, "BIKi"}}))}).Code, 0);
    EXPECT_EQ(Entries(Out), (std::vector<std::string>{".reeltrawl." + std::to_string(::getpid()) + ".0.tmp",
                                                      ".reeltrawl.x.0.tmp", "Track001.bik"}));
}

namespace {
// Runs the program with stdout into a pipe whose reader takes the first
// keep bytes and goes away (at once when keep is 0, before the program
// starts); the exit status (-1 when not a normal exit) and stderr's text.
TCliResult RunForReaderThatGoes(const std::vector<std::string>& args, size_t keep, const std::string& errFile)
{
    int pipe[2];
    EXPECT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    if (keep == 0) ::close(pipe[0]);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
    std::vector<std::string> all = {REELTRAWL_CLI};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    EXPECT_EQ(::posix_spawn(&pid, REELTRAWL_CLI, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    ::close(err);
    if (keep > 0) {
        std::vector<char> taken(keep);
        for (size_t got = 0; got < keep;) {
            const ssize_t n = ::read(pipe[0], taken.data() + got, keep - got);
            if (n <= 0) break;
            got += (size_t)n;
        }
        ::close(pipe[0]);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const Bytes text = ReadAll(errFile);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, "", std::string(text.begin(), text.end())};
}
} // namespace

// A reader that goes away (| head, | true) ends the program as SIGPIPE
// does: status 141, and no message, whatever was being written.
TEST_F(CliTest, ReaderGoneEndsAsSigpipe)
{
    // Candidates enough that the table and the JSON document overfill a pipe.
    std::vector<std::pair<int, std::string>> stray;
    for (int at = 0; at < 3000000; at += 2000) stray.push_back({at, "BIKi"});
    const std::string many = Dir.Write("many.bin", WithSignatures(3000000, stray));
    const std::string one = Dir.Write("one.bin", WithSignatures(3000, {{0, "BIKi"}}));
    const std::vector<std::pair<std::vector<std::string>, size_t>> cases = {
        {{"--exact", "--list", "--json", many}, 100}, // | head -c 100
        {{"--exact", "--list", many}, 1000},
        {{"--list", one}, 0}, // | true
        {{"--output-dir", Out, one}, 0},
    };
    for (const auto& [args, keep] : cases) {
        SCOPED_TRACE(args[args.size() - 2]);
        const TCliResult r = RunForReaderThatGoes(args, keep, Dir.File("err.txt"));
        EXPECT_EQ(r.Code, 128 + SIGPIPE);
        EXPECT_EQ(r.Err.find("Ausgabe"), std::string::npos) << r.Err;
        EXPECT_TRUE(Entries(Out).empty());
    }
}

// A file that becomes shorter during its run is named and counted as not
// readable; the run goes on with the next file.
TEST_F(CliTest, FileShrinkingDuringItsRunIsNotReadable)
{
    fs::create_directory(Dir.File("game"));
    const std::string big = LongVideos("game/a.bin");
    Dir.Write("game/b.bin", WithSignatures(3000, {{0, "BIKi"}}));
    QProcess process;
    Start(process, {"-r", "--output-dir", Out, Dir.File("game")}, {});
    ASSERT_TRUE(WaitForTrackWriting(process));
    ASSERT_EQ(::truncate(big.c_str(), 1 << 20), 0);
    const TCliResult r = Finish(process);
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Err, "Datei kann nicht gelesen werden: " + big + " (während des Laufs kürzer geworden)\n");
    EXPECT_EQ(r.Out.substr(r.Out.rfind('\n', r.Out.size() - 2) + 1),
              "1 Datei gelesen, 1 Video geschrieben, 1 Datei nicht lesbar\n");
    // b.bin's video, whole: Track002 when the first video's copy had taken
    // its number before the shrink, Track001 when the search met it first.
    const std::vector<std::string> written = Entries(Out);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(written[0] == "Track001.bik" || written[0] == "Track002.bik") << written[0];
    EXPECT_EQ(fs::file_size(Out + "/" + written[0]), fs::file_size(Dir.File("game/b.bin")));
}

// -r walks a tree of any depth with a few descriptors: 1,100 folders deep
// under a limit of 64 open files.
TEST_F(CliTest, DeepTreeUnderLowFileLimit)
{
    std::string deep = Dir.File("game");
    fs::create_directory(deep);
    for (int level = 0; level < 1100; ++level) ASSERT_EQ(::mkdir((deep += "/d").c_str(), 0755), 0);
    Dir.Write("game/a.bin", WithSignatures(3000, {{0, "BIKi"}}));
    WriteAll(deep + "/z.bin", WithSignatures(3000, {{0, "BIKi"}}));
    QProcess process;
    process.setProgram("/bin/sh");
    process.setArguments({"-c", "ulimit -n 64 && exec \"$0\" \"$@\"", REELTRAWL_CLI, "-r", "--list",
                          QString::fromStdString(Dir.File("game"))});
    process.start();
    const TCliResult r = Finish(process);
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_NE(r.Out.find(deep + "/z.bin:\n"), std::string::npos);
    EXPECT_EQ(r.Err.substr(r.Err.rfind('\n', r.Err.size() - 2) + 1),
              "2 Dateien gelesen, 2 Videos gefunden, 0 Dateien nicht lesbar\n");
}

// Ctrl+C during the header checks of hostile candidates acts at once: 400
// Smacker headers, each claiming a table of 16,000,000 frame sizes, all in
// the first window. Read whole, these tables took many seconds; read only as
// far as a verdict needs, the run may well be over before the signal comes,
// which is as good an end.
TEST_F(CliTest, StopDuringLongHeaderChecks)
{
    Bytes header(104, 0);
    std::copy_n("SMK2", 4, header.begin());
    PutU32(header, 4, 320);
    PutU32(header, 8, 200);
    PutU32(header, 12, 16000000);
    PutU32(header, 16, 100);
    Bytes headers;
    for (int i = 0; i < 400; ++i) headers.insert(headers.end(), header.begin(), header.end());
    const std::string file = Dir.Write("hostile.bin", headers);
    ASSERT_EQ(::truncate(file.c_str(), 100 << 20), 0); // sparse
    FILE* f = std::fopen(file.c_str(), "r+b");
    std::fseek(f, 60 << 20, SEEK_SET);
    std::fwrite("\xff\xff\xff\xff\xff\xff\xff\xff", 1, 8, f);
    std::fclose(f);

    QProcess process;
    Start(process, {"--exact", "--list", file}, {});
    while (process.readAllStandardError().isEmpty()) process.waitForReadyRead(1000); // started
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto stopped = std::chrono::steady_clock::now();
    ::kill((pid_t)process.processId(), SIGINT);
    const TCliResult r = Finish(process);
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::milliseconds(1500));
    EXPECT_TRUE(r.Code == 130 || r.Code == 0) << r.Code;
}

// Ctrl+C while --verify and --convert work through a header of 200,000
// frames that all decode (two hours, within the conversion's bounds): the
// run ends at once with 130, the Track file written before stays whole, and
// nothing of the MP4 under way is left.
TEST_F(CliTest, StopWhileDecodingManyFrames)
{
    const Bytes video = StillBink(200000);
    const std::string file = Dir.Write("many.bik", video);

    QProcess process;
    Start(process, {"--exact", "--verify", "--convert", "mp4", "--output-dir", Out, file}, {});
    ASSERT_GT(AwaitChildProcess((int)process.processId()), 0); // its decoding worker
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // converting
    const auto stopped = std::chrono::steady_clock::now();
    ::kill((pid_t)process.processId(), SIGINT);
    const TCliResult r = Finish(process);
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(2));
    // The run ends at once as stopped, claims no success and leaves no MP4
    // under way.
    EXPECT_EQ(r.Code, 130) << r.Out << r.Err;
    EXPECT_EQ(r.Out.find("erfolgreich"), std::string::npos) << r.Out;
    EXPECT_EQ(Entries(Out), std::vector<std::string>{"Track001.bik"});
    EXPECT_EQ(ReadAll(Out + "/Track001.bik"), video);
}
