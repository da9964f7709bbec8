// The document store: the working copy's life on disk, loading, byte access
// and the display window, and the state-changed notification.
#include "Exceptions.h"
#include "Files.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>
#include <filesystem>
#include <cstring>
#include <random>
#include <regex>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// The generator is seeded with a fixed number, so the same n and seed give the same bytes on every
// run and a failing comparison can be repeated.
Bytes Pattern(size_t n, uint32_t seed = 1)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = (uint8_t)rng();
    return b;
}
} // namespace

TEST(WorkingCopy, LivesOnDiskFromFirstLoadUntilDestruction)
{
    TempDir dir;
    // Declared outside the inner block, so the name outlives the editor and the last check can
    // look for the file once the destructor has run.
    std::string name;
    {
        THexEditor editor;
        name = editor.WorkFileName();
        EXPECT_TRUE(std::regex_search(name, std::regex("/[0-9A-F]{8}\\.HEXW$"))) << name;
        EXPECT_FALSE(PathExists(name));

        editor.LoadFromFile(dir.Write("a.bin", {1, 2, 3}));
        EXPECT_EQ(ReadAll(name), (Bytes{1, 2, 3}));
        struct stat st;
        ASSERT_EQ(::stat(name.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << "the copy in the shared folder is its owner's alone";

        // The second file is shorter on purpose: two bytes written over three without truncating
        // would leave the old 3 at the end.
        editor.LoadFromFile(dir.Write("b.bin", {9, 8}));
        EXPECT_EQ(editor.WorkFileName(), name);
        EXPECT_EQ(ReadAll(name), (Bytes{9, 8}));
        EXPECT_EQ(editor.DocName(), dir.File("b.bin"));
    }
    EXPECT_FALSE(PathExists(name));
}

TEST(WorkingCopy, StoredLayoutStartsWithEmptyUntitledDocument)
{
    auto editor = MakeEditor();
    EXPECT_EQ(editor->DocName(), "Untitled");
    EXPECT_EQ(editor->DataSize(), 0);
    EXPECT_FALSE(PathExists(editor->WorkFileName()));
    // With a size of 0 even index 0 is out of range.
    EXPECT_THROW(editor->GetMemory(0), Exception);
}

TEST(WorkingCopy, LoadingEmptyMissingFolderAndReadOnlyFiles)
{
    TempDir dir;
    auto editor = EditorWith(dir, {5, 6, 7, 8});

    // Missing files and folders are not loaded: the document stays.
    editor->LoadFromFile(dir.File("missing.bin"));
    // Neither call may throw, as an exception would end the test here.
    editor->LoadFromFile(dir.Path());
    EXPECT_EQ(editor->DataSize(), 4);
    EXPECT_EQ(editor->GetMemory(3), 8);

    // An empty file does count as a load: the size drops to 0, yet a working copy of 0 bytes
    // exists, unlike for the untitled document at the start.
    editor->LoadFromFile(dir.Write("empty.bin", {}));
    EXPECT_EQ(editor->DataSize(), 0);
    EXPECT_TRUE(FileExists(editor->WorkFileName()));
    EXPECT_EQ(fs::file_size(editor->WorkFileName()), 0u);

    std::string ro = dir.Write("ro.bin", {1, 2});
    fs::permissions(ro, fs::perms::owner_read);
    editor->LoadFromFile(ro);
    EXPECT_EQ(editor->DataSize(), 2);
    struct stat st;
    ASSERT_EQ(::stat(editor->WorkFileName().c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IWUSR) << "the working copy is writable even when the original is not";
}

TEST(WorkingCopy, GetMemoryChecksItsRange)
{
    TempDir dir;
    auto editor = EditorWith(dir, {0x10, 0x20, 0x30});
    EXPECT_EQ(editor->GetMemory(2), 0x30);
    // The nearest indexes outside 0..2, one on each side.
    for (int bad : {-1, 3}) {
        try {
            editor->GetMemory(bad);
            // Records the failure without leaving the loop, so the other index is still tried.
            ADD_FAILURE() << bad;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Invalid GetMemory index");
        }
    }
}

// The start is the position less 32768, but not below 0: 10 gives 0 and 100000 gives 67232. A
// later position reloads only if its row would run past the window's end.
TEST(WorkingCopy, DisplayWindowIsPlacedHalfAWindowBeforeThePosition)
{
    TempDir dir;
    auto editor = EditorWith(dir, Pattern(200000));
    editor->LoadCache(10);
    EXPECT_EQ(editor->CacheStart(), 0);
    editor->LoadCache(100000);
    EXPECT_EQ(editor->CacheStart(), 67232);
    // 132752 lies 65520 bytes into the window, so a row of 16 ends exactly at 65536. One position
    // further the row would need a byte beyond it, and the window moves to 99985.
    editor->LoadCache(132752);
    EXPECT_EQ(editor->CacheStart(), 67232) << "the row still fits: no reload";
    editor->LoadCache(132753);
    EXPECT_EQ(editor->CacheStart(), 132753 - 32768);
}

TEST(WorkingCopy, MoveDataHandlesOverlapInBothDirections)
{
    TempDir dir;
    const int n = 3 * 1024 * 1024 + 123; // several move chunks
    const Bytes original = Pattern(n, 7);
    struct Case { int source, target, count; };
    // The first two cases shift by one byte, up and down, so a copy in the wrong direction would
    // read bytes it had already overwritten. The shifts of about 1.5 million bytes move 1645851
    // bytes, so source and target still overlap, across chunks. The last case has no overlap.
    for (Case c : {Case{0, 1, n - 1}, Case{1, 0, n - 1}, Case{0, 1500000, n - 1500000},
                   Case{1500000, 7, n - 1500000}, Case{10, 20, 5}}) {
        // A new editor for each case, so every move starts from the original bytes.
        auto editor = EditorWith(dir, original);
        editor->MoveData(c.source, c.target, c.count);
        Bytes expected = original;
        std::memmove(expected.data() + c.target, original.data() + c.source, c.count);
        Bytes actual(n);
        editor->ReadBuffer(actual.data(), 0, n);
        // Compared as one bool, so a mismatch prints the move and not the contents.
        EXPECT_TRUE(actual == expected) << c.source << " -> " << c.target;
    }
}

TEST(WorkingCopy, OversizedFilesAreRefusedNamingTheLimit)
{
    TempDir dir;
    auto editor = EditorWith(dir, {1, 2, 3});
    std::string big = dir.File("big.bin");
    WriteAll(big, {});
    // 2147483648 bytes, one more than the limit in the message. The cast comes first because the
    // product would overflow an int.
    fs::resize_file(big, (uintmax_t)2 * 1024 * 1024 * 1024); // sparse: costs no disk
    try {
        editor->LoadFromFile(big);
        FAIL() << "a 2 GiB file was accepted";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("2147483647"), std::string::npos) << e.what();
    }
    EXPECT_EQ(editor->DataSize(), 3) << "the document is kept and nothing copied";
    EXPECT_EQ(fs::file_size(editor->WorkFileName()), 3u);
}

// Both ways to a working copy are blocked: a folder stands under the current name, and TMPDIR
// points to a plain file in which nothing can be created. The load must then throw and drop the
// old document, whose copy the test itself has removed.
TEST(WorkingCopy, FailedOpenLeavesAnEmptyDocumentNotTheOldSize)
{
    TempDir dir;
    auto editor = EditorWith(dir, Pattern(1000));
    // Something not ours now stands under the name, and no fresh copy can be
    // made: the temporary "folder" is a plain file.
    const std::string taken = editor->WorkFileName();
    fs::remove(taken);
    fs::create_directory(taken);
    const std::string next = dir.Write("next.bin", {1});
    // Kept apart from the value, since qgetenv returns an empty array both for an unset and for an
    // empty variable.
    const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QByteArray::fromStdString(next));
    EXPECT_THROW(editor->LoadFromFile(next), EFCreateError);
    // Put back before the checks, because the variable belongs to the whole process and would
    // reach later tests.
    if (hadTmp) qputenv("TMPDIR", tmp);
    else qunsetenv("TMPDIR");
    // The old size of 1000 would describe a copy that no longer exists.
    EXPECT_EQ(editor->DataSize(), 0);
    EXPECT_EQ(editor->DocName(), "Untitled");
    EXPECT_TRUE(fs::is_directory(taken)) << "what is not ours is left alone";
    fs::remove(taken);
}

// Opening a pipe for plain reading waits for a writer, and /dev/zero has no end, so the refusal
// has to come from the kind of file and not from its contents.
TEST(WorkingCopy, PipesAndDevicesAreRefusedAndTheDocumentKept)
{
    TempDir dir;
    auto editor = EditorWith(dir, {1, 2, 3});
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Only a pipe no one writes to: a hang here would show as a test that never ends.
    for (const std::string& name : {fifo, std::string("/dev/zero")}) {
        try {
            editor->LoadFromFile(name);
            ADD_FAILURE() << name << " was loaded";
        } catch (const Exception& e) {
            // rfind with position 0 tests for a prefix, which leaves the kind named after it open.
            EXPECT_EQ(e.Message.rfind("Datei kann nicht geladen werden: " + name + " (Keine reguläre Datei, sondern ", 0),
                      0u)
                << e.Message;
        }
        EXPECT_EQ(editor->DataSize(), 3);
        EXPECT_EQ(editor->DocName(), dir.File("doc.bin"));
    }
}

// The callback is also the way to cancel: what it throws leaves LoadFromFile. By then the old
// document is gone, so the result is an empty untitled one, unlike a refused file, which keeps the
// document.
TEST(WorkingCopy, LoadReportsProgressAndACancelEndsAsAnyFailedLoad)
{
    TempDir dir;
    const std::string file = dir.Write("big.bin", Pattern(40 << 20));
    auto editor = EditorWith(dir, {1, 2, 3});
    std::vector<int64_t> done;
    editor->OnLoadProgress = [&](int64_t bytes, int64_t total) {
        EXPECT_EQ(total, 40 << 20);
        done.push_back(bytes);
    };
    editor->LoadFromFile(file);
    // An ASSERT, because back() below needs at least one entry.
    ASSERT_GE(done.size(), 2u) << "more than once for a large file";
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_EQ(done.back(), 40 << 20);

    editor->OnLoadProgress = [](int64_t, int64_t) { throw Exception("abgebrochen"); };
    EXPECT_THROW(editor->LoadFromFile(file), Exception);
    EXPECT_FALSE(PathExists(editor->WorkFileName())) << "no half copy is left";
    EXPECT_EQ(editor->DocName(), "Untitled");
    EXPECT_EQ(editor->DataSize(), 0);
}

TEST(WorkingCopy, LoadingClearsTheSelection)
{
    TempDir dir;
    auto editor = EditorWith(dir, Bytes(32));
    editor->SetSelStart(3);
    editor->SetSelEnd(5);
    // Both ends belong to the selection: 3, 4 and 5.
    ASSERT_EQ(editor->SelCount(), 3);
    // Position 3 does not exist in the new document, so a selection that stayed would point past
    // its end.
    editor->LoadFromFile(dir.Write("empty.bin", {}));
    EXPECT_EQ(editor->SelCount(), 0);
    EXPECT_FALSE(editor->IsSelected(3));
}

TEST(WorkingCopy, WhatOthersPlacedUnderTheNameIsNeverTouched)
{
    TempDir dir;
    std::string victim = dir.Write("victim.bin", {42});
    THexEditor editor;
    const std::string planted = editor.WorkFileName();
    // The editor has chosen its name but not yet created the file, so the link can take the place
    // first. Writing through it would replace the 42 in victim.bin.
    fs::create_symlink(victim, planted);
    editor.LoadFromFile(dir.Write("doc.bin", {1, 2, 3, 4}));
    EXPECT_EQ(ReadAll(victim), (Bytes{42}));
    EXPECT_NE(editor.WorkFileName(), planted) << "a fresh name is taken";
    EXPECT_FALSE(fs::is_symlink(editor.WorkFileName()));
    EXPECT_EQ(editor.DataSize(), 4);
    EXPECT_TRUE(fs::is_symlink(planted)) << "and left where it was";
    // Removes the link itself, not the file it points to.
    fs::remove(planted);
}

TEST(StateChanged, ArrivesOnlyAfterThePostingCallAndOnlyWithAWindow)
{
    THexEditor editor;
    int calls = 0;
    editor.OnStateChanged = [&](QObject* sender) {
        EXPECT_EQ(sender, &editor);
        ++calls;
    };
    ASSERT_FALSE(editor.HandleAllocated());
    editor.PostStateChanged();
    ProcessEvents();
    EXPECT_EQ(calls, 0) << "no window, no notification";

    editor.HandleNeeded(); // its empty document posts one notification
    ProcessEvents();
    // Drops the notification from creating the window, so that only the two posted below are
    // counted.
    calls = 0;
    editor.PostStateChanged();
    editor.PostStateChanged();
    EXPECT_EQ(calls, 0) << "posted, not sent";
    ProcessEvents();
    EXPECT_EQ(calls, 2) << "one notification per call";

    // No events are processed between this call and the check, so the third notification must come
    // from within it.
    editor.ResetUndo();
    EXPECT_EQ(calls, 3) << "the journal reset notifies at once";
}

// SetNoSizeChange(true) clears the insert permission itself instead of masking it, so a caller has
// to grant it again afterwards.
TEST(InsertMode, NoSizeChangeForcesAllowInsertModeOff)
{
    THexEditor editor;
    EXPECT_FALSE(editor.IsInsertMode());
    editor.SetAllowInsertMode(true);
    EXPECT_TRUE(editor.AllowInsertMode());
    editor.SetNoSizeChange(true);
    EXPECT_FALSE(editor.AllowInsertMode());
    editor.SetNoSizeChange(false);
    EXPECT_FALSE(editor.AllowInsertMode()) << "clearing NoSizeChange does not bring it back";
    EXPECT_FALSE(editor.IsInsertMode());
}
