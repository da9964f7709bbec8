// Cursor, selection and markers, all on a hidden control as the application drives it.
#include "CellLayout.h"
#include "Exceptions.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
const TCellLayout Layout(16); // bytes per line
const int Gap = Layout.GapCol();
const int FirstChar = Layout.FirstCharCol();

// Holds the left mouse button for the lifetime of the object.
struct LeftButtonDown {
    LeftButtonDown() { SetKeyDown(VK_LBUTTON, true); }
    ~LeftButtonDown() { SetKeyDown(VK_LBUTTON, false); }
};

// Presses the left button on a cell, as a click does.
void ClickCell(THexEditor& e, int col, int row, TShiftState extra = 0)
{
    const TRect r = e.CellRect(col, row);
    ASSERT_GT(r.Width(), 0) << "cell not on screen";
    LeftButtonDown button;
    e.MouseDown(mbLeft, ssLeft | extra, r.Left + 1, r.Top + 1);
}

std::string MessageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Message;
    }
    return "(no exception)";
}
} // namespace

TEST(Selection, SelStartThenSelEndInBothDirections)
{
    TempDir dir;
    auto e = EditorWith(dir, Bytes(64));
    ASSERT_FALSE(e->isVisible());
    struct Case { int start, end, lo, hi; };
    for (Case c : {Case{20, 17, 17, 20}, Case{17, 20, 17, 20}, Case{9, 9, 9, 9}, Case{0, 63, 0, 63}}) {
        e->SetSelStart(c.start);
        e->SetSelEnd(c.end);
        EXPECT_EQ(e->GetCursorPos(), c.start);
        EXPECT_EQ(e->GetSelStart(), c.start);
        EXPECT_EQ(e->GetSelEnd(), c.end);
        EXPECT_EQ(e->SelCount(), c.hi - c.lo + 1);
        EXPECT_EQ(e->SelStartField(), c.lo);
        EXPECT_EQ(e->SelEndField(), c.hi);
        for (int p = 0; p < 64; ++p) EXPECT_EQ(e->IsSelected(p), p >= c.lo && p <= c.hi) << p;
        EXPECT_FALSE(e->Selecting());
    }
    // Without a selection both ends are the cursor.
    e->SetSelStart(33);
    EXPECT_EQ(e->SelCount(), 0);
    EXPECT_EQ(e->GetSelStart(), 33);
    EXPECT_EQ(e->GetSelEnd(), 33);
    EXPECT_FALSE(e->IsSelected(33));
}

TEST(Selection, OutOfRangePositionsRaiseAndChangeNothing)
{
    TempDir dir;
    auto e = EditorWith(dir, Bytes(1));
    e->SetSelStart(0);
    e->SetSelEnd(0);
    for (int bad : {-1, 1}) {
        EXPECT_EQ(MessageOf([&] { e->SetSelStart(bad); }), "Invalid SelStart");
        EXPECT_EQ(MessageOf([&] { e->SetSelEnd(bad); }), "Invalid SelEnd");
    }
    EXPECT_EQ(e->GetCursorPos(), 0);
    EXPECT_EQ(e->SelCount(), 1);

    auto empty = MakeEditor();
    EXPECT_EQ(empty->GetCursorPos(), 0);
    EXPECT_EQ(MessageOf([&] { empty->SetSelStart(0); }), "Invalid SelStart");
    EXPECT_EQ(MessageOf([&] { empty->SetSelEnd(0); }), "Invalid SelEnd");
    EXPECT_FALSE(empty->SeekCursor(0, 0, false));
}

TEST(Selection, SelStartKeepsThePane)
{
    TempDir dir;
    auto e = EditorWith(dir, Bytes(64));
    e->MoveColRow(FirstChar + 3, 0, true, true);
    e->SetSelStart(37);
    EXPECT_EQ(e->Col(), FirstChar + 5);
    EXPECT_EQ(e->Row(), 2);
    e->SetSelEnd(40);
    EXPECT_EQ(e->GetSelEnd(), 40);
    e->MoveColRow(3, 0, true, true); // right digit of byte 0
    e->SetSelStart(37);
    EXPECT_EQ(e->Col(), 2 + 2 * 5);
}

TEST(Selection, SeekCursor)
{
    TempDir dir;
    auto e = EditorWith(dir, Bytes(40));
    struct Case { int from, offset, origin; bool stop, moved; int to; };
    for (Case c : {Case{3, -5, 1, true, false, 3}, Case{3, -5, 1, false, true, 0}, Case{3, 4, 1, true, true, 7},
                   Case{3, 0, 2, false, true, 39}, Case{3, 1, 2, true, false, 3}, Case{3, 1, 2, false, true, 39},
                   Case{3, -39, 2, true, true, 0}, Case{3, 12, 0, true, true, 12}, Case{3, 40, 0, true, false, 3},
                   Case{3, 99, 0, false, true, 39}}) {
        e->SetSelStart(c.from);
        EXPECT_EQ(e->SeekCursor(c.offset, c.origin, c.stop), c.moved)
            << c.offset << " " << c.origin << " " << c.stop;
        EXPECT_EQ(e->GetCursorPos(), c.to) << c.offset << " " << c.origin << " " << c.stop;
    }
    // An unknown origin stays on the byte, on its left digit, and drops the selection.
    e->MoveColRow(2 + 2 * 6 + 1, 1, true, true);
    e->SetSelEnd(30);
    EXPECT_TRUE(e->SeekCursor(17, 7, true));
    EXPECT_EQ(e->GetCursorPos(), 22);
    EXPECT_EQ(e->Col(), 2 + 2 * 6);
    EXPECT_EQ(e->SelCount(), 0);
}

TEST(Selection, ClicksPastTheDataAndOnTheGap)
{
    TempDir dir;
    auto e = EditorWith(dir, Bytes(20)); // the last row holds bytes 16..19
    e->SetSelStart(2);
    struct Case { int col, row, toCol, toRow; };
    // Past the end lands on the last byte in the pane the cursor was in (hex here).
    for (Case c : {Case{2 + 2 * 9, 1, 2 + 2 * 3, 1}, Case{FirstChar + 10, 1, 2 + 2 * 3, 1}, Case{Gap, 1, 2 + 2 * 3, 1},
                   Case{Gap, 0, Gap - 1, 0}, Case{FirstChar + 4, 0, FirstChar + 4, 0}}) {
        ClickCell(*e, c.col, c.row);
        EXPECT_EQ(e->Col(), c.toCol) << c.col << "," << c.row;
        EXPECT_EQ(e->Row(), c.toRow) << c.col << "," << c.row;
        EXPECT_TRUE(CellCheckEnabled);
    }
    // The cursor is now in the character pane: past the end keeps that pane.
    ClickCell(*e, 2 + 2 * 12, 1);
    EXPECT_EQ(e->Col(), FirstChar + 3);
    EXPECT_EQ(e->Row(), 1);
    // A move onto the gap without the mouse button is refused.
    e->MoveColRow(2 + 2 * 5, 0, true, true);
    e->MoveColRow(Gap, 0, true, true);
    EXPECT_EQ(e->GetCursorPos(), 5);
    EXPECT_EQ(e->Col(), 2 + 2 * 5);
}

TEST(Selection, MouseDragSelectsFromThePressedCell)
{
    TempDir dir;
    auto e = EditorWith(dir, Bytes(64));
    ClickCell(*e, 2 + 2 * 4, 1); // byte 20
    EXPECT_TRUE(e->Selecting());
    EXPECT_EQ(e->SelCount(), 0);
    {
        LeftButtonDown button;
        e->MoveColRow(2 + 2 * 7, 1, false, true); // drag to 23
        EXPECT_EQ(e->GetSelStart(), 20);
        EXPECT_EQ(e->GetSelEnd(), 23);
        EXPECT_EQ(e->SelCount(), 4);
        e->MoveColRow(FirstChar + 1, 1, false, true); // back past the anchor to 17
        EXPECT_EQ(e->GetSelStart(), 20);
        EXPECT_EQ(e->GetSelEnd(), 17);
        EXPECT_EQ(e->SelStartField(), 17);
        EXPECT_EQ(e->SelEndField(), 20);
    }
    // A move with neither Shift nor the button down drops the selection and the extension.
    e->MoveColRow(2, 3, true, true);
    EXPECT_EQ(e->SelCount(), 0);
    EXPECT_FALSE(e->Selecting());

    // A double click neither selects nor arms the extension.
    ClickCell(*e, 2, 0, ssDouble);
    EXPECT_FALSE(e->Selecting());
    EXPECT_EQ(e->SelCount(), 0);
}

TEST(Selection, ShiftExtendsAnArmedSelection)
{
    TempDir dir;
    auto e = EditorWith(dir, Bytes(64));
    ClickCell(*e, 2 + 2 * 10, 0);
    SetKeyDown(VK_SHIFT, true);
    e->MoveColRow(2 + 2 * 2, 2, true, true); // 34
    SetKeyDown(VK_SHIFT, false);
    EXPECT_EQ(e->GetSelStart(), 10);
    EXPECT_EQ(e->GetSelEnd(), 34);
    EXPECT_EQ(e->SelCount(), 25);
}

TEST(Selection, EveryChangeIsAnnouncedLaterThroughTheMessageQueue)
{
    TempDir dir;
    auto e = EditorWith(dir, Bytes(64));
    ProcessEvents();
    int calls = 0;
    e->OnStateChanged = [&](QObject*) { ++calls; };
    e->SetSelStart(10);
    e->SetSelEnd(12);
    EXPECT_EQ(calls, 0);
    ProcessEvents();
    EXPECT_GT(calls, 0);
    calls = 0;
    e->ResetSelection(true); // even without a selection
    e->ResetSelection(false);
    ProcessEvents();
    EXPECT_EQ(calls, 2);
}

TEST(Selection, Markers)
{
    TempDir dir;
    auto e = EditorWith(dir, Bytes(200));
    e->SetSelStart(40); // row 2
    EXPECT_EQ(e->MarkerOfRow(10), -1);
    EXPECT_EQ(e->GetMarker(3), 2); // unset: the current row
    e->SetMarker(3, 10);
    EXPECT_EQ(e->MarkerOfRow(10), 3);
    EXPECT_EQ(e->GetMarker(3), 10);
    e->SetMarker(5, 10);
    EXPECT_EQ(e->MarkerOfRow(10), 3);
    e->SetMarker(3, -1);
    EXPECT_EQ(e->MarkerOfRow(10), 5);
    EXPECT_EQ(e->GetMarker(3), 2);
    EXPECT_EQ(MessageOf([&] { e->SetMarker(10, 4); }), "SetMarker : Invalid marker index");
    EXPECT_EQ(MessageOf([&] { e->SetMarker(255, 4); }), "SetMarker : Invalid marker index");
    EXPECT_EQ(e->MarkerOfRow(4), -1);
    // Markers remember rows, across a change of line length and another document.
    e->SetBytesPerLine(8);
    EXPECT_EQ(e->MarkerOfRow(10), 5);
    e->LoadFromFile(dir.Write("other.bin", Bytes(5)));
    EXPECT_EQ(e->MarkerOfRow(10), 5);
}

TEST(Selection, InsertModeLeavesTheByteUnderTheCursorOut)
{
    TempDir dir;
    auto e = EditorWith(dir, Bytes(64));
    e->SetAllowInsertMode(true);
    uint16_t key = VK_INSERT;
    e->KeyDown(key, 0);
    ASSERT_TRUE(e->IsInsertMode());
    struct Case { int start, end, lo, hi, selEnd; };
    // Forwards the end steps back one byte; backwards the anchor does.
    for (Case c : {Case{10, 13, 10, 12, 12}, Case{10, 7, 7, 9, 7}}) {
        e->SetSelStart(c.start);
        e->SetSelEnd(c.end);
        EXPECT_EQ(e->SelStartField(), c.lo);
        EXPECT_EQ(e->SelEndField(), c.hi);
        EXPECT_EQ(e->GetSelEnd(), c.selEnd);
        EXPECT_EQ(e->SelCount(), c.hi - c.lo + 1);
    }
    // Dragging back onto the anchor leaves a present but empty range.
    ClickCell(*e, 2 + 2 * 10, 0);
    {
        LeftButtonDown button;
        e->MoveColRow(2 + 2 * 12, 0, false, true);
        EXPECT_EQ(e->SelStartField(), 10);
        EXPECT_EQ(e->SelEndField(), 11);
        e->MoveColRow(2 + 2 * 10, 0, false, true);
    }
    EXPECT_EQ(e->SelAnchorField(), 10);
    EXPECT_EQ(e->SelEndField(), 9);
    EXPECT_EQ(e->SelCount(), 0);
    for (int p = 0; p < 64; ++p) EXPECT_FALSE(e->IsSelected(p)) << p;
}

TEST(Selection, FarDownALargestDocumentTheCursorCellIsWhereItShows)
{
    TempDir dir;
    const std::string file = dir.File("largest.bin");
    WriteAll(file, {});
    std::filesystem::resize_file(file, (uintmax_t)MaxDocumentSize); // sparse: costs no disk
    auto e = MakeEditor();
    e->LoadFromFile(file);
    ASSERT_EQ(e->DataSize(), MaxDocumentSize);
    const int rowOfLastByte = e->LineOfPosition(MaxDocumentSize - 1);
    EXPECT_EQ(e->CellRect(2, rowOfLastByte).Height(), 0) << "out of view, not wrapped into it";

    e->SetSelStart(1500000000);
    e->SetSelEnd(MaxDocumentSize - 1);
    EXPECT_EQ(e->SelCount(), MaxDocumentSize - 1500000000);
    const TRect cursor = e->CellRect(e->Col(), e->Row());
    EXPECT_EQ(e->Row(), e->LineOfPosition(1500000000));
    EXPECT_GT(cursor.Height(), 0);
    EXPECT_LE(cursor.Bottom, e->viewport()->height());
    EXPECT_EQ(cursor.Top, (e->Row() - e->TopRow()) * e->RowHeight());
}
