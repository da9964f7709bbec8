// The whole run through the main window: signature scan, Track files and
// the errors that end a run.
#include "MainFormFixture.h"

#include "HexEditor.h"
#include "TrackName.h"
#include "VideoList.h"

#include <QLineEdit>

#include <csignal>
#include <fstream>
#include <functional>
#include <sys/resource.h>

namespace {
using Signatures = std::vector<std::pair<int, std::string>>;
struct TTrack {
    int Start, Length;
};

// The four status texts of a full run, in the order they appear. They must match the window's
// texts exactly, because some tests also use Started as the signal to change the chosen file in
// the middle of a run.
const std::string Loading = "Datei wird geladen. Bitte warten...";
const std::string Started = "Engine gestartet.";
const std::string Extracting = "Daten werden extrahiert. Bitte warten...";
const std::string Done = "Daten erfolgreich extrahiert!";

// Counts the entries in the process's descriptor folder on Linux. Walking the folder needs a
// descriptor of its own, which is counted too, so only the difference between two calls means
// anything.
int OpenFileCount()
{
    return (int)std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
}

std::string TrackName(int n)
{
    return carve::TrackFileName(n);
}
} // namespace

class ScanTest : public MainFormFixture {
protected:
    // Every Track file holds exactly the expected slice of data.
    void ExpectTracks(const Bytes& data, const std::vector<TTrack>& expected, int firstNumber = 1)
    {
        // The complete list of names is compared first, so a surplus file fails as well as a
        // missing one. ASSERT_EQ leaves only this helper; the calling test goes on after it.
        std::vector<std::string> names;
        for (size_t i = 0; i < expected.size(); ++i) names.push_back(TrackName(firstNumber + (int)i));
        ASSERT_EQ(Tracks(), names);
        for (size_t i = 0; i < expected.size(); ++i) {
            // Start + Length must not pass the end of data, or the slice would read beyond the
            // vector. That is why the expected length of a last video is what is left of the file
            // and not a multiple of 2048.
            const auto from = data.begin() + expected[i].Start;
            EXPECT_EQ(ReadAll(Out + "/" + names[i]), Bytes(from, from + expected[i].Length)) << names[i];
        }
    }
};

TEST(TrackFileNameTest, PadsToThreeDigitsWithoutLimit)
{
    // Three digits are a minimum width: 9 is padded to 009, while 1234 keeps its four digits.
    const std::vector<std::pair<int, std::string>> cases = {
        {1, "Track001.bik"}, {9, "Track009.bik"},   {10, "Track010.bik"},
        {99, "Track099.bik"}, {100, "Track100.bik"}, {1234, "Track1234.bik"}};
    for (const auto& [n, name] : cases) EXPECT_EQ(carve::TrackFileName(n), name);
}

// Each video runs from its signature to the next one of the same version
// (or the end of the file), and its Track file gets whole 2048-byte blocks.
TEST_F(ScanTest, VideosAreCutAtSignaturesOfTheirVersion)
{
    // Sigs pairs an offset with the text put there. A text of five characters also sets the byte
    // at offset 4, which decides whether a signature cuts.
    struct TCase {
        const char* Name;
        int Size;
        Signatures Sigs;
        std::vector<TTrack> Tracks;
    };
    // The number of blocks is the distance divided by 2048, rounded down, plus one, and the end of
    // the file limits the result. From 0 to 5000 that is 2 + 1 blocks, or 6144 bytes, so the Track
    // file also holds the first 1144 bytes of the next video. An exact 2048 gives 1 + 1 blocks.
    // From 9000 to 12000 two blocks would be 4096 bytes, but only 3000 are left.
    const std::vector<TCase> cases = {
        {"only signature at 0", 10000, {{0, "BIKi"}}, {{0, 10000}}},
        {"three videos", 12000, {{0, "BIKi"}, {5000, "BIKi"}, {9000, "BIKi"}}, {{0, 6144}, {5000, 4096}, {9000, 3000}}},
        {"'e' at offset 4 passes over", 12000, {{0, "BIKi"}, {5000, "BIKie"}, {9000, "BIKi"}}, {{0, 10240}, {9000, 3000}}},
        {"'E' at offset 4 still cuts", 12000, {{0, "BIKi"}, {5000, "BIKiE"}, {9000, "BIKi"}},
         {{0, 6144}, {5000, 4096}, {9000, 3000}}},
        {"other version inside", 12000, {{0, "BIKi"}, {5000, "BIKh"}, {9000, "BIKi"}}, {{0, 10240}, {9000, 3000}}},
        {"version h", 12000, {{0, "BIKh"}, {4000, "BIKi"}, {8000, "BIKh"}}, {{0, 8192}, {8000, 4000}}},
        {"version f after leading data", 12000, {{100, "BIKf"}, {6000, "BIKf"}}, {{100, 6144}, {6000, 6000}}},
        {"2047 bytes: one block", 10000, {{0, "BIKi"}, {2047, "BIKi"}}, {{0, 2048}, {2047, 7953}}},
        {"2048 bytes: two blocks", 10000, {{0, "BIKi"}, {2048, "BIKi"}}, {{0, 4096}, {2048, 7952}}},
        {"4096 bytes: three blocks", 10000, {{0, "BIKi"}, {4096, "BIKi"}}, {{0, 6144}, {4096, 5904}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case expects numbering from 1 and exactly its own Track files, so it depends on a
        // fresh form and an output folder without the files of the case before.
        NewForm();
        const Bytes data = WithSignatures(c.Size, c.Sigs);
        RunOn(Dir.Write("container.bin", data));
        EXPECT_TRUE(Boxes.empty());
        // Compares the whole sequence, so a repeated, missing or swapped status text fails too.
        EXPECT_EQ(Statuses, (std::vector<std::string>{Loading, Started, Extracting, Done}));
        ExpectTracks(data, c.Tracks);
        // TrackNumber is the number the next Track file will get, hence one more than the files
        // written.
        EXPECT_EQ(Form->TrackNumber, 1 + (int)c.Tracks.size());
    }
}

TEST_F(ScanTest, UnknownVersionAnsweredYesAsksBeforeEverySearchAndCutsAtAnyBik)
{
    YesNoAnswer = IDYES;
    // The first signature has an unknown fourth character, so the later ones cut whatever theirs
    // is, here i and x. Each video is 3000 bytes long, which gives two blocks or 4096 bytes; the
    // last one stops at the end of the file after 3000.
    const Bytes data = WithSignatures(9000, {{0, "BIKb"}, {3000, "BIKi"}, {6000, "BIKx"}});
    RunOn(Dir.Write("container.bin", data));
    ASSERT_EQ(Boxes.size(), 3u); // before the second, third and the last, fruitless search
    for (const TBoxShown& box : Boxes) {
        EXPECT_EQ(box.Text, "Nicht unterstütztes BIK Format!\n"
                            "Wenn Sie fortfahren ist eine korrekte Extrahierung nicht\n"
                            "sichergestellt.\n"
                            "Wollen Sie fortfahren?");
        EXPECT_EQ(box.Caption, "Warnung!!!");
        EXPECT_EQ(box.Flags, MB_YESNO | MB_ICONQUESTION);
    }
    EXPECT_EQ(Form->BinkVersion, 0);
    ExpectTracks(data, {{0, 4096}, {3000, 4096}, {6000, 3000}});
    EXPECT_EQ(Form->StatusText(), Done);
}

TEST_F(ScanTest, UnknownVersionAnsweredNoClosesTheWindowWithoutTracks)
{
    // A window that was never shown also reports that it is not visible, so without this the check
    // for closing would pass even if nothing had closed.
    Form->show();
    RunOn(Dir.Write("container.bin", WithSignatures(9000, {{0, "BIKb"}, {3000, "BIKb"}})));
    EXPECT_EQ(Boxes.size(), 1u);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_TRUE(Tracks().empty());
    // The question comes before extraction begins, so a No leaves the status at the text set
    // before it.
    EXPECT_EQ(Form->StatusText(), Started);
}

// Runs that end early: the status line keeps its text and an error reaches
// the default handler with the "." rule.
TEST_F(ScanTest, RunsThatEndWithoutAllTracks)
{
    const std::string invalidIndex = "Invalid GetMemory index.";
    struct TCase {
        const char* Name;
        Bytes Data;
        std::string Message; // empty: no box
        std::string Status;
        int TrackCount;
    };
    // Reading offset 4 of a signature fails when it lies past the last byte: in 5000 bytes the
    // last position is 4999, and 4996 + 4 is 5000. A video is written only after the search for
    // its end has succeeded. A bad second signature therefore leaves no Track file, while a bad
    // third one comes after the first video, 0 to 1000, has been written. An empty file ends
    // silently and does not even get the text for a missing signature.
    const std::vector<TCase> cases = {
        {"empty file", {}, "", Started, 0},
        {"no signature", WithSignatures(5000, {}), "", "Keine Bink-Videos gefunden!", 0},
        {"BIK in the last three bytes", WithSignatures(5000, {{4997, "BIK"}}), invalidIndex, Started, 0},
        {"second signature without a byte at offset 4", WithSignatures(5000, {{0, "BIKi"}, {4996, "BIKi"}}),
         invalidIndex, Started, 0},
        {"third signature without a byte at offset 4",
         WithSignatures(5000, {{0, "BIKi"}, {1000, "BIKi"}, {4996, "BIKi"}}), invalidIndex, Extracting, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        NewForm();
        RunOn(Dir.Write("container.bin", c.Data));
        if (c.Message.empty()) {
            EXPECT_TRUE(Boxes.empty());
        } else {
            // Stops the test before Boxes[0] is read from an empty list.
            ASSERT_EQ(Boxes.size(), 1u);
            EXPECT_EQ(Boxes[0].Text, c.Message);
            EXPECT_EQ(Boxes[0].Caption, "Reeltrawl");
            EXPECT_EQ(Boxes[0].Flags, MB_OK | MB_ICONSTOP);
        }
        EXPECT_EQ(Form->StatusText(), c.Status);
        EXPECT_EQ(Tracks().size(), (size_t)c.TrackCount);
        EXPECT_TRUE(Form->Open->isEnabled()); // the program stays usable
    }
}

TEST_F(ScanTest, NumberingGoesOnAcrossFilesAndTheFirstSearchStartsAnew)
{
    const Bytes first = WithSignatures(12000, {{0, "BIKi"}, {5000, "BIKi"}, {9000, "BIKi"}});
    // The version is taken anew from the h at 0, so the i at 2000 is passed over and the first
    // video runs to 5000: three blocks, 6144 bytes. The second has 2000 bytes left, less than its
    // one block.
    const Bytes second = WithSignatures(7000, {{0, "BIKh"}, {2000, "BIKi"}, {5000, "BIKh"}});
    // Much longer than the 6144 bytes that replace it, so a file that was overwritten without
    // being cut would show its old tail.
    WriteAll(Out + "/Track004.bik", Bytes(50000, 'x')); // replaced without a question
    RunOn(Dir.Write("first.bin", first));
    RunOn(Dir.Write("second.bin", second));
    EXPECT_EQ(Form->BinkVersion, 2);
    EXPECT_EQ(Tracks().size(), 5u);
    EXPECT_EQ(ReadAll(Out + "/Track004.bik"), Bytes(second.begin(), second.begin() + 6144));
    EXPECT_EQ(ReadAll(Out + "/Track005.bik"), Bytes(second.begin() + 5000, second.end()));
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(ScanTest, ChosenFileDeletedAfterLoadingWritesNothingAndKeepsTheNumber)
{
    const std::string path = Dir.Write("container.bin", WithSignatures(12000, {{0, "BIKi"}, {5000, "BIKi"}}));
    // The slot runs inside the status change itself, so the file disappears after loading and
    // before extraction opens it. The scan still succeeds because it reads the working copy.
    QObject::connect(Form->StatusBar1, &QStatusBar::messageChanged, [&](const QString& text) {
        if (text.toStdString() == Started) std::filesystem::remove(path);
    });
    RunOn(path);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Datei nicht gefunden.");
    EXPECT_TRUE(Tracks().empty());
    // The chosen file is opened before a number is taken, so this failure uses none up. A failure
    // on the output side does, as the next test shows.
    EXPECT_EQ(Form->TrackNumber, 1);
    EXPECT_EQ(Form->StatusText(), Extracting);
}

TEST_F(ScanTest, OutputThatCannotBeWrittenEndsTheRunAfterTakingTheNumber)
{
    const std::string path = Dir.Write("container.bin", WithSignatures(12000, {{0, "BIKi"}, {5000, "BIKi"}}));
    struct TCase {
        const char* Name;
        std::string Folder;
        std::string Message;
    };
    // This first run goes to a folder of its own, so that Out stays free for the folder planted
    // there later.
    std::filesystem::create_directory(Dir.File("first"));
    Form->OutputFolder = Dir.File("first") + "/";
    RunOn(path); // the working copy is open from here on
    // The list's pictures are decoded from the Track files on a worker.
    const auto proved = [&] { AwaitWhile([&] { return Form->VideoList->Proving(); }); };
    // The worker may still have a Track file open, and its descriptor would make the count below
    // too high.
    proved();
    const int openFiles = OpenFileCount();
    // A folder standing where Track001.bik goes cannot be written, not even by root.
    std::filesystem::create_directories(Out + "/Track001.bik");
    const std::vector<TCase> cases = {
        {"missing folder", Dir.File("missing") + "/", "Datei nicht gefunden."},
        {"Track file taken by a folder", Out + "/", "Dateizugriff verweigert."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Boxes.clear();
        // Both cases must aim at number 1, because that is the name the planted folder occupies.
        // The failed run before has already moved the counter to 2.
        Form->TrackNumber = 1;
        Form->OutputFolder = c.Folder;
        RunOn(path);
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text, c.Message);
        EXPECT_EQ(Form->TrackNumber, 2);
        // Tracks lists entries by name, so the planted folder appears in both cases, even when the
        // run writes to another folder.
        EXPECT_EQ(Tracks(), std::vector<std::string>{"Track001.bik"}); // the folder; nothing more
        proved();
        EXPECT_EQ(OpenFileCount(), openFiles); // the chosen file was closed on the way out
    }
}

// The editor keeps its old document when a file cannot be loaded; the run
// must stop instead of scanning that one.
TEST_F(ScanTest, FileThatCannotBeLoadedEndsTheRunBeforeTheScan)
{
    // Leaves a document with a signature in the editor. If a failed load went on to scan it, a
    // second Track file would appear and TrackNumber would move past 2.
    RunOn(Dir.Write("first.bin", WithSignatures(3000, {{0, "BIKi"}})));
    ASSERT_EQ(Tracks().size(), 1u);
    std::filesystem::create_directory(Dir.File("folder"));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {Dir.File("missing.bin"), "Datei nicht gefunden"},
        {Dir.File("folder"), "Keine reguläre Datei, sondern ein Ordner"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        Boxes.clear();
        RunOn(path);
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text, "Datei kann nicht geladen werden: " + path + " (" + reason + ")");
        // The run stops inside loading, so the status never gets as far as the text for a started
        // scan.
        EXPECT_EQ(Form->StatusText(), Loading);
        EXPECT_EQ(Tracks().size(), 1u);
        EXPECT_EQ(Form->TrackNumber, 2);
    }
}

// A working copy cut short (here by a file size limit, as by a full
// temporary folder) would end the last video early.
TEST_F(ScanTest, WorkingCopyCutShortEndsTheRunBeforeTheScan)
{
    // The container has to be written before the limit is set, since the limit holds for every
    // file this process writes. In a copy of at most 4096 bytes the signature at 8000 would be
    // missing, and the first video would seem to end with the copy.
    const std::string path = Dir.Write("container.bin", WithSignatures(12000, {{0, "BIKi"}, {8000, "BIKi"}}));
    // By default this signal ends the process when a write passes the limit. When it is ignored,
    // the write fails with an error that the program can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without special rights.
    limited.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limited);
    RunOn(path);
    // Restored before the first assertion, because a failing ASSERT returns at once and would
    // leave the limit in force for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Datei kann nicht geladen werden: " + path + " (Arbeitskopie unvollständig)");
    EXPECT_TRUE(Tracks().empty());
}

// The Track file's name is a directory entry to replace: whatever stands
// there, the chosen file and anything a link points to stay as they were.
TEST_F(ScanTest, TrackFileNeverWritesOverTheChosenFileOrThroughALink)
{
    // One video of 3000 bytes starting at 0: its two blocks are limited to the file's length, so a
    // correct Track file equals the whole container.
    const Bytes data = WithSignatures(3000, {{0, "BIKi"}});
    const Bytes other = Bytes(100, 'o');
    const std::string track = Out + "/Track001.bik";
    const std::string outside = Dir.File("outside.bin");
    struct TCase {
        const char* Name;
        std::function<std::string()> Plant; // makes the files, returns the name chosen
        bool Refused;
    };
    // A run is refused when the Track name is the chosen file itself, another hard link to it, or
    // the very link that was chosen. A symbolic link under the Track name is otherwise just an
    // entry of its own: it is replaced by a regular file and its target stays as it was.
    const std::vector<TCase> cases = {
        {"chosen file is the Track file", [&] { WriteAll(track, data); return track; }, true},
        {"Track file is a hard link to the chosen file",
         [&] { const std::string chosen = Dir.Write("container.bin", data);
               std::filesystem::create_hard_link(chosen, track); return chosen; }, true},
        {"chosen by a link that is the Track file",
         [&] { const std::string real = Dir.Write("container.bin", data);
               std::filesystem::create_symlink(real, track); return track; }, true},
        {"Track file links to the chosen file",
         [&] { const std::string chosen = Dir.Write("container.bin", data);
               std::filesystem::create_symlink(chosen, track); return chosen; }, false},
        {"Track file links to another file",
         [&] { WriteAll(outside, other); std::filesystem::create_symlink(outside, track);
               return Dir.Write("container.bin", data); }, false},
        {"Track file is a dangling link",
         [&] { std::filesystem::create_symlink(outside, track); return Dir.Write("container.bin", data); }, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        NewForm();
        // The case with the dangling link needs this file to be absent, but the case before it
        // creates it. Removing a file that does not exist is no error here.
        std::filesystem::remove(outside);
        std::filesystem::remove(Dir.File("container.bin"));
        const std::string chosen = c.Plant();
        // Remembered because writing through the dangling link would create the target, which must
        // still be missing after the run.
        const bool outsideExisted = PathExists(outside);
        RunOn(chosen);
        EXPECT_EQ(ReadAll(chosen), data);
        EXPECT_EQ(PathExists(outside), outsideExisted);
        if (outsideExisted) {
            EXPECT_EQ(ReadAll(outside), other);
        }
        if (c.Refused) {
            ASSERT_EQ(Boxes.size(), 1u);
            EXPECT_EQ(Boxes[0].Text, "Die Track-Datei " + track + " ist die gewählte Datei " + chosen +
                                         " und wird nicht überschrieben.");
            EXPECT_EQ(Form->StatusText(), Extracting);
        } else {
            EXPECT_TRUE(Boxes.empty());
            // Looks at the entry itself without following it, which proves that the link was
            // replaced and not written through.
            EXPECT_FALSE(std::filesystem::is_symlink(track));
            EXPECT_EQ(ReadAll(track), data);
        }
    }
}

// The positions come from the working copy made at loading; a chosen file
// that has changed its size since cannot give the right Track files.
TEST_F(ScanTest, ChosenFileThatChangesSizeAfterLoadingEndsTheRunWithAnError)
{
    // The second signature lies at 2 MiB, so the first video is copied in more than one chunk and
    // the file can change between two of them.
    const Bytes data = WithSignatures(3 << 20, {{0, "BIKi"}, {2 << 20, "BIKi"}});
    const auto resizeTo = [](const std::string& path, int64_t size) { std::filesystem::resize_file(path, size); };
    struct TCase {
        const char* Name;
        bool DuringCopy; // else right after loading
        int64_t NewSize;
        std::vector<std::string> Tracks;
    };
    // Any difference in size ends the run, even one extra byte that leaves every position
    // readable. In the last case the file is cut to 1.5 MiB once 1 MiB has been copied, so the
    // second chunk comes up short; the Track file already begun stays in the folder.
    const std::vector<TCase> cases = {
        {"truncated after loading", false, 1000, {}},
        {"grown after loading", false, (3 << 20) + 1, {}},
        {"truncated during the copy", true, 3 << 19, {"Track001.bik"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        NewForm();
        const std::string path = Dir.Write("container.bin", data);
        if (c.DuringCopy) {
            Form->OnRipProgress = [&](const std::string&, int64_t done, int64_t) {
                if (done == 1 << 20) resizeTo(path, c.NewSize); // after the first chunk
            };
        } else {
            QObject::connect(Form->StatusBar1, &QStatusBar::messageChanged, [&](const QString& text) {
                if (text.toStdString() == Started) resizeTo(path, c.NewSize);
            });
        }
        RunOn(path);
        ASSERT_EQ(Boxes.size(), 1u);
        EXPECT_EQ(Boxes[0].Text, "Die Datei " + path + " hat sich seit dem Laden geändert (" +
                                     std::to_string(c.NewSize) + " statt " + std::to_string(3 << 20) + " Bytes)");
        EXPECT_NE(Form->StatusText(), Done);
        EXPECT_EQ(Tracks(), c.Tracks);
    }
}

// Offset 4 of a signature in the last three bytes of the largest document
// lies beyond the int range.
TEST_F(ScanTest, BareSignatureAtTheEndOfTheLargestDocument)
{
    // The largest int. The last signature starts at 2147483644, and its offset 4 would be
    // 2147483648, one more than an int can hold.
    const int64_t size = 2147483647;
    const std::string path = Dir.File("huge.bin");
    WriteAll(path, {'B', 'I', 'K', 'b'});
    // Extends the file with zero bytes, so no buffer of 2 GB is needed to make it.
    std::filesystem::resize_file(path, size);
    {
        // Opening for both reading and writing keeps the contents; opening for writing alone would
        // cut the file to nothing. The block closes the stream, so the three bytes are on file
        // before the run starts.
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(size - 3);
        out.write("BIK", 3);
    }
    YesNoAnswer = IDYES;
    RunOn(path);
    // Removed before the assertions, so the huge file does not outlast the run even when one of
    // them fails.
    std::filesystem::remove(path);
    ASSERT_EQ(Boxes.size(), 2u); // the question, then the error
    EXPECT_EQ(Boxes[1].Text, "Invalid GetMemory index.");
    EXPECT_EQ(Form->edtStart->text(), "0");
    EXPECT_TRUE(Tracks().empty());
}
