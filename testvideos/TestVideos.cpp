#include "TestVideos.h"

#include "BinkEncoder.h"
#include "ContainerVideos.h"
#include "SmackerEncoder.h"

namespace {
TTestVideo Bink(uint32_t seed)
{
    const TBinkMovie movie = BinkTestMovie(32, 32, 3, seed);
    return {"bink", EncodeBink(movie), 3, 32, 32};
}

TTestVideo Smacker(uint32_t seed)
{
    const TSmackerMovie movie = SmackerTestMovie(32, 32, 3, seed);
    return {"smacker", EncodeSmacker(movie), 3, 32, 32};
}
} // namespace

std::vector<TTestVideo> EveryFormatTestVideo(uint32_t seed)
{
    std::vector<TTestVideo> videos;
    for (auto* make : {Bink, Smacker}) videos.push_back(make(seed));
    // One video of each general container, written by ffmpeg.
    for (const TContainerVideo& c : ContainerVideos()) {
        if (videos.back().Format == c.Format) continue;
        videos.push_back({c.Format, WriteWithFfmpeg(c.Video, seed), c.Video.Frames, c.Video.Width, c.Video.Height});
    }
    return videos;
}
