/*
 * Keeps the state of a blinking caret and asks the owner widget to repaint its rectangle on each
 * change; Paint then XORs the shape onto the cells if the caret is shown and in its on phase.
 * Create must come before Show or Hide, which otherwise do nothing.
 */
#include "Caret.h"

#include <QPainter>
#include <QWidget>

void TBitmap::SetSize(int width, int height)
{
    FImage = QImage(width > 0 ? width : 0, height > 0 ? height : 0, QImage::Format_RGB32);
    FImage.fill(Qt::white);
}

void TBitmap::FillRect(const TRect& r)
{
    if (FImage.isNull()) return;
    QPainter p(&FImage);
    p.fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), ColorToRGB(BrushColor));
}

TCaret::TCaret(QWidget* owner) : FOwner(owner)
{
    FBlink.setInterval(530);
    connect(&FBlink, &QTimer::timeout, this, [this] {
        FBlinkOn = !FBlinkOn;
        Update();
    });
}

void TCaret::Create(const TBitmap& bitmap)
{
    Destroy();
    FShape = bitmap.Image();
    FExists = true;
    FVisible = false;
}

void TCaret::Destroy()
{
    if (!FExists) return;
    // The repaint is requested while FExists is still set, since Update ignores a caret that does
    // not exist.
    Update();
    FExists = false;
    FVisible = false;
    FBlink.stop();
}

void TCaret::Show()
{
    if (!FExists) return;
    FVisible = true;
    FBlinkOn = true;
    FBlink.start();
    Update();
}

void TCaret::Hide()
{
    if (!FExists) return;
    Update();
    FVisible = false;
    FBlink.stop();
}

void TCaret::SetPos(int x, int y)
{
    if (FPos.X == x && FPos.Y == y) return;
    // Two repaints are needed: this one erases the old place, the one below draws the new.
    Update();
    FPos = {x, y};
    FBlinkOn = true;
    Update();
}

void TCaret::Update()
{
    if (FExists && FOwner) FOwner->update(QRect(FPos.X, FPos.Y, FShape.width(), FShape.height()));
}

void TCaret::Paint(QPainter& painter) const
{
    if (!Visible() || !FBlinkOn || FShape.isNull()) return;
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.drawImage(FPos.X, FPos.Y, FShape);
    painter.restore();
}
