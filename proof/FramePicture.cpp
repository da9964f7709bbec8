/*
 * Views the pixels in place and returns an independent picture.
 */
#include "FramePicture.h"

QImage FramePicture(const TRgbImage& frame, const QSize& box)
{
    // Rows are packed: 5 pixels take 15 bytes, not 16.
    const QImage full(frame.Pixels.data(), frame.Width, frame.Height, frame.Width * 3, QImage::Format_RGB888);
    if (full.width() <= box.width() && full.height() <= box.height()) return full.copy();
    return full.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
