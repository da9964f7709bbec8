/*
 * Measures text with font metrics at any time but draws only while a painter is attached between
 * Begin and End; outside that span the drawing methods return without effect. Measuring and
 * drawing share the same font and the same byte-to-Unicode conversion, so widths match what
 * appears. Methods that change painter settings save and restore them, so no call affects the
 * next.
 */
#include "Canvas.h"

#include "CodePage.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

QString AnsiToQString(const std::string& text)
{
    QString s;
    s.reserve((int)text.size());
    for (unsigned char c : text) s.append(AnsiToUnicode(c));
    return s;
}

int TQtCanvas::TextWidth(const std::string& text)
{
    return QFontMetrics(Font.ToQFont(), FOwner).horizontalAdvance(AnsiToQString(text));
}

int TQtCanvas::TextHeight(const std::string&)
{
    return QFontMetrics(Font.ToQFont(), FOwner).height();
}

void TQtCanvas::FillRect(const TRect& r)
{
    if (!FPainter) return;
    FPainter->fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), ColorToRGB(BrushColor, FOwner->palette()));
}

void TQtCanvas::Rectangle(const TRect& r)
{
    if (!FPainter) return;
    FPainter->save();
    FPainter->setPen(ColorToRGB(PenColor, FOwner->palette()));
    if (BrushStyle == bsClear)
        FPainter->setBrush(Qt::NoBrush);
    else
        FPainter->setBrush(ColorToRGB(BrushColor, FOwner->palette()));
    // With a one-pixel pen QPainter's outline ends one pixel past the given size, hence the minus
    // one: a width of 10 from x 0 covers 0 to 9.
    FPainter->drawRect(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
    FPainter->restore();
}

void TQtCanvas::DrawFocusRect(const TRect& r)
{
    if (!FPainter) return;
    // Inverting the dots keeps the frame visible on any background, the
    // selection colours included.
    FPainter->save();
    QPen pen(Qt::white);
    pen.setStyle(Qt::DotLine);
    FPainter->setPen(pen);
    FPainter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    FPainter->setBrush(Qt::NoBrush);
    FPainter->drawRect(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
    FPainter->restore();
}

void TQtCanvas::ExtTextOut(int x, int y, const TRect& r, const std::string& text, TColor textColor,
                           TColor background)
{
    if (!FPainter) return;
    QRect rect(r.Left, r.Top, r.Width(), r.Height());
    FPainter->save();
    FPainter->setClipRect(rect);
    FPainter->fillRect(rect, ColorToRGB(background, FOwner->palette()));
    QFont font = Font.ToQFont();
    FPainter->setFont(font);
    FPainter->setPen(ColorToRGB(textColor, FOwner->palette()));
    // Qt places text by its baseline, so the ascent is added to make y the top of the line.
    FPainter->drawText(x, y + QFontMetrics(font).ascent(), AnsiToQString(text));
    FPainter->restore();
}
