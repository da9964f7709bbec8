// Painting of the cells, the colour and caret settings, and keeping the
// emulated caret in shape and in place as focus, font and scrolling change.
#include "HexEditor.h"

#include <cmath>
#include <cstdio>

namespace {
const char HexDigits[] = "0123456789ABCDEF";

// Where a caret goes while its cell is out of view.
constexpr int OffScreen = -50;

// After scrolling, the caret follows the cursor cell or leaves the window.
void FollowCursorCell(THexEditor& editor)
{
    // Left + Bottom == 0 is the test for a cell that has no place on screen; a visible cell at the
    // left edge still has a Bottom above 0.
    TRect q = editor.CellRect(editor.Col(), editor.Row());
    if (q.Left + q.Bottom == 0)
        editor.Caret().SetPos(OffScreen, OffScreen);
    else
        editor.Caret().SetPos(q.Left, q.Top);
}
} // namespace

void THexEditor::WriteCellText(const TRect& rect, const std::string& text, TColor textColor, TColor background)
{
    Canvas()->ExtTextOut(rect.Left, rect.Top, rect, text, textColor, background);
}

// Painting also places the caret: the cell under the cursor moves it to its own corner, so code
// that hides the caret off screen only needs a repaint afterwards. The cases run from the empty
// document through the offset, marker and gap columns to the byte cells, and each returns before
// the next, so the code after the gap deals with bytes alone.
void THexEditor::DrawCell(int col, int64_t row, const TRect& rect, TGridDrawState)
{
    const TColor fontColor = Font().Color;
    const std::string separator(1, (char)FOffsetSeparator);

    // An empty document is finished here because it may have no open stream, which LoadCache would
    // need. Column 0 still shows a zero offset, and the caret waits on the first digit cell.
    if (row == 0 && Size() < 1) {
        std::string text = "   ";
        if (col == 0) {
            switch (FOffsetDisplay) {
            case odHex: text = "0x0" + separator; break;
            case odDec: text = "0" + separator; break;
            case odOctal: text = "o 0" + separator; break;
            case odNone: break;
            }
        }
        WriteCellText(rect, text, FColors->Offset(), FColors->Background());
        if (col == TCellLayout::FirstHexCol) Caret().SetPos(rect.Left, rect.Top);
        return;
    }

    const int64_t start = LineStart(row);

    if (col == 0) {
        std::string text;
        switch (FOffsetDisplay) {
        case odHex: {
            char digits[24];
            // The width leaves room for "0x" and the separator: with FOffsetChars at 11, start
            // 0x1A0 is padded to 8 digits and drawn as "0x000001A0:".
            std::snprintf(digits, sizeof digits, "%0*llX", FOffsetChars - 3, (unsigned long long)start);
            text = "0x" + std::string(digits) + separator;
            break;
        }
        // Decimal has no prefix, so only the separator is taken off the width, and it is padded
        // with spaces instead of zeros.
        case odDec: text = PadLeft(' ', std::to_string(start), FOffsetChars - 1) + separator; break;
        case odOctal: text = "o " + PadLeft('0', OctalString(start), FOffsetChars - 3) + separator; break;
        case odNone: text = " "; break;
        }
        WriteCellText(rect, text, FColors->Offset(), FColors->Background());
        return;
    }

    if (col == 1) {
        const int marker = MarkerOfRow(row);
        if (marker < 0) {
            WriteCellText(rect, " ", fontColor, FColors->Background());
            return;
        }
        // The number is drawn smaller so it fits the one-character column.
        TCanvas* canvas = Canvas();
        // Other cells are painted on the same canvas, so the changed name and size must be put
        // back before returning. A 12 point font gives a 9 point marker.
        const TFont saved = canvas->Font;
        canvas->Font.Name = "Arial";
        canvas->Font.Size = (int)std::lrint(saved.Size * 0.75);
        WriteCellText(rect, std::to_string(marker), FColors->PositionText(), FColors->PositionBackground());
        canvas->Font.Name = saved.Name;
        canvas->Font.Size = saved.Size;
        return;
    }

    if (col == FLayout.GapCol()) {
        WriteCellText(rect, " ", fontColor, FColors->Background());
        return;
    }

    // WindowByte indexes the window without a range check, so the whole line has to be loaded
    // before a byte of it is read.
    LoadCache(start);
    // PositionAtCell sets FInCharPane as a side effect, so the pane is copied only after this
    // call.
    const int64_t pos = PositionAtCell(col, row);
    const bool inCharPane = FInCharPane;
    // The last line may end before its cells do; those past the last byte are painted blank, which
    // also clears what stood there.
    if (pos >= Size()) {
        WriteCellText(rect, " ", fontColor, FColors->Background());
        return;
    }
    const uint8_t b = FPieces ? FPieceWindow.Byte(pos) : FDocument.WindowByte((int)pos);

    std::string text;
    // For byte 0xA7 with FSwapNibbles 0, digit 0 shows A and digit 1 shows 7; with FSwapNibbles 1
    // they change places.
    if (inCharPane)
        text = std::string(1, (char)CharForDisplay(b));
    else
        text = std::string(1, HexDigits[TCellLayout::DigitOf(col) == FSwapNibbles ? b >> 4 : b & 15]);

    const bool changed = IsByteChanged(pos);
    const bool odd = TCellLayout::GroupOf(col, FNibblesPerGroup) % 2 == 0; // the first group counts as odd
    TColor textColor, background;
    if (changed) {
        textColor = FColors->ChangedText();
        background = FColors->ChangedBackground();
    } else {
        background = FColors->Background();
        textColor = inCharPane ? fontColor : odd ? FColors->OddColumn() : FColors->EvenColumn();
    }
    // Selected cells trade text and background colour. Unchanged digits then take a text colour
    // made for the inverted look, while changed bytes and characters keep the plain swap.
    if (FSelAnchor != -1 && IsSelected(pos)) {
        std::swap(textColor, background);
        if (!changed && !inCharPane)
            textColor = odd ? FColors->InvertedOddColumn() : FColors->InvertedEvenColumn();
    }
    WriteCellText(rect, text, textColor, background);

    // The caret and the counterpart mark belong to the cursor's row and appear only while the
    // control has the focus.
    if (row != Row() || !Focused()) return;
    if (col == Col()) {
        Caret().SetPos(rect.Left, rect.Top);
        return;
    }
    bool counterpartInCharPane; // kept apart so FInCharPane still describes this cell
    if (col != CounterpartColumn(Col(), counterpartInCharPane)) return;
    // One character wide, also over a double-width digit column.
    const TRect mark{rect.Left, rect.Top, rect.Left + FCharWidth, rect.Bottom};
    TCanvas* canvas = Canvas();
    if (FFocusFrame) {
        canvas->DrawFocusRect(mark);
    } else {
        canvas->PenColor = FColors->CursorFrame();
        canvas->BrushStyle = bsClear;
        canvas->Rectangle(mark);
    }
}

// Builds the caret from the current cell metrics, style and frame colour, so it must run again
// when one of these changes. The old caret is destroyed first, and the callers show the new one.
void THexEditor::CreateCaretBitmap()
{
    Caret().Destroy();
    const int w = FCharWidth, h = FRowHeight - 2;
    FCaretBitmap.SetSize(w, h);
    // Black changes nothing when XORed, so only the part filled below becomes visible.
    FCaretBitmap.BrushColor = clBlack;
    FCaretBitmap.FillRect({0, 0, w, h});
    // XORed with a white background the shape shows in the frame colour. A
    // system colour is resolved first: its constant is no RGB value to invert.
    FCaretBitmap.BrushColor = ColorFromQColor(ColorToRGB(FColors->CursorFrame(), palette())) ^ 0x00FFFFFF;
    switch (FCaretStyle) {
    case csFull: FCaretBitmap.FillRect({0, 0, w, h}); break;
    case csLeftLine: FCaretBitmap.FillRect({0, 0, 2, h}); break;
    case csBottomLine: FCaretBitmap.FillRect({0, h - 2, w, h}); break;
    }
    Caret().Create(FCaretBitmap);
}

void THexEditor::MoveCaretOffScreen()
{
    Caret().SetPos(OffScreen, OffScreen);
}

void THexEditor::WMSetFocus()
{
    TCustomGrid::WMSetFocus();
    CreateCaretBitmap();
    // The next paint of the cursor cell puts the caret in place.
    MoveCaretOffScreen();
    Caret().Show();
    Invalidate();
}

// The caret lives only as long as the focus. A selection being dragged ends here, and the repaint
// takes away the counterpart mark, which DrawCell leaves out without focus.
void THexEditor::WMKillFocus()
{
    TCustomGrid::WMKillFocus();
    Caret().Hide();
    Caret().Destroy();
    FSelecting = false;
    Invalidate();
}

// The base class scrolls first, so that the cell rectangle asked for afterwards is the new one.
void THexEditor::WMVScroll()
{
    TCustomGrid::WMVScroll();
    FollowCursorCell(*this);
}

void THexEditor::WMHScroll()
{
    TCustomGrid::WMHScroll();
    FollowCursorCell(*this);
}

// Without a window handle nothing is measured. Otherwise the metrics come before the caret, whose
// bitmap is sized from FCharWidth and FRowHeight.
void THexEditor::CMFontChanged()
{
    TCustomGrid::CMFontChanged();
    if (!HandleAllocated()) return;
    AdjustMetrics();
    if (Focused()) {
        CreateCaretBitmap();
        Caret().Show();
    }
}

void THexEditor::SetColors(const TColors& colors)
{
    FColors->Assign(colors);
}

void THexEditor::SetCaretStyle(TCaretStyle value)
{
    if (value == FCaretStyle) return;
    FCaretStyle = value;
    // Without focus there is no caret to rebuild; WMSetFocus will create it in the stored style.
    if (!Focused()) return;
    CreateCaretBitmap();
    MoveCaretOffScreen();
    Caret().Show();
    Invalidate();
}

void THexEditor::SetFocusFrame(bool value)
{
    SetDisplaySetting(FFocusFrame, value);
}

void THexEditor::SetOffsetSeparator(uint8_t value)
{
    SetDisplaySetting(FOffsetSeparator, value);
}

void THexEditor::SetSwapNibbles(bool value)
{
    // Stored as 0 or 1 because DrawCell compares it with the digit index.
    SetDisplaySetting(FSwapNibbles, value ? 1 : 0);
}
