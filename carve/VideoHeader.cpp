/*
 * Turns frame count and rate into seconds: 300 frames at 30000/1001 last 10.01.
 */
#include "VideoHeader.h"

double TVideoHeader::Duration() const
{
    // The cast comes first, so the product is not cut to 32 bits.
    return FpsNum == 0 ? 0 : (double)Frames * FpsDen / FpsNum;
}
