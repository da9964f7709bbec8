// What DrawCell paints, the caret's shape and where it sits as focus and
// scrolling change, recorded on a canvas with 9-pixel characters.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {
using Op = TRecordingCanvas::Op;

// One character wide and one row high, matching the CharWidth of 9 and RowHeight of 18 asserted in
// the caret bitmap test. Its origin is 0,0 whatever column and row are painted, because the cell's
// place on screen does not matter to the text and colour checks.
const TRect SomeCell{0, 0, 9, 18};

// Paints one cell and returns the one text output it makes.
Op PaintCell(THexEditor& editor, int col, int row)
{
    // The recorder keeps its operations from one paint to the next, so they are dropped first;
    // otherwise the count below would include the text of earlier cells.
    auto& rec = Recorder(editor);
    rec.Ops.clear();
    editor.DrawCell(col, row, SomeCell, 0);
    std::vector<Op> texts;
    for (const Op& op : rec.Ops)
        if (op.Kind == "text") texts.push_back(op);
    // The count is checked with EXPECT, not ASSERT, because ASSERT can only be used in functions
    // returning void. With no text recorded an empty Op goes back, so the caller's comparisons
    // fail instead of front() reading an empty vector.
    EXPECT_EQ(texts.size(), 1u);
    return texts.empty() ? Op{} : texts.front();
}

// 500 bytes of 0..255 repeated, with $A7 at position 16 (row 1, byte 0).
Bytes Document500()
{
    Bytes data(500);
    // The cast wraps at 256, so position 499 holds 499 - 256 = 243 = $F3. At 16 bytes a row the
    // document fills rows 0 to 30 and leaves four bytes in row 31.
    for (size_t i = 0; i < data.size(); ++i) data[i] = (uint8_t)i;
    data[16] = 0xA7;
    return data;
}

// Focus needs a shown and active window, and the events must be processed before it is reported. A
// failed ASSERT here leaves just this helper: the calling test goes on, with the failure recorded.
void ShowFocused(THexEditor& editor)
{
    editor.show();
    QApplication::setActiveWindow(&editor);
    editor.setFocus();
    ProcessEvents();
    ASSERT_TRUE(editor.Focused());
}

// The ops that mark the counterpart cell: a focus rectangle or an outline.
std::vector<Op> Marks(const TRecordingCanvas& rec)
{
    std::vector<Op> marks;
    for (const Op& op : rec.Ops)
        if (op.Kind == "focus" || op.Kind == "rect") marks.push_back(op);
    return marks;
}
} // namespace

TEST(Drawing, EmptyDocumentShowsOnlyTheZeroOffset)
{
    auto editor = MakeEditor();
    const TColors& colors = *editor->Colors();
    const struct {
        TOffsetDisplayStyle style;
        std::string offset;
    } cases[] = {{odHex, "0x0:"}, {odDec, "0:"}, {odOctal, "o 0:"}, {odNone, "   "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        editor->SetOffsetDisplay(c.style);
        // One column or more from every area of a row: 0 is the offset, 1 the bookmark, 2 to 33
        // the hex digits (two per byte), 34 the gap, and 35 to 50 the characters.
        for (int col : {0, 1, 2, 3, 34, 35, 50}) {
            Op op = PaintCell(*editor, col, 0);
            EXPECT_EQ(op.Text, col == 0 ? c.offset : "   ") << col;
            EXPECT_EQ(op.TextColor, colors.Offset());
            EXPECT_EQ(op.Background, colors.Background());
        }
    }
    // The first digit cell takes the caret even without the focus.
    editor->DrawCell(2, 0, TRect{40, 20, 49, 38}, 0);
    EXPECT_EQ(editor->Caret().Pos().X, 40);
    EXPECT_EQ(editor->Caret().Pos().Y, 20);
}

TEST(Drawing, OffsetsArePaddedToTheOffsetColumn)
{
    TempDir dir;
    auto editor = EditorWith(dir, Document500());
    // Row 1 starts at byte 16 ($10, octal 20) and row 31 at 496 ($1F0, octal 760). Hex and octal
    // are filled with zeros, decimal with spaces, so both rows give texts of equal length. With
    // odNone the separator is left out too.
    const struct {
        TOffsetDisplayStyle style;
        uint8_t separator;
        std::string row1, row31;
    } cases[] = {
        {odHex, ':', "0x010:", "0x1F0:"},
        {odOctal, ':', "o 0020:", "o 0760:"},
        {odDec, ':', " 16:", "496:"},
        {odNone, ':', " ", " "},
        {odHex, '|', "0x010|", "0x1F0|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row1);
        editor->SetOffsetDisplay(c.style);
        // Set in every round, since all cases share one editor and the separator would otherwise
        // carry over from the case before.
        editor->SetOffsetSeparator(c.separator);
        Op op = PaintCell(*editor, 0, 1);
        EXPECT_EQ(op.Text, c.row1);
        EXPECT_EQ(op.TextColor, editor->Colors()->Offset());
        EXPECT_EQ(PaintCell(*editor, 0, 31).Text, c.row31);
    }
}

TEST(Drawing, HexDigitsFollowSwapNibbles)
{
    TempDir dir;
    auto editor = EditorWith(dir, Document500());
    // Row 1 starts with byte 16, which is $A7: column 2 shows its high digit and column 3 its low
    // one. Two different digits are needed for the swap to be visible.
    EXPECT_EQ(PaintCell(*editor, 2, 1).Text, "A");
    EXPECT_EQ(PaintCell(*editor, 3, 1).Text, "7");
    editor->SetSwapNibbles(true);
    EXPECT_TRUE(editor->SwapNibbles());
    EXPECT_EQ(PaintCell(*editor, 2, 1).Text, "7");
    EXPECT_EQ(PaintCell(*editor, 3, 1).Text, "A");
    // The character pane is not affected, and painting it records its pane.
    EXPECT_EQ(PaintCell(*editor, 35, 0).Text, std::string(1, (char)editor->CharForDisplay(0)));
    EXPECT_TRUE(editor->InCharPane());
}

TEST(Drawing, BlankCellsPastTheDataAndInTheGap)
{
    TempDir dir;
    auto editor = EditorWith(dir, Document500());
    const TColor font = editor->Font().Color, background = editor->Colors()->Background();
    // Row 31 holds bytes 496..499: byte 4 onwards is past the end in both panes.
    for (auto [col, row] : {std::pair{10, 31}, {33, 31}, {39, 31}, {50, 31}, {34, 0}, {34, 31}}) {
        Op op = PaintCell(*editor, col, row);
        EXPECT_EQ(op.Text, " ") << col << "," << row;
        EXPECT_EQ(op.TextColor, font);
        EXPECT_EQ(op.Background, background);
    }
    EXPECT_EQ(PaintCell(*editor, 9, 31).Text, "3"); // byte 499 = $F3
    EXPECT_EQ(PaintCell(*editor, 38, 31).Text, std::string(1, (char)editor->CharForDisplay(0xF3)));
}

TEST(Drawing, ColumnGroupsAlternateColours)
{
    TempDir dir;
    auto editor = EditorWith(dir, Document500());
    const TColors& colors = *editor->Colors();
    for (int perColumn : {1, 2, 4}) {
        editor->SetBytesPerColumn(perColumn);
        for (int col = 2; col <= 33; ++col) {
            // Groups count from one, so the first is odd. A byte takes two digit cells, hence 2 *
            // perColumn cells a group: with four bytes per column, column 10 gives 8 / 8 = 1, the
            // second group, which is even.
            bool odd = (col - 2) / (2 * perColumn) % 2 == 0;
            Op op = PaintCell(*editor, col, 0);
            EXPECT_EQ(op.TextColor, odd ? colors.OddColumn() : colors.EvenColumn()) << perColumn << ":" << col;
            EXPECT_EQ(op.Background, colors.Background());
        }
    }
    // Spelled out for two bytes per column: 2-5 odd, 6-9 even, 10-13 odd.
    editor->SetBytesPerColumn(2);
    EXPECT_EQ(PaintCell(*editor, 5, 0).TextColor, colors.OddColumn());
    EXPECT_EQ(PaintCell(*editor, 6, 0).TextColor, colors.EvenColumn());
    EXPECT_EQ(PaintCell(*editor, 13, 0).TextColor, colors.OddColumn());
    // Characters are drawn in the font colour.
    EXPECT_EQ(PaintCell(*editor, 35, 0).TextColor, editor->Font().Color);
}

TEST(Drawing, SelectedBytesShowInvertedColours)
{
    TempDir dir;
    auto editor = EditorWith(dir, Document500());
    const TColors& colors = *editor->Colors();
    // Both ends belong to the selection: 16 to 19 is four bytes, the first two digit groups of row
    // 1 at two bytes per column. Byte 20, at column 10, opens the third group, so its plain colour
    // is the odd one.
    editor->SetSelStart(16);
    editor->SetSelEnd(19);
    ASSERT_TRUE(editor->IsSelected(16) && editor->IsSelected(19) && !editor->IsSelected(20));

    // First group: yellow digits on blue; second group: the complement of navy on navy.
    Op digit = PaintCell(*editor, 2, 1);
    // Colours are stored with blue in the high byte and red in the low one. Blue is 0x00FF0000,
    // and its complement 0x0000FFFF is red plus green, yellow.
    EXPECT_EQ(digit.TextColor, 0x0000FFFFu);
    EXPECT_EQ(digit.Background, clBlue);
    Op even = PaintCell(*editor, 7, 1);
    EXPECT_EQ(even.TextColor, colors.InvertedEvenColumn());
    EXPECT_EQ(even.Background, clNavy);
    // A selected character: the background colour on the font colour.
    Op ch = PaintCell(*editor, 35, 1);
    EXPECT_EQ(ch.TextColor, clWindow);
    EXPECT_EQ(ch.Background, editor->Font().Color);
    // Just past the selection: plain again.
    Op after = PaintCell(*editor, 10, 1);
    EXPECT_EQ(after.TextColor, colors.OddColumn());
    EXPECT_EQ(after.Background, colors.Background());
}

TEST(Drawing, ChangedBytesUseTheirOwnColours)
{
    TempDir dir;
    auto editor = EditorWith(dir, Document500());
    const TColors& colors = *editor->Colors();
    // The second argument is the new value, as the digits 5 and A painted below show. Two
    // neighbouring bytes are changed and just the second is selected, so that both colour pairs
    // can be checked in one row.
    editor->ChangeByte(editor->GetMemory(20), 0x5A, 20, 1);
    editor->ChangeByte(editor->GetMemory(21), 0x5B, 21, 1);
    ASSERT_TRUE(editor->IsByteChanged(20));
    editor->SetSelStart(21);
    editor->SetSelEnd(21);

    // Byte 20 (digits 10, 11; character 39) changed, not selected.
    for (int col : {10, 11, 39}) {
        Op op = PaintCell(*editor, col, 1);
        EXPECT_EQ(op.TextColor, colors.ChangedText()) << col;
        EXPECT_EQ(op.Background, colors.ChangedBackground()) << col;
    }
    EXPECT_EQ(PaintCell(*editor, 10, 1).Text, "5");
    EXPECT_EQ(PaintCell(*editor, 11, 1).Text, "A");
    // Byte 21 (digits 12, 13; character 40) changed and selected: the two exchanged.
    for (int col : {12, 13, 40}) {
        Op op = PaintCell(*editor, col, 1);
        EXPECT_EQ(op.TextColor, colors.ChangedBackground()) << col;
        EXPECT_EQ(op.Background, colors.ChangedText()) << col;
    }
}

TEST(Drawing, BookmarkNumberInASmallerFontThatIsRestored)
{
    TempDir dir;
    auto editor = EditorWith(dir, Document500());
    // Bookmark 3 goes to row 10, not to byte 10: it is painted in column 1 of that row.
    editor->SetMarker(3, 10);
    const struct {
        int size, markerSize;
    } cases[] = {{12, 9}, {10, 8}, {14, 10}};
    for (const auto& c : cases) {
        TFont font = editor->Font();
        font.Size = c.size;
        editor->SetFont(font);
        Op op = PaintCell(*editor, 1, 10);
        EXPECT_EQ(op.Text, "3");
        EXPECT_EQ(op.FontName, "Arial");
        EXPECT_EQ(op.FontSize, c.markerSize);
        EXPECT_EQ(op.TextColor, editor->Colors()->PositionText());
        EXPECT_EQ(op.Background, editor->Colors()->PositionBackground());
        // After the cell the canvas must be back in the editor's font; otherwise the cells painted
        // next would come out in small Arial.
        EXPECT_EQ(Recorder(*editor).Font.Name, font.Name);
        EXPECT_EQ(Recorder(*editor).Font.Size, c.size);
    }
    Op none = PaintCell(*editor, 1, 9);
    EXPECT_EQ(none.Text, " ");
    EXPECT_EQ(none.FontName, editor->Font().Name);
}

TEST(Drawing, CaretBitmapFollowsTheStyle)
{
    auto editor = MakeEditor();
    ASSERT_EQ(editor->CharWidth(), 9);
    ASSERT_EQ(editor->RowHeight(), 18);
    // The frame colour with all 24 colour bits flipped. Combined by exclusive or with a white
    // background it gives the frame colour again: FFFFFF xor 7FFFFF is 800000, navy.
    const QColor shape = ColorToRGB(editor->Colors()->CursorFrame() ^ 0x00FFFFFF);
    const QColor black(Qt::black);
    const struct {
        TCaretStyle style;
        QPoint inside, outside;
    } cases[] = {
        {csFull, {8, 15}, {-1, -1}},
        {csLeftLine, {1, 15}, {2, 0}},
        {csBottomLine, {8, 14}, {8, 13}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((int)c.style);
        editor->SetCaretStyle(c.style);
        editor->CreateCaretBitmap();
        const QImage& image = editor->CaretBitmap().Image();
        EXPECT_EQ(image.size(), QSize(9, 16));
        EXPECT_EQ(editor->Caret().Size(), QSize(9, 16));
        // The top left pixel belongs to the full block and to the left line, but not to the bottom
        // line.
        EXPECT_EQ(QColor(image.pixel(0, 0)) == shape, c.style != csBottomLine);
        EXPECT_EQ(QColor(image.pixel(c.inside)), shape);
        if (c.outside.x() >= 0) {
            EXPECT_EQ(QColor(image.pixel(c.outside)), black);
        }
    }
    // Navy over white shows navy: the shape is its complement.
    EXPECT_EQ(shape, QColor(0xFF, 0xFF, 0x7F));
}

TEST(Drawing, FocusBringsCaretAndCounterpartMark)
{
    TempDir dir;
    auto editor = EditorWith(dir, Document500());
    auto& rec = Recorder(*editor);
    editor->MoveColRow(7, 1, true, true); // right digit of byte 18
    EXPECT_FALSE(editor->Caret().Exists());

    ShowFocused(*editor);
    EXPECT_TRUE(editor->Caret().Visible());
    // The whole view is marked for painting and the record emptied, so that the operations checked
    // below come from this one repaint and not from showing the window.
    editor->Invalidate();
    rec.Ops.clear();
    editor->viewport()->repaint();
    const TRect cursor = editor->CellRect(7, 1);
    EXPECT_EQ(editor->Caret().Pos().X, cursor.Left);
    EXPECT_EQ(editor->Caret().Pos().Y, cursor.Top);
    // The mark is on the character of byte 18, one character wide.
    const TRect counterpart = editor->CellRect(35 + 2, 1);
    auto marks = Marks(rec);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].Kind, "focus");
    EXPECT_EQ(marks[0].Rect, (TRect{counterpart.Left, counterpart.Top, counterpart.Left + 9, counterpart.Bottom}));

    // Cursor in the character pane: the mark goes on the left digit, one character wide
    // although that column may be double width.
    editor->SetFocusFrame(false);
    editor->MoveColRow(40, 1, true, true); // character of byte 21
    rec.Ops.clear();
    editor->viewport()->repaint();
    // Column 40 is character 5 of the row, byte 16 + 5 = 21, whose left digit is in column 2 + 2 *
    // 5 = 12.
    const TRect leftDigit = editor->CellRect(12, 1);
    marks = Marks(rec);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].Kind, "rect");
    EXPECT_EQ(marks[0].PenColor, editor->Colors()->CursorFrame());
    EXPECT_EQ(marks[0].BrushStyle, bsClear);
    EXPECT_EQ(marks[0].Rect, (TRect{leftDigit.Left, leftDigit.Top, leftDigit.Left + 9, leftDigit.Bottom}));

    // A new caret style while focused is rebuilt and parked until the next paint.
    editor->SetCaretStyle(csBottomLine);
    EXPECT_EQ(editor->Caret().Pos().X, -50);
    EXPECT_EQ(editor->Caret().Pos().Y, -50);
    EXPECT_TRUE(editor->Caret().Visible());
    // The top left pixel is black for the bottom line alone, which shows that the bitmap was
    // rebuilt at once and not left in the earlier style.
    EXPECT_EQ(QColor(editor->CaretBitmap().Image().pixel(0, 0)), QColor(Qt::black));

    // Losing the focus destroys the caret, ends any selecting in progress and takes the
    // counterpart mark out of the next paint.
    editor->clearFocus();
    ProcessEvents();
    EXPECT_FALSE(editor->Focused());
    EXPECT_FALSE(editor->Caret().Exists());
    EXPECT_FALSE(editor->Selecting());
    rec.Ops.clear();
    editor->viewport()->repaint();
    EXPECT_TRUE(Marks(rec).empty());
}

TEST(Drawing, CaretLeavesTheWindowWhenItsRowScrollsOut)
{
    TempDir dir;
    Bytes data(16 * 200, 0x41);
    // The document has 200 rows, but a view 200 pixels high shows about eleven of 18 pixels. With
    // row 50 on top, row 2 is therefore well out of view, and -50,-50 puts the caret outside the
    // window.
    auto editor = EditorWith(dir, data, 800, 200);
    editor->MoveColRow(4, 2, true, true);
    const TRect cell = editor->CellRect(4, 2);
    editor->SetTopRow(50);
    EXPECT_EQ(editor->Caret().Pos().X, -50);
    EXPECT_EQ(editor->Caret().Pos().Y, -50);
    editor->SetTopRow(0);
    EXPECT_EQ(editor->Caret().Pos().X, cell.Left);
    EXPECT_EQ(editor->Caret().Pos().Y, cell.Top);
}

TEST(Drawing, AssignedColoursAreCopiedIntoTheEditorsOwnSet)
{
    auto editor = MakeEditor();
    TColors* own = editor->Colors();
    {
        TColors other(nullptr);
        other.SetOddColumn(0x00112233);
        other.SetChangedText(0x00445566);
        editor->SetColors(other);
    }
    EXPECT_EQ(editor->Colors(), own);
    EXPECT_EQ(own->OddColumn(), 0x00112233u);
    // The inverted colour was not set on the source: it has to follow from the new odd colour, or
    // selected digits would keep the complement of the old one.
    EXPECT_EQ(own->InvertedOddColumn(), InvertColor(0x00112233));
    EXPECT_EQ(own->ChangedText(), 0x00445566u);
    EXPECT_EQ(PaintCell(*editor, 0, 0).TextColor, own->Offset());
}
