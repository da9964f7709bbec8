#include "Grid.h"

#include "Application.h"
#include "CodePage.h"
#include "Exceptions.h"

#include <algorithm>
#include <climits>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

TCustomGrid::TCustomGrid(QWidget* parent)
    : QAbstractScrollArea(parent), FCanvas(std::make_unique<TQtCanvas>(this)),
      FCaret(std::make_unique<TCaret>(viewport()))
{
    FColWidths.assign(5, FDefaultColWidth);
    FRowCount = 5;
    FFixedCols = FFixedRows = 1;
    FCol = FRow = FTopRow = FLeftCol = 1;
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    UpdateScrollBars();
}

TCustomGrid::~TCustomGrid() = default;

void TCustomGrid::CreateWnd()
{
    FHandleAllocated = true;
}

void TCustomGrid::HandleNeeded()
{
    if (!FHandleAllocated) CreateWnd();
}

void TCustomGrid::LockWindowUpdate(bool lock)
{
    HandleNeeded();
    setUpdatesEnabled(!lock);
    viewport()->setUpdatesEnabled(!lock);
}

TCanvas* TCustomGrid::Canvas()
{
    HandleNeeded();
    return FCanvas.get();
}

void TCustomGrid::SetCanvas(std::unique_ptr<TCanvas> canvas)
{
    FCanvas = std::move(canvas);
}

void TCustomGrid::SetFont(const TFont& font)
{
    FFont = font;
    setFont(font.ToQFont());
    CMFontChanged();
    Invalidate();
}

void TCustomGrid::SetColor(TColor color)
{
    FColor = color;
    Invalidate();
}

void TCustomGrid::SetControlCursor(TCursor cursor)
{
    FCursor = cursor;
    switch (cursor) {
    case crIBeam: viewport()->setCursor(Qt::IBeamCursor); break;
    case crHourGlass: viewport()->setCursor(Qt::WaitCursor); break;
    default: viewport()->unsetCursor(); break;
    }
}

void TCustomGrid::SetBorderStyle(TBorderStyle style)
{
    setFrameShape(style == bsSingle ? QFrame::Box : QFrame::NoFrame);
}

bool TCustomGrid::Focused() const
{
    return hasFocus();
}

// ---- layout ----

void TCustomGrid::SetColCount(int count)
{
    if (count < 1) count = 1;
    FColWidths.resize(count, FDefaultColWidth);
    if (FFixedCols >= count) FFixedCols = count - 1;
    if (FCol >= count) FCol = count - 1;
    if (FLeftCol >= count) FLeftCol = count - 1;
    if (FLeftCol < FFixedCols) FLeftCol = FFixedCols;
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetRowCount(int count)
{
    if (count < 1) count = 1;
    FRowCount = count;
    if (FFixedRows >= count) FFixedRows = count - 1;
    if (FRow >= count) FRow = count - 1;
    UpdateScrollBars();
    if (FTopRow > MaxTopRow()) SetTopRow(MaxTopRow());
    Invalidate();
}

void TCustomGrid::SetFixedCols(int count)
{
    FFixedCols = std::clamp(count, 0, ColCount() - 1);
    if (FCol < FFixedCols) FCol = FFixedCols;
    if (FLeftCol < FFixedCols) FLeftCol = FFixedCols;
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetFixedRows(int count)
{
    FFixedRows = std::clamp(count, 0, FRowCount - 1);
    if (FRow < FFixedRows) FRow = FFixedRows;
    if (FTopRow < FFixedRows) FTopRow = FFixedRows;
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetColWidths(int col, int width)
{
    if (FColWidths.at(col) == width) return;
    FColWidths[col] = width;
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetDefaultColWidth(int width)
{
    FDefaultColWidth = width;
    std::fill(FColWidths.begin(), FColWidths.end(), width);
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetDefaultRowHeight(int height)
{
    FDefaultRowHeight = height;
    UpdateScrollBars();
    Invalidate();
}

int TCustomGrid::FixedWidth() const
{
    int w = 0;
    for (int c = 0; c < FFixedCols; ++c) w += FColWidths[c];
    return w;
}

int TCustomGrid::FixedHeight() const
{
    return FFixedRows * FDefaultRowHeight;
}

int TCustomGrid::VisibleRowCount() const
{
    if (FDefaultRowHeight <= 0) return 0;
    int fit = (viewport()->height() - FixedHeight()) / FDefaultRowHeight;
    return std::max(0, std::min(fit, FRowCount - FTopRow));
}

int TCustomGrid::VisibleColCount() const
{
    int avail = viewport()->width() - FixedWidth();
    int n = 0;
    for (int c = FLeftCol; c < ColCount() && avail >= FColWidths[c]; ++c, ++n) avail -= FColWidths[c];
    return n;
}

int TCustomGrid::MaxTopRow() const
{
    int fit = FDefaultRowHeight > 0 ? (viewport()->height() - FixedHeight()) / FDefaultRowHeight : 1;
    return std::max(FFixedRows, FRowCount - std::max(1, fit));
}

int TCustomGrid::MaxLeftCol() const
{
    int avail = viewport()->width() - FixedWidth();
    int c = ColCount() - 1;
    while (c >= FFixedCols && avail >= FColWidths[c]) avail -= FColWidths[c--];
    return std::max(FFixedCols, std::min(ColCount() - 1, c + 1));
}

void TCustomGrid::UpdateScrollBars()
{
    FSyncingScrollBars = true;
    int fit = FDefaultRowHeight > 0 ? (viewport()->height() - FixedHeight()) / FDefaultRowHeight : 1;
    verticalScrollBar()->setRange(0, MaxTopRow() - FFixedRows);
    verticalScrollBar()->setPageStep(std::max(1, fit));
    verticalScrollBar()->setValue(FTopRow - FFixedRows);
    horizontalScrollBar()->setRange(0, MaxLeftCol() - FFixedCols);
    horizontalScrollBar()->setPageStep(std::max(1, VisibleColCount()));
    horizontalScrollBar()->setValue(FLeftCol - FFixedCols);
    FSyncingScrollBars = false;
}

void TCustomGrid::SetTopRow(int row)
{
    row = std::clamp(row, FFixedRows, MaxTopRow());
    if (row == FTopRow) return;
    FTopRow = row;
    UpdateScrollBars();
    viewport()->update();
    WMVScroll();
}

void TCustomGrid::SetLeftCol(int col)
{
    col = std::clamp(col, FFixedCols, MaxLeftCol());
    if (col == FLeftCol) return;
    FLeftCol = col;
    UpdateScrollBars();
    viewport()->update();
    WMHScroll();
}

void TCustomGrid::scrollContentsBy(int, int)
{
    if (FSyncingScrollBars) return;
    int top = FFixedRows + verticalScrollBar()->value();
    int left = FFixedCols + horizontalScrollBar()->value();
    if (top != FTopRow) {
        FTopRow = top;
        viewport()->update();
        WMVScroll();
    }
    if (left != FLeftCol) {
        FLeftCol = left;
        viewport()->update();
        WMHScroll();
    }
}

void TCustomGrid::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    UpdateScrollBars();
    if (FTopRow > MaxTopRow()) SetTopRow(MaxTopRow());
    if (FLeftCol > MaxLeftCol()) SetLeftCol(MaxLeftCol());
}

void TCustomGrid::ScrollIntoView(int col, int row)
{
    if (row >= FFixedRows) {
        int vis = FDefaultRowHeight > 0 ? (viewport()->height() - FixedHeight()) / FDefaultRowHeight : 1;
        vis = std::max(1, vis);
        if (row < FTopRow) SetTopRow(row);
        else if (row >= FTopRow + vis) SetTopRow(row - vis + 1);
    }
    if (col >= FFixedCols) {
        if (col < FLeftCol) {
            SetLeftCol(col);
        } else {
            int avail = viewport()->width() - FixedWidth();
            int left = FLeftCol, used = 0;
            for (int c = left; c <= col; ++c) used += FColWidths[c];
            while (used > avail && left < col) used -= FColWidths[left++];
            if (left != FLeftCol) SetLeftCol(left);
        }
    }
}

void TCustomGrid::MoveColRow(int col, int row, bool, bool show)
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= FRowCount) throw Exception("Grid index out of range");
    if (!SelectCell(col, row)) return;
    int oldCol = FCol, oldRow = FRow;
    FCol = col;
    FRow = row;
    InvalidateCell(oldCol, oldRow);
    InvalidateCell(col, row);
    if (show) ScrollIntoView(col, row);
    if (OnClick) OnClick(this);
}

bool TCustomGrid::SelectCell(int, int)
{
    return true;
}

void TCustomGrid::DrawCell(int, int, const TRect&, TGridDrawState) {}

TRect TCustomGrid::CellRect(int col, int row) const
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= FRowCount) return {};
    int x = 0;
    if (col < FFixedCols) {
        for (int c = 0; c < col; ++c) x += FColWidths[c];
    } else {
        if (col < FLeftCol) return {};
        x = FixedWidth();
        for (int c = FLeftCol; c < col; ++c) x += FColWidths[c];
    }
    int y;
    if (row < FFixedRows) {
        y = row * FDefaultRowHeight;
    } else {
        if (row < FTopRow) return {};
        y = FixedHeight() + (row - FTopRow) * FDefaultRowHeight;
    }
    if (x >= viewport()->width() || y >= viewport()->height()) return {};
    return {x, y, x + FColWidths[col], y + FDefaultRowHeight};
}

TRect TCustomGrid::BoxRect(int left, int top, int right, int bottom) const
{
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    TRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    auto add = [&](int c, int r) {
        TRect cell = CellRect(c, r);
        if (cell.Width() <= 0 && cell.Height() <= 0) return;
        box.Left = std::min(box.Left, cell.Left);
        box.Top = std::min(box.Top, cell.Top);
        box.Right = std::max(box.Right, cell.Right);
        box.Bottom = std::max(box.Bottom, cell.Bottom);
    };
    // Only rows that can be on screen matter; the rest have empty rectangles.
    int firstRow = top >= FFixedRows ? std::max(top, FTopRow) : top;
    int lastRow = std::min(bottom, FTopRow + VisibleRowCount());
    for (int r = firstRow; r <= lastRow && r < FRowCount; r = (r == firstRow && lastRow > r) ? lastRow : r + 1)
        for (int c = left; c <= right && c < ColCount(); ++c) add(c, r);
    if (box.Left == INT_MAX) return {};
    return box;
}

bool TCustomGrid::MouseToCell(int x, int y, int& col, int& row) const
{
    if (FDefaultRowHeight <= 0 || x < 0 || y < 0) return false;
    if (y < FixedHeight()) row = y / FDefaultRowHeight;
    else row = FTopRow + (y - FixedHeight()) / FDefaultRowHeight;
    int cx = 0;
    col = -1;
    for (int c = 0; c < FFixedCols; ++c) {
        if (x < cx + FColWidths[c]) { col = c; break; }
        cx += FColWidths[c];
    }
    for (int c = FLeftCol; col < 0 && c < ColCount(); ++c) {
        if (x < cx + FColWidths[c]) col = c;
        cx += FColWidths[c];
    }
    return col >= 0 && row < FRowCount;
}

void TCustomGrid::InvalidateCell(int col, int row)
{
    InvalidateRect(CellRect(col, row));
}

void TCustomGrid::InvalidateRect(const TRect& r)
{
    if (r.Width() > 0 && r.Height() > 0) viewport()->update(QRect(r.Left, r.Top, r.Width(), r.Height()));
}

void TCustomGrid::Invalidate()
{
    viewport()->update();
}

void TCustomGrid::Repaint()
{
    viewport()->repaint();
}

// ---- painting ----

void TCustomGrid::paintEvent(QPaintEvent* e)
{
    QPainter painter(viewport());
    auto* qtCanvas = dynamic_cast<TQtCanvas*>(FCanvas.get());
    if (qtCanvas) qtCanvas->Begin(&painter);
    const QRect clip = e->rect();
    painter.fillRect(clip, ColorToRGB(FColor, palette()));
    const int width = viewport()->width(), height = viewport()->height();
    const int h = FDefaultRowHeight;
    auto paintRow = [&](int r, int y) {
        if (y + h <= clip.top() || y > clip.bottom()) return;
        int x = 0;
        auto paintCol = [&](int c) {
            int w = FColWidths[c];
            if (w > 0 && x + w > clip.left() && x <= clip.right()) {
                TGridDrawState state = 0;
                if (c < FFixedCols || r < FFixedRows) state |= gdFixed;
                if (c == FCol && r == FRow) state |= gdSelected | (hasFocus() ? gdFocused : 0);
                DrawCell(c, r, TRect{x, y, x + w, y + h}, state);
            }
            x += w;
        };
        for (int c = 0; c < FFixedCols && x < width; ++c) paintCol(c);
        for (int c = FLeftCol; c < ColCount() && x < width; ++c) paintCol(c);
    };
    if (h > 0) {
        int y = 0;
        for (int r = 0; r < FFixedRows && y < height; ++r, y += h) paintRow(r, y);
        for (int r = FTopRow; r < FRowCount && y < height; ++r, y += h) paintRow(r, y);
    }
    if (qtCanvas) qtCanvas->End();
    FCaret->Paint(painter);
}

// ---- messages and lifecycle ----

bool TCustomGrid::event(QEvent* e)
{
    if (e->type() == TMessageEvent::EventType()) {
        WndProc(static_cast<TMessageEvent*>(e)->Message);
        return true;
    }
    return QAbstractScrollArea::event(e);
}

void TCustomGrid::WndProc(TMessage&) {}

void TCustomGrid::showEvent(QShowEvent* e)
{
    HandleNeeded();
    QAbstractScrollArea::showEvent(e);
}

int TCustomGrid::WMGetDlgCode()
{
    return DLGC_WANTARROWS | (WantTabKey ? DLGC_WANTTAB : 0);
}

bool TCustomGrid::focusNextPrevChild(bool next)
{
    if (WMGetDlgCode() & DLGC_WANTTAB) return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void TCustomGrid::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    WMSetFocus();
    viewport()->update();
}

void TCustomGrid::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    ReleaseAllKeys();
    WMKillFocus();
    viewport()->update();
}

// ---- keyboard ----

namespace {
// Keypad keys as digits for Alt+numpad entry, whether NumLock is on or off.
int KeypadDigit(const QKeyEvent& e)
{
    if (!(e.modifiers() & Qt::KeypadModifier)) return -1;
    switch (e.key()) {
    case Qt::Key_0: case Qt::Key_Insert: return 0;
    case Qt::Key_1: case Qt::Key_End: return 1;
    case Qt::Key_2: case Qt::Key_Down: return 2;
    case Qt::Key_3: case Qt::Key_PageDown: return 3;
    case Qt::Key_4: case Qt::Key_Left: return 4;
    case Qt::Key_5: case Qt::Key_Clear: return 5;
    case Qt::Key_6: case Qt::Key_Right: return 6;
    case Qt::Key_7: case Qt::Key_Home: return 7;
    case Qt::Key_8: case Qt::Key_Up: return 8;
    case Qt::Key_9: case Qt::Key_PageUp: return 9;
    default: return -1;
    }
}

void TrackModifiers(Qt::KeyboardModifiers m)
{
    SetKeyDown(VK_SHIFT, m & Qt::ShiftModifier);
    SetKeyDown(VK_CONTROL, m & Qt::ControlModifier);
    SetKeyDown(VK_MENU, m & Qt::AltModifier);
}

// Keys that type no character, whatever text the platform attaches to them.
bool TypesNoCharacter(uint16_t vk)
{
    switch (vk) {
    case VK_DELETE: case VK_INSERT: case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
    case VK_PRIOR: case VK_NEXT: case VK_HOME: case VK_END:
        return true;
    default:
        return false;
    }
}

// The ANSI character a key types, or -1 for none. Alt alone makes keys menu
// keys that type nothing; Ctrl alone types only control codes (Ctrl+letter is
// 1..26); Ctrl with Alt is AltGr. Characters without an ANSI code are dropped
// rather than typed as something else.
int TypedCharacter(QChar ch, TShiftState shift)
{
    const char16_t u = ch.unicode();
    const bool ctrl = shift & ssCtrl, alt = shift & ssAlt;
    if (alt && !ctrl) return -1;
    if (ctrl && !alt) {
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')) return u & 0x1F;
        return u < 0x20 || u == 0x7F ? u : -1;
    }
    if (u < 0x20) return u;
    const uint8_t c = UnicodeToAnsi(ch);
    return c ? c : -1;
}
} // namespace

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
    int col = FCol, row = FRow;
    const int page = std::max(1, VisibleRowCount());
    switch (key) {
    case VK_LEFT: col = std::max(FFixedCols, col - 1); break;
    case VK_RIGHT: col = std::min(ColCount() - 1, col + 1); break;
    case VK_UP: row = std::max(FFixedRows, row - 1); break;
    case VK_DOWN: row = std::min(FRowCount - 1, row + 1); break;
    case VK_PRIOR: row = std::max(FFixedRows, row - page); break;
    case VK_NEXT: row = std::min(FRowCount - 1, row + page); break;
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

// ---- mouse ----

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
    int col, row;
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
    int col, row;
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
