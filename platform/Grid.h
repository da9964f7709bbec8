#pragma once
// The grid base class: a scrollable table of cells that it asks its subclass
// to draw one at a time. Vertical scrolling is in whole rows and sideways in
// whole columns, with the fixed columns kept in place. Rows are counted in 64
// bits; the scroll bar's value is TopRow while the rows fit its range, and a
// share of them beyond. Only visible cells are painted.
#include "Canvas.h"
#include "Caret.h"
#include "Classes.h"
#include "Keys.h"
#include "Messages.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractScrollArea>

enum TGridDrawStateFlag { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = int;

enum TCursor { crDefault, crIBeam, crHourGlass };
enum TBorderStyle { bsNone, bsSingle };

enum : int { DLGC_WANTARROWS = 0x01, DLGC_WANTTAB = 0x02, DLGC_WANTCHARS = 0x80 };

using TKeyEvent = std::function<void(QObject* sender, uint16_t& key, TShiftState shift)>;

class TCustomGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TCustomGrid(QWidget* parent = nullptr);
    ~TCustomGrid() override;

    // Layout
    int ColCount() const { return (int)FColWidths.size(); }
    void SetColCount(int count);
    int64_t RowCount() const { return FRowCount; }
    void SetRowCount(int64_t count);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int count);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int count);
    int ColWidths(int col) const { return FColWidths.at(col); }
    void SetColWidths(int col, int width);
    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int width); // sets every column's width
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int height);
    int GridLineWidth = 0;
    bool WantTabKey = true; // goTabs: Tab moves between cells instead of controls

    // Current cell and scrolling
    int Col() const { return FCol; }
    void SetCol(int col) { MoveColRow(col, FRow, true, true); }
    int64_t Row() const { return FRow; }
    void SetRow(int64_t row) { MoveColRow(FCol, row, true, true); }
    int64_t TopRow() const { return FTopRow; }
    void SetTopRow(int64_t row);
    int LeftCol() const { return FLeftCol; }
    void SetLeftCol(int col);
    // Number of scrollable rows wholly visible.
    int VisibleRowCount() const;
    int VisibleColCount() const;
    // Moves the current cell after asking SelectCell; raises for a cell outside the grid.
    void MoveColRow(int col, int64_t row, bool moveAnchor, bool show);
    // The cell's rectangle in the viewport; empty when it is out of view.
    TRect CellRect(int col, int64_t row) const;
    TRect BoxRect(int left, int64_t top, int right, int64_t bottom) const;
    bool MouseToCell(int x, int y, int& col, int64_t& row) const;
    void InvalidateCell(int col, int64_t row);
    void InvalidateRect(const TRect& r);
    void Invalidate();
    void Repaint();

    // Window lifecycle: a control gets its window when it is first shown,
    // measured or addressed; a hidden control can have one.
    bool HandleAllocated() const { return FHandleAllocated; }
    void HandleNeeded();
    virtual void Loaded() {}
    void LockWindowUpdate(bool lock); // suspends painting while true (obtains the window)

    // Appearance
    TCanvas* Canvas(); // obtains the window
    void SetCanvas(std::unique_ptr<TCanvas> canvas);
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& font);
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    TCursor ControlCursor() const { return FCursor; }
    void SetControlCursor(TCursor cursor);
    void SetBorderStyle(TBorderStyle style);
    bool Focused() const;
    TCaret& Caret() { return *FCaret; }

    // Events
    TNotifyEvent OnClick;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;

    // Overridable behaviour
    virtual bool SelectCell(int col, int64_t row);
    virtual void DrawCell(int col, int64_t row, const TRect& rect, TGridDrawState state);
    virtual void KeyDown(uint16_t& key, TShiftState shift); // OnKeyDown, then the grid's own navigation
    virtual void KeyUp(uint16_t& key, TShiftState shift);
    virtual void WMChar(uint8_t ch);                       // a typed ANSI character
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual int WMGetDlgCode();
    virtual void WMSetFocus() {}
    virtual void WMKillFocus() {}
    virtual void WMVScroll() {}
    virtual void WMHScroll() {}
    virtual void CMFontChanged() {}
    virtual void WndProc(TMessage& message);

protected:
    virtual void CreateWnd();

    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;

private:
    void UpdateScrollBars();
    void ScrollIntoView(int col, int64_t row);
    // Whole scrollable rows the viewport has room for; 0 when not one fits.
    int RowsThatFit() const;
    // Rows one page scrolls by: at least one.
    int PageRows() const;
    int64_t MaxTopRow() const;
    // The scroll bar's steps for the scrollable rows: one a row while they
    // fit its range, else ScrollSteps in all.
    int64_t ScrollRows() const { return MaxTopRow() - FFixedRows; }
    int ScrollValueOf(int64_t topRow) const;
    int64_t TopRowOf(int scrollValue) const;
    int MaxLeftCol() const;
    int FixedWidth() const;
    int FixedHeight() const;
    void MouseEvent(QMouseEvent* e, bool doubleClick);
    // A cell that could not be drawn: its reason, in a box once the paint is over.
    void ReportPaintFailure(const std::exception& e);

    std::vector<int> FColWidths;
    int64_t FRowCount = 0;
    int FFixedCols = 0, FFixedRows = 0;
    int FDefaultColWidth = 64, FDefaultRowHeight = 24;
    int FCol = 0, FLeftCol = 0;
    int64_t FRow = 0, FTopRow = 0;
    bool FHandleAllocated = false;
    bool FSelectingWithMouse = false;
    bool FSyncingScrollBars = false;
    int FAltCode = -1;        // digits typed on the keypad while Alt is held
    bool FAltLeadingZero = false;
    std::unique_ptr<TCanvas> FCanvas;
    std::unique_ptr<TCaret> FCaret;
    TFont FFont;
    TColor FColor = clWindow;
    TCursor FCursor = crDefault;
    std::string FPaintFailure; // shown already, and not yet painted past
};
