// The column scheme, metrics and the conversions between cells and positions.
#include "Exceptions.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

// Checks the hex editor's grid arithmetic: column widths, row and column counts, and the mapping
// between grid cells and byte positions. Editors come from MakeEditor when empty or EditorWith
// when a document size matters, and the tests compare what they report before and after a setter.
// Refused settings must throw and leave the old value standing. The last test covers the free text
// helpers, which need no editor.
TEST(Layout, EmptyDocumentColumnWidthsWithNinePixelCharacters)
{
    auto editor = MakeEditor();
    ASSERT_EQ(editor->ColCount(), 51);
    EXPECT_EQ(editor->RowCount(), 1);
    EXPECT_EQ(editor->FixedCols(), 2);
    EXPECT_EQ(editor->FixedRows(), 0);
    std::vector<int> expected = {36, 9};
    // One pass is two bytes of two digits; the last digit is wider to set the pairs apart. 2 + 8 *
    // 4 + 17 gives the 51 columns.
    for (int g = 0; g < 8; ++g) expected.insert(expected.end(), {9, 9, 9, 18});
    expected.insert(expected.end(), 17, 9);
    std::vector<int> actual;
    for (int c = 0; c < editor->ColCount(); ++c) actual.push_back(editor->ColWidths(c));
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(editor->DefaultRowHeight(), TRecordingCanvas::RowTextHeight + 2);

    editor->SetBytesPerColumn(1);
    // With one byte per group, the wide column is now the right digit of every byte.
    for (int c = 2; c <= 33; ++c) EXPECT_EQ(editor->ColWidths(c), c % 2 == 1 ? 18 : 9) << c;
    editor->SetShowMarkerColumn(false);
    EXPECT_EQ(editor->ColWidths(1), 0);
}

TEST(Layout, BytesPerColumnBelowOneIsRefused)
{
    auto editor = MakeEditor();
    for (int bad : {0, -3}) EXPECT_THROW(editor->SetBytesPerColumn(bad), Exception);
    EXPECT_EQ(editor->BytesPerColumn(), 2);
}

TEST(Layout, RowsFollowTheDocumentSize)
{
    TempDir dir;
    EXPECT_EQ(EditorWith(dir, Bytes(16))->RowCount(), 1);
    // Sixteen bytes fill a row, so the 17th opens a second one.
    EXPECT_EQ(EditorWith(dir, Bytes(17))->RowCount(), 2);
}

TEST(Layout, OffsetWidthByStyle)
{
    TempDir dir;
    auto editor = EditorWith(dir, Bytes(65537)); // last row starts at 65536
    struct Case { TOffsetDisplayStyle style; int chars; };
    for (Case c : {Case{odHex, 8}, Case{odDec, 6}, Case{odOctal, 10}, Case{odNone, 0}}) {
        editor->SetOffsetDisplay(c.style);
        EXPECT_EQ(editor->OffsetChars(), c.chars) << int(c.style);
        EXPECT_EQ(editor->ColWidths(0), c.chars * 9);
    }
}

TEST(Layout, CellsAndPositions)
{
    auto editor = MakeEditor();
    // Columns 0 and 1 are fixed, 2 to 33 hold digits, 34 is the gap and 35 to 50 hold characters.
    const int N = 16, gap = 2 * N + 2;
    struct Case { int col, row, pos; bool charPane; };
    // Fixed columns give the row's first byte, the gap the first byte of the next row: (4 + 1) *
    // 16 = 80. Both digits of a byte give the same position: 2 * 16 + 5 = 37.
    for (Case c : {Case{0, 0, 0, false}, Case{1, 3, 48, false}, Case{2, 1, 16, false}, Case{3, 1, 16, false},
                   Case{2 + 2 * 5, 2, 37, false}, Case{3 + 2 * 5, 2, 37, false}, Case{gap, 4, 80, false},
                   Case{gap + 1, 0, 0, true}, Case{gap + 1 + 15, 1, 31, true}}) {
        EXPECT_EQ(editor->PositionAtCell(c.col, c.row), c.pos) << c.col << "," << c.row;
        // Must follow PositionAtCell, since the answer goes with the column just converted.
        EXPECT_EQ(editor->InCharPane(), c.charPane) << c.col;
    }
    EXPECT_EQ(editor->LineOfPosition(-1), 0);
    EXPECT_EQ(editor->CellOfPosition(-1, true).X, 2);
    EXPECT_EQ(editor->CellOfPosition(37, false).X, 12);
    EXPECT_EQ(editor->CellOfPosition(37, false).Y, 2);
    EXPECT_EQ(editor->CellOfPosition(37, true).X, gap + 1 + 5);

    bool inChar = true;
    // The flag is an output telling which pane the given column lies in; it starts true so that
    // the false below proves it was written.
    EXPECT_EQ(editor->CounterpartColumn(2 + 2 * 5, inChar), gap + 1 + 5);
    EXPECT_FALSE(inChar);
    EXPECT_EQ(editor->CounterpartColumn(3 + 2 * 5, inChar), gap + 1 + 5);
    EXPECT_EQ(editor->CounterpartColumn(gap + 1 + 5, inChar), 2 + 2 * 5);
    EXPECT_TRUE(inChar);
}

TEST(Layout, BytesPerLineSetter)
{
    TempDir dir;
    auto editor = EditorWith(dir, Bytes(100));
    for (int bad : {0, 257}) {
        try {
            editor->SetBytesPerLine(bad);
            ADD_FAILURE() << bad;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Invalid BytesPerLine argument");
        }
        EXPECT_EQ(editor->BytesPerLine(), 16);
        EXPECT_EQ(editor->ColCount(), 51);
    }

    // The cursor stays on its byte and in its pane, on the byte's left digit.
    editor->MoveColRow(13, 1, true, true); // right digit of byte 21
    // Byte 21 is 2 * 8 + 5, hence row 2 and column 2 + 2 * 5 = 12. The columns shrink to 2 + 16 +
    // 1 + 8 = 27.
    editor->SetBytesPerLine(8);
    EXPECT_EQ(editor->Col(), 12);
    EXPECT_EQ(editor->Row(), 2);
    EXPECT_EQ(editor->ColCount(), 27);
    EXPECT_EQ(editor->RowCount(), 13);

    // The selection keeps its byte range.
    editor->SetSelStart(5);
    editor->SetSelEnd(40);
    editor->SetBytesPerLine(16);
    EXPECT_EQ(editor->GetSelStart(), 5);
    EXPECT_EQ(editor->GetSelEnd(), 40);
    EXPECT_EQ(editor->GetCursorPos(), 5);
}

TEST(Layout, OctalStringAndPadLeft)
{
    EXPECT_EQ(OctalString(0), "00");
    EXPECT_EQ(OctalString(8), "010");
    EXPECT_EQ(OctalString(64), "0100");
    EXPECT_EQ(PadLeft('0', "17", 5), "00017");
    // The width is a minimum: longer text comes back uncut.
    EXPECT_EQ(PadLeft(' ', "12345", 3), "12345");
}
