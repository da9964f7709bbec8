#pragma once
// A decoded frame as a picture the window can draw, fitted into a box.
#include "RgbImage.h"

#include <QImage>
#include <QSize>

// Keeps the frame's proportions; a frame smaller than the box stays as it is.
QImage FramePicture(const TRgbImage& frame, const QSize& box);
