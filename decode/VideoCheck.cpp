/*
 * Decodes the whole video within CheckBudget, discarding the frames it yields.
 */
#include "VideoCheck.h"

#include "MediaDecoder.h"

TDecodeCheck CheckVideo(const TVideoBytes& video, const TDecodeProgress& progress)
{
    return TMediaDecoder(video, CheckBudget).Run(nullptr, nullptr, progress);
}
