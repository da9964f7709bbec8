// Keyboard and mouse input: key presses become KeyDown and typed ANSI
// characters (with Alt+numpad codes), the grid's own navigation keys, and a
// press or drag of the left button moves the current cell.
#include "Grid.h"

#include "Application.h"
#include "CodePage.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>

void TCustomGrid::keyPressEvent(QKeyEvent* e)
{
    const uint16_t vk = VirtualKeyOf(*e);
    const TShiftState shift = TrackKeyEvent(*e, vk, true);
    // Without the Tab key in its dialog codes the control never sees Tab: it goes
    // on to the window, which moves the focus.
    if (vk == VK_TAB && !(shift & (ssCtrl | ssAlt)) && !(WMGetDlgCode() & DLGC_WANTTAB)) {
        e->ignore();
        return;
    }
    if (vk == VK_MENU && !e->isAutoRepeat()) FAltCode = -1;
    Guarded([&] {
        // Keypad digits typed while Alt is held make up a character code that
        // is typed when Alt is released.
        const int digit = (shift & ssAlt) ? KeypadDigit(*e) : -1;
        if (digit >= 0) {
            if (FAltCode < 0) {
                FAltCode = 0;
                FAltLeadingZero = digit == 0;
            }
            FAltCode = (FAltCode * 10 + digit) % 256;
            return;
        }
        if (vk) {
            uint16_t key = vk;
            KeyDown(key, shift);
        }
        // The character follows the key whatever KeyDown did with it.
        if (TypesNoCharacter(vk)) return;
        for (QChar ch : e->text()) {
            const int c = TypedCharacter(ch, shift);
            if (c >= 0) WMChar((uint8_t)c);
        }
    });
}

void TCustomGrid::keyReleaseEvent(QKeyEvent* e)
{
    // A held key repeats its presses only.
    if (e->isAutoRepeat()) return;
    const uint16_t vk = VirtualKeyOf(*e);
    const TShiftState shift = TrackKeyEvent(*e, vk, false);
    Guarded([&] {
        if (vk) {
            uint16_t key = vk;
            KeyUp(key, shift);
        }
        if (vk == VK_MENU && FAltCode >= 0) {
            // A code with a leading zero is ANSI, any other an OEM code.
            const uint8_t code = (uint8_t)FAltCode;
            const bool ansi = FAltLeadingZero;
            FAltCode = -1;
            WMChar(ansi ? code : OemToAnsiByte(code));
        }
    });
}

void TCustomGrid::KeyDown(uint16_t& key, TShiftState shift)
{
    if (OnKeyDown) OnKeyDown(this, key, shift);
    if (key == 0) return;
    int col = FCol;
    int64_t row = FRow;
    const int page = std::max(1, VisibleRowCount());
    switch (key) {
    case VK_LEFT: col = std::max(FFixedCols, col - 1); break;
    case VK_RIGHT: col = std::min(ColCount() - 1, col + 1); break;
    case VK_UP: row = std::max<int64_t>(FFixedRows, row - 1); break;
    case VK_DOWN: row = std::min(FRowCount - 1, row + 1); break;
    case VK_PRIOR: row = std::max<int64_t>(FFixedRows, row - page); break;
    case VK_NEXT: row = std::min<int64_t>(FRowCount - 1, row + page); break;
    case VK_HOME:
        col = FFixedCols;
        if (shift & ssCtrl) row = FFixedRows;
        break;
    case VK_END:
        col = ColCount() - 1;
        if (shift & ssCtrl) row = FRowCount - 1;
        break;
    case VK_TAB:
        if (!WantTabKey || (shift & (ssCtrl | ssAlt))) return;
        if (shift & ssShift) {
            if (col > FFixedCols) --col;
            else if (row > FFixedRows) { --row; col = ColCount() - 1; }
        } else {
            if (col < ColCount() - 1) ++col;
            else if (row < FRowCount - 1) { ++row; col = FFixedCols; }
        }
        break;
    default: return;
    }
    if (col != FCol || row != FRow) MoveColRow(col, row, true, true);
}

void TCustomGrid::KeyUp(uint16_t& key, TShiftState shift)
{
    if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TCustomGrid::WMChar(uint8_t ch)
{
    if (OnKeyPress) {
        char c = (char)ch;
        OnKeyPress(this, c);
    }
}

void TCustomGrid::MouseEvent(QMouseEvent* e, bool doubleClick)
{
    TrackModifiers(e->modifiers());
    TMouseButton button = e->button() == Qt::RightButton ? mbRight : e->button() == Qt::MiddleButton ? mbMiddle : mbLeft;
    if (button == mbLeft) SetKeyDown(VK_LBUTTON, true);
    TShiftState shift = ShiftStateOf(e->modifiers());
    if (button == mbLeft) shift |= ssLeft;
    if (doubleClick) shift |= ssDouble;
    QPoint p = e->position().toPoint();
    Guarded([&] { MouseDown(button, shift, p.x(), p.y()); });
}

void TCustomGrid::mousePressEvent(QMouseEvent* e)
{
    if (focusPolicy() != Qt::NoFocus && !hasFocus()) setFocus(Qt::MouseFocusReason);
    MouseEvent(e, false);
}

void TCustomGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    MouseEvent(e, true);
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button != mbLeft || (shift & ssDouble)) return;
    int col;
    int64_t row;
    if (!MouseToCell(x, y, col, row) || col < FFixedCols || row < FFixedRows) return;
    FSelectingWithMouse = true;
    MoveColRow(col, row, true, true);
}

void TCustomGrid::mouseMoveEvent(QMouseEvent* e)
{
    if (!FSelectingWithMouse || !(e->buttons() & Qt::LeftButton)) return;
    QPoint p = e->position().toPoint();
    int x = std::clamp(p.x(), FixedWidth(), std::max(FixedWidth(), viewport()->width() - 1));
    int y = std::clamp(p.y(), FixedHeight(), std::max(FixedHeight(), viewport()->height() - 1));
    int col;
    int64_t row;
    if (!MouseToCell(x, y, col, row)) return;
    col = std::max(col, FFixedCols);
    if (col != FCol || row != FRow) Guarded([&] { MoveColRow(col, row, false, true); });
}

void TCustomGrid::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        SetKeyDown(VK_LBUTTON, false);
        FSelectingWithMouse = false;
    }
}
