#include "TestVideos.h"

#include "BinkEncoder.h"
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
    return videos;
}
