// Painting: only the cells inside the damaged rectangle, each by DrawCell,
// with the fixed columns and rows in place; then the caret over them.
#include "Grid.h"

#include "Application.h"
#include "Exceptions.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

void TCustomGrid::paintEvent(QPaintEvent* e)
{
    QPainter painter(viewport());
    auto* qtCanvas = dynamic_cast<TQtCanvas*>(FCanvas.get());
    if (qtCanvas) qtCanvas->Begin(&painter);
    const QRect clip = e->rect();
    painter.fillRect(clip, ColorToRGB(FColor, palette()));
    const int width = viewport()->width(), height = viewport()->height();
    const int h = FDefaultRowHeight;
    auto paintRow = [&](int64_t r, int y) {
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
    try {
        if (h > 0) {
            int y = 0;
            for (int r = 0; r < FFixedRows && y < height; ++r, y += h) paintRow(r, y);
            for (int64_t r = FTopRow; r < FRowCount && y < height; ++r, y += h) paintRow(r, y);
        }
        FPaintFailure.clear();
    } catch (const std::exception& e) {
        ReportPaintFailure(e);
    }
    if (qtCanvas) qtCanvas->End();
    FCaret->Paint(painter);
}

void TCustomGrid::ReportPaintFailure(const std::exception& e)
{
    // No message box can open in the middle of a paint: it opens after it.
    // The same failure again is not shown again until a paint has worked.
    const std::string text = e.what();
    if (text == FPaintFailure) return;
    FPaintFailure = text;
    QTimer::singleShot(0, this, [this, text] {
        Application().ShowException(Exception(text));
        viewport()->update();
    });
}
