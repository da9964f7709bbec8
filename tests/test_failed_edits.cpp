// An edit, undo or redo that runs out of disk space raises and changes
// nothing: bytes, size, cursor, selection, marks, journal, redo list and
// modified flag are as before, and the same step succeeds once there is room.
// The disk runs out in two ways: a small file system of its own for the
// working copies, filled to the last byte, and a file-size limit.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int DocSize = 1 << 20;
constexpr int HoleStart = 512 << 10, HoleEnd = 768 << 10; // a run never written: no disk space behind it
constexpr int Big = 300 << 10;

// The document: random bytes with a hole of zeros.
Bytes Document()
{
    std::mt19937 rng(3);
    Bytes b(DocSize);
    for (auto& x : b) x = (uint8_t)rng();
    std::fill(b.begin() + HoleStart, b.begin() + HoleEnd, 0);
    return b;
}

std::string WriteSparse(const TempDir& dir, const Bytes& data)
{
    const std::string name = dir.Write("doc.bin", data);
    const int fd = ::open(name.c_str(), O_RDWR);
    ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, HoleStart, HoleEnd - HoleStart);
    ::close(fd);
    return name;
}

// The working copies and the redo list's bytes go to dir for the guard's
// lifetime (TMPDIR).
class TTempFolder {
public:
    explicit TTempFolder(const std::string& dir)
    {
        if (const char* old = std::getenv("TMPDIR")) FOld = old;
        ::setenv("TMPDIR", dir.c_str(), 1);
    }
    ~TTempFolder()
    {
        if (FOld.empty()) ::unsetenv("TMPDIR");
        else ::setenv("TMPDIR", FOld.c_str(), 1);
    }

private:
    std::string FOld;
};

// Everything an edit, undo or redo may change.
struct Snapshot {
    Bytes Data, Journal;
    int Col, Row, Anchor, SelStart, SelEnd, Entries;
    std::vector<int> Marks;
    std::string Description;
    bool Modified, CanUndo, CanRedo;
    bool operator==(const Snapshot& o) const
    {
        return Data == o.Data && Journal == o.Journal && Col == o.Col && Row == o.Row && Anchor == o.Anchor
               && SelStart == o.SelStart && SelEnd == o.SelEnd && Entries == o.Entries && Marks == o.Marks
               && Description == o.Description && Modified == o.Modified && CanUndo == o.CanUndo
               && CanRedo == o.CanRedo;
    }
};

Snapshot SnapshotOf(THexEditor& e)
{
    Snapshot s;
    s.Data = DocumentBytes(e);
    if (const TMemoryStream* j = e.UndoStream()) s.Journal.assign(j->Memory(), j->Memory() + j->Size());
    s.Col = e.Col();
    s.Row = e.Row();
    s.Anchor = e.SelAnchorField();
    s.SelStart = e.SelStartField();
    s.SelEnd = e.SelEndField();
    s.Entries = e.UndoRecordCount();
    for (int p = e.ChangedBytes().NextSet(0); p != -1; p = e.ChangedBytes().NextSet(p + 1)) s.Marks.push_back(p);
    s.Description = e.UndoDescription();
    s.Modified = e.Modified();
    s.CanUndo = e.CanUndo();
    s.CanRedo = e.CanRedo();
    return s;
}

enum class Step { Edit, Undo, Redo };

struct Case {
    const char* Name;
    std::function<void(THexEditor&)> Prepare, Edit; // the cursor or selection, then the edit
    std::function<void(Bytes&)> Apply; // the same edit on the plain array
    // Whether the edit, its undo and its redo must fail on the full small
    // disk, and under the file-size limit.
    bool FailsFull[3], FailsLimited[3];
};

const Bytes BigRun(Big, 0xB1);
const Bytes SmallRun(10, 0x5C);

void Select(THexEditor& e, int from, int to)
{
    e.SetSelStart(from);
    e.SetSelEnd(to);
}

std::vector<Case> Cases()
{
    const auto erase = [](int from, int end) {
        return [=](Bytes& b) { b.erase(b.begin() + from, b.begin() + end); };
    };
    const auto insert = [](int at, const Bytes& run) {
        return [=, &run](Bytes& b) { b.insert(b.begin() + at, run.begin(), run.end()); };
    };
    const auto none = [](THexEditor&) {};
    const auto selection = [](int from, int to) { return [=](THexEditor& e) { Select(e, from, to); }; };
    return {
        {"overwrite in the hole", none, [](THexEditor& e) { e.ChangeByte(0, 0x77, 600000, e.LineOfPosition(600000)); },
         [](Bytes& b) { b[600000] = 0x77; }, {true, true, false}, {false, false, false}},
        {"delete one byte", none, [](THexEditor& e) { e.DeleteOneByte(false); }, erase(0, 1), {true, false, false},
         {false, true, false}},
        {"delete one byte backwards", [](THexEditor& e) { e.SetSelStart(1); },
         [](THexEditor& e) { e.DeleteOneByte(true); },
         erase(0, 1), {true, false, false}, {false, true, false}},
        {"delete a selection", selection(0, Big - 1), [](THexEditor& e) { e.DeleteSelection(); },
         erase(0, Big), {true, true, false}, {false, true, false}},
        {"insert", none, [](THexEditor& e) { e.InsertBuffer(BigRun.data(), Big, 0); }, insert(0, BigRun),
         {true, true, true}, {true, false, true}},
        {"append", none, [](THexEditor& e) { e.AppendBuffer(BigRun.data(), Big); }, insert(DocSize, BigRun),
         {true, true, true}, {true, false, true}},
        {"replace by more", selection(100, 109), [](THexEditor& e) { e.ReplaceSelection(BigRun.data(), Big); },
         [](Bytes& b) {
             b.erase(b.begin() + 100, b.begin() + 110);
             b.insert(b.begin() + 100, BigRun.begin(), BigRun.end());
         },
         {true, true, true}, {true, false, true}},
        {"replace by less", selection(0, Big - 1),
         [](THexEditor& e) { e.ReplaceSelection(SmallRun.data(), (int)SmallRun.size()); },
         [](Bytes& b) {
             b.erase(b.begin(), b.begin() + Big);
             b.insert(b.begin(), SmallRun.begin(), SmallRun.end());
         },
         {true, true, false}, {false, true, false}},
    };
}

// Runs every case as the failing edit, undo and redo; fill takes the room
// the step would need for the lifetime of the guard it returns.
void RunCases(const std::function<std::shared_ptr<void>(THexEditor&)>& fill, bool smallDisk)
{
    const Bytes doc = Document();
    for (const Case& c : Cases()) {
        for (Step step : {Step::Edit, Step::Undo, Step::Redo}) {
            const int k = (int)step;
            SCOPED_TRACE(std::string(c.Name) + (step == Step::Edit ? ", edit" : step == Step::Undo ? ", undo" : ", redo"));
            TempDir docs; // outside the small disk
            auto e = MakeEditor();
            e->LoadFromFile(WriteSparse(docs, doc));
            // Marks and journal entries that must survive, and a document
            // saved again so that the modified flag is clear.
            for (int p : {5, 400000, 1000000}) e->ChangeByte(doc[p], (uint8_t)~doc[p], p, e->LineOfPosition(p));
            e->SaveToFile(docs.File("saved.bin"));
            e->MoveColRow(TCellLayout::FirstHexCol, 0, true, true);
            c.Prepare(*e);
            Bytes before = DocumentBytes(*e), after = before;
            c.Apply(after);

            const std::function<void()> steps[] = {[&] { c.Edit(*e); }, [&] { e->Undo(); }, [&] { e->Redo(); }};
            for (int i = 0; i < k; ++i) steps[i]();
            const Snapshot unchanged = SnapshotOf(*e);
            std::string message;
            {
                auto full = fill(*e);
                message = RaisedMessage(steps[k]);
            }
            EXPECT_EQ(!message.empty(), smallDisk ? c.FailsFull[k] : c.FailsLimited[k]) << "ran out of space";
            if (!message.empty()) {
                EXPECT_NE(message.find("Zu wenig Speicherplatz"), std::string::npos) << message;
                EXPECT_TRUE(SnapshotOf(*e) == unchanged) << "a failed step changed the editor";
                steps[k](); // with room again
            }
            // The step made, and every step after it, against the plain array.
            EXPECT_TRUE(DocumentBytes(*e) == (step == Step::Undo ? before : after));
            if (step != Step::Undo) e->Undo();
            EXPECT_TRUE(DocumentBytes(*e) == before);
            e->Redo();
            EXPECT_TRUE(DocumentBytes(*e) == after);
            EXPECT_FALSE(e->CanRedo());
            if (::testing::Test::HasFailure()) return;
        }
    }
}

} // namespace

TEST(FailedEdits, FullDiskChangesNothing)
{
    TSmallDisk disk(4 << 20);
    if (!disk.Mounted()) GTEST_SKIP() << "no right to mount a small file system";
    const TTempFolder temp(disk.Path());
    RunCases([&](THexEditor&) { return disk.Fill(); }, true);
}

TEST(FailedEdits, FileSizeLimitChangesNothing)
{
    RunCases([](THexEditor& e) { return std::make_shared<FileSizeLimit>((uint64_t)e.DataSize()); }, false);
}
