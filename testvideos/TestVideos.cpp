/*
 * Builds small videos in memory and pairs the bytes of each with its format name, frame count and
 * picture size, so that a test can hold a reader's results against them. Some makers code a
 * generated movie with an encoder of this project, others pass codec options to FfmpegWrite.
 * EveryFormatTestVideo runs the makers in a fixed order, then adds the general containers, handing
 * the same seed to each.
 */
#include "TestVideos.h"

#include "BinkEncoder.h"
#include "ContainerVideos.h"
#include "EaTgqEncoder.h"
#include "FfmpegWriter.h"
#include "FlicEncoder.h"
#include "MveEncoder.h"
#include "SmackerEncoder.h"
#include "ThpEncoder.h"
#include "UsmWriter.h"
#include "VqaEncoder.h"

namespace {
TTestVideo Bink(uint32_t seed)
{
    const TBinkMovie movie = BinkTestMovie(32, 32, 3, seed);
    // The count and size are repeated by hand here and must match the arguments of BinkTestMovie
    // above.
    return {"bink", EncodeBink(movie), 3, 32, 32};
}

TTestVideo Smacker(uint32_t seed)
{
    const TSmackerMovie movie = SmackerTestMovie(32, 32, 3, seed);
    return {"smacker", EncodeSmacker(movie), 3, 32, 32};
}

// A DVD's MPEG-2 program stream, its AC-3 sound in private stream 1.
TTestVideo MpegPs(uint32_t seed)
{
    const TFfmpegVideo video{"vob", "-c:v mpeg2video -c:a ac3", 64, 48, 25, 5, 48000};
    return {"mpeg-ps", FfmpegWrite(video, seed), video.Frames, video.Width, video.Height};
}

TTestVideo Roq(uint32_t seed)
{
    const TFfmpegVideo video{"roq", "-c:v roq -c:a roq_dpcm -ac 1", 64, 48, 30, 5, 22050};
    return {"roq", FfmpegWrite(video, seed), video.Frames, video.Width, video.Height};
}

TTestVideo Film(uint32_t seed)
{
    const TFfmpegVideo video{"film_cpk", "-c:v cinepak -c:a pcm_s16be_planar", 64, 48, 10, 5, 22050};
    return {"film", FfmpegWrite(video, seed), video.Frames, video.Width, video.Height};
}

TTestVideo Flic(uint32_t seed)
{
    return {"flic", EncodeFlic(FlicTestMovie(32, 32, 3, seed)), 3, 32, 32};
}

TTestVideo Usm(uint32_t seed)
{
    return {"usm", EncodeUsm(UsmTestVideo(64, 48, 5, seed)), 5, 64, 48};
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
    // The makers can share one list only because their signatures are identical.
    for (auto* make : {Bink, Smacker, Mve, Vqa, MpegPs, Thp, Ea, Roq, Film, Flic, Usm}) videos.push_back(make(seed));
    // The first video of each general container.
    for (const TContainerVideo& c : ContainerVideos()) {
        // Compares with the last video only, so entries of one format must stand next to each
        // other in ContainerVideos: A, A, B gives A, B, but A, B, A would give A twice. The makers
        // above ensure that back() has an element.
        if (videos.back().Format == c.Format) continue;
        videos.push_back({c.Format, FfmpegWrite(c.Video, seed), c.Video.Frames, c.Video.Width, c.Video.Height});
    }
    return videos;
}
