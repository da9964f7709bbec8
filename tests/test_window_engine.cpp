// The window finds what the command line finds: the exact cut and files of
// 2 GiB or more run on carve/, and the list of what a run found holds the
// same videos as reeltrawl-cli's JSON for the same file and cut.
#include "BinkMaker.h"
#include "FactText.h"
#include "CarveFiles.h"
#include "MainFormFixture.h"
#include "OutputLock.h"
#include "SmackerMaker.h"
#include "VideoList.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
const std::vector<std::string> RunTexts = {"Datei wird geladen. Bitte warten...", "Engine gestartet.",
                                           "Daten werden extrahiert. Bitte warten...",
                                           "Daten erfolgreich extrahiert!"};

std::map<std::string, Bytes> Contents(const std::string& folder)
{
    std::map<std::string, Bytes> files;
    for (const std::string& name : Entries(folder)) files[name] = ReadAll(folder + "/" + name);
    return files;
}

// Writes data into the file at offset, leaving the rest as it is.
void Put(const std::string& path, int64_t offset, const Bytes& data)
{
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_EQ(::pwrite(fd, data.data(), data.size(), offset), (ssize_t)data.size());
    ::close(fd);
}
} // namespace

class WindowEngineTest : public MainFormFixture {
protected:
    // reeltrawl-cli with the arguments; its JSON rows.
    QJsonArray CliRows(const std::vector<std::string>& args)
    {
        QProcess cli;
        QStringList list = {"--json"};
        for (const std::string& a : args) list << QString::fromStdString(a);
        cli.start(REELTRAWL_CLI, list);
        EXPECT_TRUE(cli.waitForFinished(600000));
        EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(cli.readAllStandardOutput()).array();
    }

    // The list's videos are the command line's: the same places, lengths,
    // signatures, numbers and verdicts, in the same order.
    void ExpectListAsCli(const QJsonArray& rows)
    {
        const std::vector<TVideo>& videos = Form->VideoList->Videos();
        ASSERT_EQ(videos.size(), (size_t)rows.size());
        for (size_t i = 0; i < videos.size(); ++i) {
            SCOPED_TRACE(i);
            const QJsonObject row = rows[(int)i].toObject();
            const QJsonObject header = row["header"].toObject();
            EXPECT_EQ(videos[i].Offset, row["offset"].toInteger());
            EXPECT_EQ(videos[i].Length, row["length"].toInteger());
            EXPECT_EQ(videos[i].Number, row["number"].toInt(0));
            EXPECT_EQ(videos[i].Header.Signature, row["signature"].toString().toStdString());
            EXPECT_EQ(videos[i].Header.Valid, header["valid"].toBool());
            EXPECT_EQ(videos[i].Header.Problem, header["problem"].toString().toStdString());
            if (!row["track"].isNull()) { // the command line wrote too: the same names
                EXPECT_EQ(fs::path(videos[i].Track).filename(), fs::path(row["track"].toString().toStdString()).filename());
            }
        }
    }

    void SetExact(bool exact)
    {
        if (Form->ExactCut->isChecked() != exact) Form->ExactCut->click();
    }

    // A whole run of a fresh window on file in the cut, which must end well;
    // returns an empty folder for the command line's Track files.
    std::string RunInCut(const std::string& file, bool exact)
    {
        NewForm();
        SetExact(exact);
        RunOn(file);
        EXPECT_TRUE(Boxes.empty());
        EXPECT_EQ(Statuses, RunTexts);
        const std::string cliOut = Dir.File(std::string("cli-") + (exact ? "exact" : "window"));
        fs::create_directory(cliOut);
        return cliOut;
    }
};

// A Bink 1 video, a Bink 2 video, a Smacker video and a candidate whose
// header is broken, in both cuts: the window's Track files and list against
// the command line's.
TEST_F(WindowEngineTest, BothCutsFindWhatTheCommandLineFinds)
{
    TBinkSpec second;
    second.Signature = "KB2j";
    second.Width = 1280;
    second.Height = 720;
    second.AudioTracks = 2;
    second.Seed = 2;
    const Bytes first = MakeBink(TBinkSpec{}), kb2 = MakeBink(second);
    Bytes broken = first;
    PutU32(broken, 20, 0); // no width
    const Bytes smacker = MakeSmacker(TSmackerSpec{});
    const Bytes data = Concat({WithSignatures(1000, {}), first, WithSignatures(3000, {}), kb2, smacker,
                               WithSignatures(500, {}), broken, WithSignatures(2000, {})});
    const int64_t at2 = 1000 + (int64_t)first.size() + 3000;
    const int64_t at4 = at2 + (int64_t)kb2.size() + (int64_t)smacker.size() + 500;
    const std::string file = Dir.Write("container.bin", data);

    for (bool exact : {false, true}) {
        SCOPED_TRACE(exact ? "exact cut" : "window's cut");
        const std::string cliOut = RunInCut(file, exact);
        std::vector<std::string> args = {"--output-dir", cliOut, file};
        if (exact) args.insert(args.begin(), "--exact");
        const QJsonArray rows = CliRows(args);
        EXPECT_EQ(Contents(Out), Contents(cliOut));
        ExpectListAsCli(rows);
        // Each row says its header's verdict.
        const std::vector<TVideo>& videos = Form->VideoList->Videos();
        ASSERT_EQ(Form->VideoList->topLevelItemCount(), (int)videos.size());
        for (int i = 0; i < (int)videos.size(); ++i)
            EXPECT_EQ(Form->VideoList->RowTexts(i)[FactVerdict].toStdString(),
                      videos[i].Header.Valid ? "gültig" : "ungültig: " + videos[i].Header.Problem);
    }
    // The exact cut's list as the user reads it: the Bink 2 video, and last
    // the skipped candidate.
    const int last = Form->VideoList->topLevelItemCount() - 1;
    const auto text = [](const std::string& s) { return QString::fromStdString(s); };
    QStringList bink2 = Form->VideoList->RowTexts(1);
    bink2.removeAt(FactColumnCount); // decoding's verdict, which comes when it comes
    EXPECT_EQ(bink2,
              (QStringList{"2", text(OffsetText(at2)), text(ByteCountText((int64_t)kb2.size())), "KB2j", "1280 × 720",
                           QString::number(second.Frames), "25,00", "0,4 s", "2", "gültig", "Track002.bik"}));
    EXPECT_EQ(Form->VideoList->RowTexts(last).mid(0, 5), (QStringList{"–", text(OffsetText(at4)), "–", "BIKi", "–"}));
}

TEST_F(WindowEngineTest, TheCutChoiceIsRememberedBetweenStarts)
{
    EXPECT_FALSE(Form->ExactCut->isChecked()); // the window's cut unless chosen otherwise
    for (bool exact : {true, false}) {
        Form->ExactCut->click();
        NewForm();
        EXPECT_EQ(Form->ExactCut->isChecked(), exact);
    }
}

// A sparse file over 4 GiB, with videos before 2 GiB, beyond it and beyond
// 4 GiB: the window no longer refuses it, and cuts it as the command line.
TEST_F(WindowEngineTest, FileOver4GiBInBothCuts)
{
    const int64_t GiB = 1LL << 30;
    const std::string file = Dir.File("huge.bin");
    WriteAll(file, {});
    fs::resize_file(file, 4 * GiB + 64 * 1024);
    const std::vector<int64_t> offsets = {2 * GiB - 16 * 1024, 2 * GiB + 16 * 1024, 4 * GiB + 16 * 1024};
    for (size_t i = 0; i < offsets.size(); ++i) {
        TBinkSpec spec;
        spec.Seed = i + 1;
        Put(file, offsets[i], MakeBink(spec));
    }
    for (bool exact : {true, false}) {
        SCOPED_TRACE(exact ? "exact cut" : "window's cut");
        const std::string cliOut = RunInCut(file, exact);
        // The window's cut writes some 2 GiB; the command line only lists it
        // then, and the Track files are held against the container's bytes.
        const QJsonArray rows = CliRows(exact ? std::vector<std::string>{"--exact", "--output-dir", cliOut, file}
                                              : std::vector<std::string>{"--list", file});
        ExpectListAsCli(rows);
        ASSERT_EQ(Tracks().size(), offsets.size());
        if (exact) {
            EXPECT_EQ(Contents(Out), Contents(cliOut));
        }
        for (const TVideo& video : Form->VideoList->Videos()) {
            SCOPED_TRACE(video.Track);
            EXPECT_EQ((int64_t)fs::file_size(video.Track), video.Length);
            const int64_t ends = std::min<int64_t>(video.Length, 1 << 20);
            EXPECT_EQ(FileSlice(video.Track, 0, ends), FileSlice(file, video.Offset, ends));
            EXPECT_EQ(FileSlice(video.Track, video.Length - ends, ends), FileSlice(file, video.Offset + video.Length - ends, ends));
        }
        for (const std::string& track : Tracks()) fs::remove(Out + "/" + track);
    }
}

// The Track numbers go on across the editor's run and the engine's, and the
// engine's run keeps the chosen file from being replaced as the editor's does.
TEST_F(WindowEngineTest, NumbersGoOnAcrossBothRunsAndTheChosenFileStays)
{
    const Bytes video = MakeBink(TBinkSpec{});
    const Bytes data = Concat({video, video});
    const std::string file = Dir.Write("container.bin", data);
    // Track files from before the window's first run: replaced without a question.
    WriteAll(Out + "/Track003.bik", Bytes(100, 'x'));
    const std::string chosen = Out + "/Track005.bik";
    WriteAll(chosen, data);
    RunOn(file); // the editor's run: Track001, Track002
    SetExact(true);
    RunOn(file);
    EXPECT_EQ(Tracks(), (std::vector<std::string>{"Track001.bik", "Track002.bik", "Track003.bik", "Track004.bik",
                                                  "Track005.bik"}));
    EXPECT_EQ(ReadAll(Out + "/Track003.bik"), video);
    EXPECT_EQ(Form->VideoList->RowTexts(1)[0], "4");
    EXPECT_EQ(Form->TrackNumber, 5);

    RunOn(chosen);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Die Track-Datei " + chosen + " ist die gewählte Datei " + chosen + ": nichts geschrieben.");
    EXPECT_EQ(ReadAll(chosen), data);

    // A Track file that fails names the number it was to get; the one
    // refused before is not used up.
    Boxes.clear();
    {
        FileSizeLimit full(1000);
        RunOn(file);
    }
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Track-Datei kann nicht geschrieben werden: " + Out + "/Track005.bik (Datei zu groß)");
    EXPECT_EQ(Entries(Out).size(), 5u); // and nothing half-written is left
}

// The unknown version's question on the engine, as the editor's run asks it:
// before every further search; Yes cuts at every "BIK", No ends the program.
TEST_F(WindowEngineTest, UnknownVersionOnTheEngineAsksAsTheWindowDoes)
{
    const int64_t start = 2LL << 30; // the signatures beyond 2 GiB, holes before them
    const Bytes tail = WithSignatures(9000, {{0, "BIKb"}, {3000, "BIKi"}, {6000, "BIKx"}});
    const std::string file = Dir.File("huge.bin");
    WriteAll(file, {});
    fs::resize_file(file, start + (int64_t)tail.size());
    Put(file, start, tail);
    const std::string question = "Nicht unterstütztes BIK Format!\n"
                                 "Wenn Sie fortfahren ist eine korrekte Extrahierung nicht\n"
                                 "sichergestellt.\n"
                                 "Wollen Sie fortfahren?";
    struct TCase {
        int Answer;
        size_t Questions;
        std::vector<std::pair<int, int>> Tracks; // start and length in tail
        bool Visible;
    };
    const std::vector<TCase> cases = {
        {IDYES, 3, {{0, 4096}, {3000, 4096}, {6000, 3000}}, true},
        {IDNO, 1, {}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Answer == IDYES ? "Yes" : "No");
        NewForm();
        Form->show();
        YesNoAnswer = c.Answer;
        RunOn(file);
        ASSERT_EQ(Boxes.size(), c.Questions);
        for (const TBoxShown& box : Boxes) {
            EXPECT_EQ(box.Text, question);
            EXPECT_EQ(box.Caption, "Warnung!!!");
            EXPECT_EQ(box.Flags, MB_YESNO | MB_ICONQUESTION);
        }
        EXPECT_EQ(Form->isVisible(), c.Visible);
        ASSERT_EQ(Tracks().size(), c.Tracks.size());
        for (size_t i = 0; i < c.Tracks.size(); ++i)
            EXPECT_EQ(ReadAll(Out + "/" + Tracks()[i]),
                      Bytes(tail.begin() + c.Tracks[i].first, tail.begin() + c.Tracks[i].first + c.Tracks[i].second));
    }
}

// While another run holds the output folder, a run waits for it and says so;
// it then holds the folder itself until it ends, in either cut.
TEST_F(WindowEngineTest, ARunWaitsForTheOutputFolderAndHoldsIt)
{
    const std::string file = Dir.Write("container.bin", MakeBink(TBinkSpec{}));
    const std::string folder = Out + "/";
    const std::string waiting = "Warte auf den Ordner " + folder + ": ein anderer Lauf schreibt dort.";
    for (bool exact : {false, true}) {
        SCOPED_TRACE(exact ? "exact cut" : "window's cut");
        NewForm();
        SetExact(exact);
        auto other = std::make_unique<TOutputLock>(folder);
        std::vector<bool> heldAtTheEnd;
        QObject::connect(Form->StatusBar1, &QStatusBar::messageChanged, [&](const QString& text) {
            if (text.toStdString() == waiting) other.reset(); // the other run ends
            if (text.toStdString() == RunTexts.back()) heldAtTheEnd.push_back(!TOutputLock::TryTake(folder));
        });
        RunOn(file);
        EXPECT_EQ(Statuses, (std::vector<std::string>{RunTexts[0], waiting, RunTexts[0], RunTexts[1], RunTexts[2], RunTexts[3]}));
        EXPECT_EQ(heldAtTheEnd, std::vector<bool>{true});
        EXPECT_TRUE(TOutputLock::TryTake(folder));
        EXPECT_EQ(Tracks(), std::vector<std::string>{"Track001.bik"});
    }
}
