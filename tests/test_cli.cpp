// reeltrawl-cli run as a program: the same Track files as the window, its
// output streams and its exit status.
#include "MainFormFixture.h"

#include <QProcess>

namespace {
struct TCliResult {
    int Code;
    std::string Out, Err;
};

TCliResult RunCli(const std::vector<std::string>& args, const std::string& workDir = {})
{
    QProcess process;
    process.setProgram(REELTRAWL_CLI);
    QStringList list;
    for (const std::string& a : args) list << QString::fromStdString(a);
    process.setArguments(list);
    if (!workDir.empty()) process.setWorkingDirectory(QString::fromStdString(workDir));
    process.start();
    process.closeWriteChannel(); // stdin is no terminal
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

const std::string RunLines = "Datei wird geladen. Bitte warten...\n"
                             "Engine gestartet.\n"
                             "Daten werden extrahiert. Bitte warten...\n"
                             "Daten erfolgreich extrahiert!\n";
} // namespace

class CliTest : public MainFormFixture {};

TEST_F(CliTest, WritesTheWindowsTracksNumberedAcrossFiles)
{
    const std::string first = Dir.Write("first.bin", WithSignatures(12000, {{0, "BIKi"}, {5000, "BIKie"}, {9000, "BIKi"}}));
    const std::string second = Dir.Write("second.bin", WithSignatures(7000, {{10, "BIKh"}, {4000, "BIKh"}}));
    RunOn(first);
    RunOn(second);
    const std::vector<std::string> windowTracks = Tracks();
    ASSERT_EQ(windowTracks.size(), 4u);

    const std::string cliOut = Dir.File("cli");
    std::filesystem::create_directory(cliOut);
    const TCliResult r = RunCli({"--output-dir", cliOut, first, second});
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(r.Out, RunLines + RunLines);
    EXPECT_EQ(r.Err, ""); // no progress bar when stderr is no terminal
    for (const std::string& name : windowTracks)
        EXPECT_EQ(ReadAll(cliOut + "/" + name), ReadAll(Out + "/" + name)) << name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cliOut), {}), 4);
}

TEST_F(CliTest, WritesToTheCurrentFolderByDefault)
{
    const TCliResult r = RunCli({Dir.Write("c.bin", WithSignatures(3000, {{0, "BIKi"}}))}, Out);
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(Tracks(), std::vector<std::string>{"Track001.bik"});
}

TEST_F(CliTest, ExitStatusAnswersAndErrors)
{
    const std::string unknown = Dir.Write("unknown.bin", WithSignatures(6000, {{0, "BIKb"}, {3000, "BIKb"}}));
    const std::string good = Dir.Write("good.bin", WithSignatures(3000, {{0, "BIKi"}}));
    const std::string none = Dir.Write("none.bin", WithSignatures(3000, {}));
    const std::string tail = Dir.Write("tail.bin", WithSignatures(3000, {{2997, "BIK"}}));
    const std::string missing = Dir.File("missing.bin");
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
        {{tail, good}, 1, "Invalid GetMemory index.\n", 1, "Daten erfolgreich extrahiert!"},
        {{missing, good}, 1, "Datei kann nicht geladen werden: " + missing + " (Datei nicht gefunden)\n", 1,
         "Daten erfolgreich extrahiert!"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args[0] + " " + c.Args[1 % c.Args.size()]);
        NewForm();
        std::vector<std::string> args = {"--output-dir", Out};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const TCliResult r = RunCli(args);
        EXPECT_EQ(r.Code, c.Code);
        EXPECT_EQ(r.Err, c.Err);
        EXPECT_EQ(Tracks().size(), c.TrackCount);
        const std::string last = r.Out.substr(r.Out.rfind('\n', r.Out.size() - 2) + 1);
        EXPECT_EQ(last, c.LastLine + "\n");
    }
}

TEST_F(CliTest, UsageHelpAndVersion)
{
    const std::string file = Dir.Write("c.bin", WithSignatures(3000, {{0, "BIKi"}}));
    const std::vector<std::vector<std::string>> wrong = {
        {}, {"--yes", "--no", file}, {"--bogus", file}, {"--output-dir", Dir.File("missing"), file}, {"--output-dir"}};
    for (const auto& args : wrong) {
        const TCliResult r = RunCli(args);
        EXPECT_EQ(r.Code, 2);
        EXPECT_NE(r.Err.find("Aufruf: reeltrawl-cli"), std::string::npos);
        EXPECT_EQ(r.Out, "");
    }
    const TCliResult help = RunCli({"--help"});
    EXPECT_EQ(help.Code, 0);
    EXPECT_EQ(help.Out.rfind("Aufruf: reeltrawl-cli [--output-dir ORDNER] [--yes | --no] DATEI...", 0), 0u);
    const TCliResult version = RunCli({"--version"});
    EXPECT_EQ(version.Code, 0);
    EXPECT_EQ(version.Out, "reeltrawl-cli 1.1.0.3\n");
}
