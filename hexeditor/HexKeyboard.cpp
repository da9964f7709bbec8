// Keyboard and character input: typed characters become byte edits in the
// cursor's pane, navigation keys move the cursor by nibble, byte, row and page,
// and a few keys toggle insert mode, delete, switch panes and use bookmarks.
#include "HexEditor.h"
#include "Translation.h"

#include <algorithm>

namespace {
// The value of a hexadecimal digit of either case, or -1.
int HexDigitValue(uint8_t c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

void THexEditor::WMChar(uint8_t ch)
{
    uint8_t c = ch;
    if (OnKeyPress) {
        char k = (char)c;
        OnKeyPress(this, k);
        c = (uint8_t)k;
    }
    if (FReadOnlyView) return;
    // Shift held for a capital is no selection gesture: the cursor's step past
    // the typed byte must not select it, or the next key would replace it.
    FSelecting = false;
    const int64_t p = PositionAtCell(Col(), Row());
    if (p >= Size() && !IsInsertMode()) return;

    if (FInCharPane) {
        // The character after a release of Alt (an Alt+numpad entry) is taken as
        // an OEM code, control codes included.
        c = FAltReleased ? AnsiCharToOem(c) : CharToDocument(c);
        if (c < 32 && !FAltReleased) return;
        FAltReleased = false;
        if (!IsInsertMode()) {
            ResetSelection(true);
            ChangeByte(ReadByte(p), c, p, Row());
        } else if (SelCount() > 0) {
            ReplaceSelection(&c, 1);
        } else {
            InsertBuffer(&c, 1, p);
        }
        HandleNavigationKey(0, VK_RIGHT);
        return;
    }

    const int d = HexDigitValue(c);
    if (d < 0) return;
    if (!IsInsertMode()) ResetSelection(true);
    const int first = CellAt(p, false).Col;
    const uint8_t old = p < Size() ? ReadByte(p) : 0;
    if (!IsInsertMode() || (Col() != first && SelCount() <= 0)) {
        const bool highNibble = Col() - FSwapNibbles == first;
        const uint8_t value = highNibble ? (uint8_t)((old & 0x0F) | (d << 4)) : (uint8_t)((old & 0xF0) | d);
        ChangeByte(old, value, p, Row());
        if (IsInsertMode() && Col() != first && Size() == p + 1) {
            // The last byte is complete: a selected placeholder follows, which the next digit replaces.
            const uint8_t placeholder = 0;
            AppendBuffer(&placeholder, 1);
            return;
        }
    } else {
        // A new byte holding the digit in the nibble of the byte's first column.
        const uint8_t value = (uint8_t)(FSwapNibbles ? d : d << 4);
        if (Size() == 0) AppendBuffer(&value, 1);
        else if (SelCount() == 0) InsertBuffer(&value, 1, p);
        else ReplaceSelection(&value, 1);
    }
    HandleNavigationKey(0, VK_RIGHT);
}

void THexEditor::KeyUp(uint16_t& key, TShiftState shift)
{
    FAltReleased = key == VK_MENU;
    TCustomGrid::KeyUp(key, shift);
}

void THexEditor::KeyDown(uint16_t& key, TShiftState shift)
{
    if (key == VK_INSERT) {
        key = 0;
        FInsertMode = !FInsertMode;
        if (FAutoCaretMode) SetAutoCaretMode(true);
        FDocument.ForgetChangesFrom(0);
        Invalidate();
        PostStateChanged();
        return;
    }
    const uint16_t k = key;
    if (key == VK_BACK) {
        if (IsInsertMode() && !FReadOnlyView) {
            key = 0;
            if (SelCount() > 0) DeleteSelection();
            DeleteOneByte(true);
        } else {
            key = VK_LEFT; // the grid moves one column left
        }
    } else if (key == VK_DELETE && !FReadOnlyView) {
        key = 0;
        if (shift == ssCtrl || (SelCount() > 0 && IsInsertMode())) DeleteSelection();
        else if (IsInsertMode()) DeleteOneByte(false);
    }
    if (HandleNavigationKey(shift, (uint8_t)(k & 0xFF))) key = 0;
    else TCustomGrid::KeyDown(key, shift);
}

bool THexEditor::HandleNavigationKey(TShiftState shift, uint8_t key)
{
    if (shift == 0 && key != VK_SHIFT && !IsInsertMode()) ResetSelection(true);
    const bool ctrl = shift & ssCtrl;
    const int64_t p = PositionAtCell(Col(), Row());
    const bool charPane = FInCharPane;
    const int firstHexCol = CellAt(p, false).Col;
    auto moveToRow = [this](int64_t row) { MoveColRow(Col(), row, true, true); };
    auto moveToPosition = [this, charPane](int64_t pos) {
        const TCell cell = CellAt(pos, charPane);
        MoveColRow(cell.Col, cell.Row, true, true);
    };
    auto switchPane = [this]() {
        if (Size() > 0) SetCol(CounterpartColumn(Col(), FInCharPane));
    };
    // Rows that one page spans; a control too small for a whole row still pages by one.
    const int lastVisible = std::max(0, VisibleRowCount() - 1);
    const int pageStep = std::max(1, lastVisible);

    switch (key) {
    case VK_PRIOR:
        if (ctrl) {
            moveToRow(TopRow());
        } else {
            SetTopRow(std::max<int64_t>(0, TopRow() - pageStep));
            moveToRow(std::max<int64_t>(0, Row() - pageStep));
        }
        return true;
    case VK_NEXT:
        if (ctrl) {
            moveToRow(std::min(RowCount() - 1, TopRow() + lastVisible));
        } else {
            SetTopRow(std::min(std::max<int64_t>(0, RowCount() - VisibleRowCount()), TopRow() + pageStep));
            moveToRow(std::min(RowCount() - 1, Row() + pageStep));
        }
        return true;
    case VK_HOME: {
        const int col = charPane ? FLayout.FirstCharCol() : TCellLayout::FirstHexCol;
        MoveColRow(col, ctrl ? 0 : Row(), true, true);
        return true;
    }
    case VK_END:
        if (ctrl) moveToPosition(Size() - 1);
        else moveToPosition(std::min(FLayout.LineStart(Row() + 1) - 1, Size() - 1));
        return true;
    case VK_LEFT:
        if (ctrl) return false;
        if (charPane) moveToPosition(std::max<int64_t>(p - 1, 0));
        else if (Col() != firstHexCol) SetCol(firstHexCol);
        else if (p > 0) MoveColRow(CellAt(p - 1, false).Col + 1, LineOfPosition(p - 1), true, true);
        return true;
    case VK_RIGHT:
        if (ctrl) SetCol(ColCount() - 1);
        else if (charPane) moveToPosition(std::min(p + 1, Size() - 1));
        else if (Col() == firstHexCol) SetCol(firstHexCol + 1);
        else if (p + 1 < Size()) moveToPosition(p + 1);
        return true;
    case VK_DOWN:
        if (ctrl) return false;
        if (Row() + 1 < RowCount()) moveToRow(Row() + 1);
        return true;
    case VK_UP:
        if (ctrl) return false;
        if (Row() > 0) moveToRow(Row() - 1);
        return true;
    case 'T':
        if (!ctrl) return false;
        switchPane();
        return true;
    case VK_TAB:
        if (shift != 0 && shift != ssShift) return false;
        switchPane();
        return true;
    case VK_SHIFT:
        if (shift != ssShift) return false;
        if (!FSelecting) ResetSelection(true);
        FSelecting = true;
        return true;
    default:
        break;
    }
    if (key < '0' || key > '9') return false;
    const uint8_t digit = (uint8_t)(key - '0');
    if (shift == (ssShift | ssCtrl)) {
        SetMarker(digit, Row());
        return true;
    }
    if (shift != ssCtrl) return false;
    ResetSelection(true);
    const int64_t row = GetMarker(digit);
    if (row < RowCount()) MoveColRow(TCellLayout::FirstHexCol, row, true, true);
    else SetMarker(digit, -1); // its row is gone with the data it marked
    return true;
}

int THexEditor::WMGetDlgCode()
{
    const int code = TCustomGrid::WMGetDlgCode() | DLGC_WANTARROWS | DLGC_WANTCHARS;
    return FWantTabs ? code | DLGC_WANTTAB : code & ~DLGC_WANTTAB;
}

void THexEditor::SetWantTabs(bool value)
{
    FWantTabs = value;
}

void THexEditor::SetReadOnlyView(bool value)
{
    FReadOnlyView = value;
}

void THexEditor::SetAutoCaretMode(bool value)
{
    FAutoCaretMode = value;
    if (value) SetCaretStyle(IsInsertMode() ? csLeftLine : csFull);
}
