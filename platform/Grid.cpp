// The grid's construction, window lifecycle, appearance, messages and focus.
// Geometry and scrolling are in GridGeometry.cpp, painting in GridPaint.cpp,
// keyboard and mouse input in GridInput.cpp.
#include "Grid.h"

#include "Application.h"
#include "Keys.h"

#include <QFocusEvent>

// Starts with five columns and five rows, one of each fixed, so cell 1,1 is both the current and
// the first scrollable one.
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
    // Qt no longer clears the viewport before a paint, so painting has to cover all of it.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    UpdateScrollBars();
}

TCustomGrid::~TCustomGrid() = default;

void TCustomGrid::CreateWnd()
{
    // An override must call this, or HandleNeeded would run CreateWnd again each time.
    FHandleAllocated = true;
}

void TCustomGrid::HandleNeeded()
{
    if (!FHandleAllocated) CreateWnd();
}

void TCustomGrid::LockWindowUpdate(bool lock)
{
    HandleNeeded();
    // Locks are not counted: the first unlock ends them all. Enabling updates again makes Qt
    // repaint by itself.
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
    // The former canvas is destroyed here, so a pointer taken from Canvas() before is no longer
    // valid.
    FCanvas = std::move(canvas);
}

void TCustomGrid::SetFont(const TFont& font)
{
    FFont = font;
    setFont(font.ToQFont());
    // Called once FFont and the widget's font are both new, so an override can measure with
    // either.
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

bool TCustomGrid::event(QEvent* e)
{
    if (e->type() == TMessageEvent::EventType()) {
        Guarded([&] { WndProc(static_cast<TMessageEvent*>(e)->Message); });
        // The message counts as handled even if WndProc ignores it.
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
    // With false the focus stays here and Qt passes the Tab key on to keyPressEvent.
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
    // The release of a key still held goes to whichever window has the focus next, not to this
    // grid.
    ReleaseAllKeys();
    WMKillFocus();
    viewport()->update();
}
