#include "TestVideos.h"

#include "BinkEncoder.h"
#include "EaTgqEncoder.h"
#include "MveEncoder.h"
#include "SmackerEncoder.h"
#include "ThpEncoder.h"
#include "VqaEncoder.h"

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

TTestVideo Mve(uint32_t seed)
{
    return {"mve", EncodeMve(MveTestMovie(32, 24, 3, seed)), 3, 32, 24};
}

TTestVideo Vqa(uint32_t seed)
{
    return {"vqa", EncodeVqa(VqaTestMovie(32, 24, 3, seed)), 3, 32, 24};
}

TTestVideo Thp(uint32_t seed)
{
    return {"thp", EncodeThp(ThpTestMovie(32, 24, 3, seed)), 3, 32, 24};
}

TTestVideo Ea(uint32_t seed)
{
    return {"ea", EncodeEaTgq(EaTgqTestMovie(32, 32, 3, seed)), 3, 32, 32};
}
} // namespace

std::vector<TTestVideo> EveryFormatTestVideo(uint32_t seed)
{
    std::vector<TTestVideo> videos;
    for (auto* make : {Bink, Smacker, Mve, Vqa, Thp, Ea}) videos.push_back(make(seed));
    return videos;
}
