// The edits: what they do to the document, the cursor, the selection and the
// marks of overwritten bytes, and a long random run against a plain array.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <set>

namespace {

// Each value equals its position for as long as n stays at 256 or below, so a byte that has moved
// still tells where it came from. The later checks rely on this.
Bytes Counting(int n)
{
    Bytes b((size_t)n);
    std::iota(b.begin(), b.end(), (uint8_t)0);
    return b;
}

// Reads the bytes back from the working file on disk, so the comparison does not go through the
// editor's own reading. The size check is an EXPECT because gtest's ASSERT macros only work in
// functions that return void.
Bytes Document(THexEditor& e)
{
    Bytes b = ReadAll(e.WorkFileName());
    EXPECT_EQ((int)b.size(), e.DataSize());
    return b;
}

// Both ends are inclusive, and from may lie above to, which gives a backwards selection: (7, 4)
// covers the four bytes 4..7.
void Select(THexEditor& e, int from, int to)
{
    e.SetSelStart(from);
    e.SetSelEnd(to);
}

void PressInsert(THexEditor& e)
{
    uint16_t key = VK_INSERT;
    e.KeyDown(key, 0);
}

// The complement differs from the old value whatever that is, so this is a real change (3 becomes
// 0xFC) and adds an undo record. Writing an equal value would not, as the random run below counts
// on.
void Mark(THexEditor& e, int p)
{
    const uint8_t old = e.ReadByte(p);
    e.ChangeByte(old, (uint8_t)~old, p, e.LineOfPosition(p));
}

// Asks IsByteChanged, whose answer depends on the mode: while insert mode is in force the result
// is empty even if marks are still stored.
std::set<int> Marks(THexEditor& e)
{
    std::set<int> marks;
    for (int p = 0; p < e.DataSize(); ++p)
        if (e.IsByteChanged(p)) marks.insert(p);
    return marks;
}

// end is the last selected position, not one past it. Three times -1 stands for no selection.
void ExpectSelection(THexEditor& e, int anchor, int start, int end)
{
    EXPECT_EQ(e.SelAnchorField(), anchor);
    EXPECT_EQ(e.SelStartField(), start);
    EXPECT_EQ(e.SelEndField(), end);
}

// These values lie above all those Counting gives the small documents here (at most 39), so
// inserted bytes cannot be mistaken for original ones.
const Bytes NewBytes = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5};

} // namespace

// Each case starts from 16 bytes marked at 2, 6 and 12. A mark at or behind the first position an
// edit touches must go, because the bytes there may have moved: inserting at 6 leaves only 2,
// inserting at 7 leaves 2 and 6.
TEST(ChangedBytes, EditsKeepOnlyTheMarksBeforeTheirFirstPosition)
{
    struct Case {
        const char* Name;
        std::function<void(THexEditor&)> Edit;
        std::set<int> Marks;
        int Size;
    };
    const std::vector<Case> cases = {
        {"insert at 6", [](THexEditor& e) { e.InsertBuffer(NewBytes.data(), 1, 6); }, {2}, 17},
        {"insert at 7", [](THexEditor& e) { e.InsertBuffer(NewBytes.data(), 1, 7); }, {2, 6}, 17},
        {"append", [](THexEditor& e) { e.AppendBuffer(NewBytes.data(), 2); }, {2, 6, 12}, 18},
        {"delete 4..7",
         [](THexEditor& e) {
             // Selected backwards, yet the first position is still the lower end, 4, so only mark
             // 2 stays and 16 - 4 = 12 bytes remain.
             Select(e, 7, 4);
             e.DeleteSelection();
         },
         {2}, 12},
        {"refused delete 4..7",
         [](THexEditor& e) {
             // The size stays 16 because the deletion is refused, but the marks from 4 on are
             // expected to be gone all the same.
             e.SetNoSizeChange(true);
             Select(e, 4, 7);
             e.DeleteSelection();
         },
         {2}, 16},
        {"replace 7..8",
         [](THexEditor& e) {
             // Two bytes out and three in gives 16 - 2 + 3 = 17. Mark 6 lies just before the range
             // and survives.
             Select(e, 7, 8);
             e.ReplaceSelection(NewBytes.data(), 3);
         },
         {2, 6}, 17},
        {"delete the last byte",
         [](THexEditor& e) {
             e.SetSelStart(15);
             e.DeleteOneByte(false);
         },
         {2, 6, 12}, 15},
        {"delete every byte",
         [](THexEditor& e) {
             Select(e, 0, 15);
             e.DeleteSelection();
         },
         {}, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto e = EditorWith(dir, Counting(16));
        for (int p : {12, 2, 6}) Mark(*e, p);
        ASSERT_EQ(Marks(*e), std::set<int>({2, 6, 12}));
        c.Edit(*e);
        EXPECT_EQ(e->DataSize(), c.Size);
        EXPECT_EQ(Marks(*e), c.Marks);
        // The store of marks has to shrink with the document; after deleting every byte it may
        // hold no positions at all.
        EXPECT_LE(e->ChangedBytes().Size(), e->DataSize());
    }
}

TEST(ChangedBytes, NoneWhileInsertModeIsInForce)
{
    TempDir dir;
    auto e = EditorWith(dir, Counting(16));
    PressInsert(*e); // toggled, but not in force while insert mode is not allowed
    ASSERT_FALSE(e->IsInsertMode());
    Mark(*e, 3);
    EXPECT_EQ(Marks(*e), std::set<int>({3}));

    // The earlier key press was remembered, so allowing insert mode brings it into force without
    // another one.
    e->SetAllowInsertMode(true);
    ASSERT_TRUE(e->IsInsertMode());
    EXPECT_TRUE(Marks(*e).empty());
    Mark(*e, 5);
    // Looks into the store itself, since Marks would be empty in this mode whether or not position
    // 5 had been recorded.
    EXPECT_FALSE(e->ChangedBytes().Get(5));
    EXPECT_EQ(e->UndoRecordCount(), 2) << "the overwrite itself still happens";

    // Mark 3 was only hidden, not dropped, so it shows again, while the overwrite at 5 never left
    // a mark.
    e->SetAllowInsertMode(false);
    EXPECT_EQ(Marks(*e), std::set<int>({3}));
}

TEST(EditCursor, AppendMovesToTheNewBytesAndSelectsThem)
{
    TempDir dir;
    auto e = EditorWith(dir, Counting(20));
    e->SetSelStart(3);
    bool inCharPane;
    // Moves to the same byte's cell in the other pane, so that the check after the append can tell
    // a kept pane from a reset one.
    e->MoveColRow(e->CounterpartColumn(e->Col(), inCharPane), e->Row(), true, true);
    e->AppendBuffer(NewBytes.data(), 5);

    Bytes expected = Counting(20);
    expected.insert(expected.end(), NewBytes.begin(), NewBytes.end());
    EXPECT_EQ(Document(*e), expected);
    EXPECT_EQ(e->GetCursorPos(), 20);
    EXPECT_TRUE(e->InCharPane()) << "the cursor keeps its pane";
    ExpectSelection(*e, 20, 20, 24);
    EXPECT_EQ(e->RowCount(), 2);

    auto empty = MakeEditor();
    empty->AppendBuffer(NewBytes.data(), 3);
    EXPECT_EQ(Document(*empty), Bytes(NewBytes.begin(), NewBytes.begin() + 3));
    EXPECT_EQ(empty->Col(), 2);
    EXPECT_EQ(empty->Row(), 0);
    ExpectSelection(*empty, 0, 0, 2);
}

TEST(EditCursor, InsertSelectsOnlyAtTheCursorAndNeverMovesIt)
{
    TempDir dir;
    // The cursor sits on byte 5. Inserting three bytes there selects 5..7; inserting at 9 leaves
    // nothing selected. In both cases column and row must stay, including the digit within the
    // byte.
    for (int at : {5, 9}) {
        SCOPED_TRACE(at);
        auto e = EditorWith(dir, Counting(20));
        e->SetSelStart(5);
        e->MoveColRow(e->Col() + 1, e->Row(), true, true); // right digit of byte 5
        const int col = e->Col(), row = e->Row();
        e->InsertBuffer(NewBytes.data(), 3, at);

        Bytes expected = Counting(20);
        expected.insert(expected.begin() + at, NewBytes.begin(), NewBytes.begin() + 3);
        EXPECT_EQ(Document(*e), expected);
        EXPECT_EQ(e->Col(), col);
        EXPECT_EQ(e->Row(), row);
        if (at == 5)
            ExpectSelection(*e, 5, 5, 7);
        else
            ExpectSelection(*e, -1, -1, -1);
    }
}

TEST(EditCursor, DeleteOneByte)
{
    struct Case {
        int Cursor;
        bool Backwards;
        int Removed, CursorAfter;
    };
    // Backwards removes the byte before the cursor and steps onto its place; forwards removes the
    // byte under the cursor, which stays put. Only at the end does it have to give way: removing
    // byte 19 of 20 leaves 18 as the last position.
    const Case cases[] = {{5, true, 4, 4}, {19, true, 18, 18}, {5, false, 5, 5}, {19, false, 19, 18}, {0, false, 0, 0}};
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Cursor) + (c.Backwards ? " backwards" : " forwards"));
        auto e = EditorWith(dir, Counting(20));
        e->SetSelStart(c.Cursor);
        e->DeleteOneByte(c.Backwards);
        Bytes expected = Counting(20);
        expected.erase(expected.begin() + c.Removed);
        EXPECT_EQ(Document(*e), expected);
        EXPECT_EQ(e->GetCursorPos(), c.CursorAfter);
        // Values equal old positions, so after removing byte 4 from cursor 5 the cursor stands at
        // 4 and must read 5.
        if (c.Backwards && c.Cursor < 19) {
            EXPECT_EQ(e->ReadByte(e->GetCursorPos()), c.Cursor) << "the byte that followed";
        }
        ExpectSelection(*e, -1, -1, -1);
    }
}

TEST(EditCursor, DeleteSelectionPutsTheCursorOnItsLowerEnd)
{
    TempDir dir;
    auto e = EditorWith(dir, Counting(40));
    bool inCharPane;
    e->MoveColRow(e->CounterpartColumn(e->Col(), inCharPane), e->Row(), true, true);
    Select(*e, 30, 20);
    e->DeleteSelection();
    Bytes expected = Counting(40);
    // Both ends of the selection go, hence 31 as the exclusive end: 11 bytes are removed and 29
    // remain.
    expected.erase(expected.begin() + 20, expected.begin() + 31);
    EXPECT_EQ(Document(*e), expected);
    EXPECT_EQ(e->GetCursorPos(), 20);
    EXPECT_TRUE(e->InCharPane());
    ExpectSelection(*e, -1, -1, -1);

    Select(*e, 25, 28); // the tail: the cursor falls back onto the new last byte
    e->DeleteSelection();
    EXPECT_EQ(e->DataSize(), 25);
    EXPECT_EQ(e->GetCursorPos(), 24);
    EXPECT_EQ(e->RowCount(), 2);
}

TEST(EditCursor, DeletingEveryByteLeavesAnEmptyDocumentThatCanGrowAgain)
{
    TempDir dir;
    auto e = EditorWith(dir, Counting(40));
    Select(*e, 39, 0);
    e->DeleteSelection();
    EXPECT_EQ(e->DataSize(), 0);
    // Column 2 in row 0 is the cell of position 0, where the cursor rests although there is no
    // byte; one row remains as well.
    EXPECT_EQ(e->Col(), 2);
    EXPECT_EQ(e->Row(), 0);
    EXPECT_EQ(e->RowCount(), 1);
    ASSERT_EQ(e->UndoRecordCount(), 1);
    const TMemoryStream& j = *e->UndoStream();
    // An undo entry keeps the removed bytes with 37 bytes around them: 33 in front and 4 behind.
    // Here the 40 bytes therefore sit at 33..72 of 77.
    ASSERT_EQ(j.Size(), 40 + 37);
    EXPECT_EQ(Bytes(j.Memory() + 33, j.Memory() + 73), Counting(40));

    // With nothing to delete, no entry may be added to the journal.
    e->DeleteOneByte(false);
    EXPECT_EQ(e->UndoRecordCount(), 1);
    e->InsertBuffer(NewBytes.data(), 2, 0);
    EXPECT_EQ(Document(*e), Bytes(NewBytes.begin(), NewBytes.begin() + 2));
    ExpectSelection(*e, 0, 0, 1);
}

TEST(ReplaceSelection, CursorSelectionAndFixedSize)
{
    struct Case {
        const char* Name;
        bool NoSizeChange;
        int From, To; // the selection, From = -1 for none with the cursor at To
        int Count;
        Bytes Document;
        int Cursor, Anchor, SelStart, SelEnd;
    };
    // Without a fixed size, the new bytes end up selected unless the selection was made backwards.
    // With one, the data is cut to the range: five bytes over 4..5 write only two, and a single
    // byte overwrites 4 and leaves 5 alone. The written bytes are then selected in either
    // direction.
    const Case cases[] = {
        {"forwards", false, 4, 6, 2, {0, 1, 2, 3, 0xA1, 0xA2, 7, 8, 9}, 4, 4, 4, 5},
        {"backwards", false, 6, 4, 2, {0, 1, 2, 3, 0xA1, 0xA2, 7, 8, 9}, 4, -1, -1, -1},
        {"nothing selected", false, -1, 3, 2, {0, 1, 2, 0xA1, 0xA2, 3, 4, 5, 6, 7, 8, 9}, 3, 3, 3, 4},
        {"fixed size, longer data", true, 4, 5, 5, {0, 1, 2, 3, 0xA1, 0xA2, 6, 7, 8, 9}, 4, 4, 4, 5},
        {"fixed size, shorter data", true, 5, 4, 1, {0, 1, 2, 3, 0xA1, 5, 6, 7, 8, 9}, 4, 4, 4, 4},
        {"fixed size, to the end", true, 8, 9, 2, {0, 1, 2, 3, 4, 5, 6, 7, 0xA1, 0xA2}, 8, 8, 8, 9},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto e = EditorWith(dir, Counting(10));
        e->SetNoSizeChange(c.NoSizeChange);
        if (c.From < 0)
            e->SetSelStart(c.To);
        else
            Select(*e, c.From, c.To);
        e->ReplaceSelection(NewBytes.data(), c.Count);
        EXPECT_EQ(Document(*e), c.Document);
        EXPECT_EQ(e->GetCursorPos(), c.Cursor);
        ExpectSelection(*e, c.Anchor, c.SelStart, c.SelEnd);
        // With nothing selected the call works as an insertion at the cursor and is named so in
        // the journal.
        EXPECT_EQ(e->UndoDescription(), c.From < 0 ? "Insert buffer" : "Replace selection");
    }
}

TEST(EmptyRange, DeleteRemovesNothingAndReplaceOnlyInserts)
{
    TempDir dir;
    auto e = EditorWith(dir, Counting(10));
    e->SetAllowInsertMode(true);
    PressInsert(*e);
    ASSERT_TRUE(e->IsInsertMode());
    // Extending back onto the anchor in insert mode leaves an empty range at 5.
    const auto emptyRange = [&] {
        Select(*e, 5, 6);
        const TPoint five = e->CellOfPosition(5, false);
        e->ExtendSelection(e->Col(), e->Row(), five.X, five.Y);
        ASSERT_EQ(e->SelStartField(), 5);
        // Ends are inclusive, so an empty range has its end one below its start: 4 - 5 + 1 = 0
        // bytes. A failed ASSERT in here leaves only the lambda, not the test.
        ASSERT_EQ(e->SelEndField(), 4);
        ASSERT_EQ(e->SelCount(), 0);
    };

    emptyRange();
    e->DeleteSelection();
    EXPECT_EQ(Document(*e), Counting(10));
    ExpectSelection(*e, -1, -1, -1);
    ASSERT_EQ(e->UndoStream()->Size(), 37) << "a removal of no bytes keeps no bytes";

    emptyRange();
    e->ReplaceSelection(NewBytes.data(), 2);
    EXPECT_EQ(Document(*e), Bytes({0, 1, 2, 3, 4, 0xA1, 0xA2, 5, 6, 7, 8, 9}));
    ExpectSelection(*e, 5, 5, 6);
    EXPECT_EQ(e->UndoStream()->Size(), 37 + 37) << "the replacement removed nothing, so its entry holds nothing";

    // Under a fixed size the data is cut to the empty range: nothing changes.
    emptyRange();
    e->SetNoSizeChange(true);
    e->ReplaceSelection(NewBytes.data(), 3);
    EXPECT_EQ(e->DataSize(), 12);
    EXPECT_EQ(Document(*e), Bytes({0, 1, 2, 3, 4, 0xA1, 0xA2, 5, 6, 7, 8, 9}));
}

// Random edits applied to the control and to a plain array must give the
// same document after every step; the journal must stay walkable and capped.
TEST(EditModel, RandomEditsMatchAPlainArray)
{
    struct Run {
        uint32_t Seed;
        int Size, Steps, MaxCount;
    };
    // The second run spans several display windows, the third several chunks
    // of the moves inside the working copy.
    const Run runs[] = {{1, 40, 600, 20}, {2, 70000, 300, 3000}, {3, 2621453, 30, 70000}};
    TempDir dir;
    for (const Run& run : runs) {
        SCOPED_TRACE("seed " + std::to_string(run.Seed));
        std::mt19937 rng(run.Seed);
        // n must be above zero. The plain remainder gives the same sequence with every standard
        // library, which the standard distributions do not promise, so a failing seed and step can
        // be repeated.
        const auto below = [&](int n) { return (int)(rng() % (uint32_t)n); };
        Bytes model((size_t)run.Size);
        for (auto& b : model) b = (uint8_t)rng();
        auto e = EditorWith(dir, model);
        bool fixed = false;
        // Counts the edits that must have left an undo entry; refused edits and those without
        // effect do not count.
        int accepted = 0;
        for (int step = 0; step < run.Steps; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            const int size = (int)model.size();
            Bytes data((size_t)(1 + below(run.MaxCount)));
            for (auto& b : data) b = (uint8_t)rng();
            const int count = (int)data.size();
            const int p = size > 0 ? below(size) : 0, q = size > 0 ? below(size) : 0;
            const int lo = std::min(p, q), hi = std::max(p, q);
            switch (below(9)) {
            case 0:
            case 1:
                if (size == 0) break;
                e->ChangeByte(e->ReadByte(p), data[0], p, e->LineOfPosition(p));
                // Overwriting with the same value leaves no entry. A fixed size does not matter
                // here, since an overwrite keeps the length.
                accepted += model[p] != data[0];
                model[p] = data[0];
                break;
            case 2: {
                // One more than the size, so that inserting behind the last byte is drawn too, and
                // an empty document gives 0.
                const int at = below(size + 1);
                e->InsertBuffer(data.data(), count, at);
                if (fixed) break;
                model.insert(model.begin() + at, data.begin(), data.end());
                ++accepted;
                break;
            }
            case 3:
                e->AppendBuffer(data.data(), count);
                if (fixed) break;
                model.insert(model.end(), data.begin(), data.end());
                ++accepted;
                break;
            case 4:
                if (size > 0) Select(*e, p, q);
                e->DeleteSelection();
                if (fixed || size == 0) break;
                model.erase(model.begin() + lo, model.begin() + hi + 1);
                ++accepted;
                break;
            case 5: {
                if (size == 0) break;
                const bool backwards = below(2) == 0;
                e->SetSelStart(p);
                e->DeleteOneByte(backwards);
                // At position 0 there is no byte in front to remove, so neither the document nor
                // the journal changes.
                if (fixed || (backwards && p == 0)) break;
                model.erase(model.begin() + (backwards ? p - 1 : p));
                ++accepted;
                break;
            }
            case 6:
                if (size == 0) break;
                Select(*e, p, q);
                e->ReplaceSelection(data.data(), count);
                if (fixed) {
                    // Under a fixed size only as many bytes are written as the range holds, and
                    // any rest of the range keeps its old bytes. This still counts as an accepted
                    // edit.
                    std::copy_n(data.begin(), std::min(count, hi - lo + 1), model.begin() + lo);
                } else {
                    model.erase(model.begin() + lo, model.begin() + hi + 1);
                    model.insert(model.begin() + lo, data.begin(), data.end());
                }
                ++accepted;
                break;
            case 7:
                // Placing the cursor leaves no selection, so the replacement inserts at p, or is
                // refused under a fixed size.
                if (size > 0) e->SetSelStart(p);
                e->ReplaceSelection(data.data(), count);
                if (fixed) break;
                model.insert(model.begin() + p, data.begin(), data.end());
                ++accepted;
                break;
            default:
                fixed = below(3) == 0;
                e->SetNoSizeChange(fixed);
                break;
            }
            ASSERT_EQ(e->DataSize(), (int)model.size());
            // A plain comparison instead of ASSERT_EQ, which would print both arrays, up to
            // megabytes, on a failure.
            ASSERT_TRUE(ReadAll(e->WorkFileName()) == model);
            // Rounded up to whole rows of 16, with one row even for an empty document: 40 bytes
            // take three rows.
            ASSERT_EQ(e->RowCount(), std::max(1, ((int)model.size() + 15) / 16));
            ASSERT_LT(e->GetCursorPos(), std::max(1, (int)model.size()));
            // The journal holds at most 100 entries, so the count stops growing there.
            ASSERT_EQ(e->UndoRecordCount(), std::min(accepted, 100));
            if (e->UndoStream()) {
                const TMemoryStream& j = *e->UndoStream();
                // Each entry ends with its own total length in four little-endian bytes, so the
                // journal is walked from its end to its start.
                int64_t end = j.Size();
                int entries = 0;
                for (; end > 0; ++entries) {
                    const uint8_t* at = j.Memory() + end - 4;
                    const int32_t length = (int32_t)(at[0] | at[1] << 8 | at[2] << 16 | (uint32_t)at[3] << 24);
                    // No entry is shorter than its 37 fixed bytes. Checking this also guarantees
                    // that the walk moves on and ends.
                    ASSERT_GE(length, 37);
                    end -= length;
                }
                // Landing exactly on zero shows that the lengths add up to the whole stream, also
                // after old entries were dropped from a full journal.
                ASSERT_EQ(end, 0);
                ASSERT_EQ(entries, e->UndoRecordCount());
            }
        }
    }
}
