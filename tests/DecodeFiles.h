#pragma once
// Videos of known pictures for the decoding suites: playable ones, a damaged
// one and one in Bink 2, which FFmpeg cannot decode, alone or in a container.
#include "BinkEncoder.h"
#include "BinkMaker.h"
#include "CarveFiles.h"
#include "LittleEndian.h"
#include "SmackerEncoder.h"
#include "SmackerMaker.h"

#include <algorithm>
#include <string>

// A video among filler bytes that hold no signature.
inline Bytes Padded(const Bytes& video) { return Concat({Bytes(1000, 'x'), video, Bytes(1000, 'x')}); }

inline Bytes SmackerWithSound(int width, int height, int frames, uint32_t seed)
{
    return EncodeSmacker(SmackerTestMovie(width, height, frames, seed, true));
}

// Where frame k (from 0) of a Bink video begins, from its frame index.
inline size_t BinkFrameAt(const Bytes& bink, int k) { return U32(bink.data() + 44 + 4 * k) & ~1u; }

// A Bink video of count frames of one unchanging 16 × 16 picture: every
// frame after the first skips all its blocks, so it is long to decode and
// small on disk (80 bytes a frame).
inline Bytes StillBink(int count)
{
    const TBinkFrame still{Bytes(16 * 16, 90), Bytes(8 * 8, 100), Bytes(8 * 8, 110)};
    TBinkMovie movie;
    movie.Width = movie.Height = 16;
    movie.Frames = {still, still};
    const Bytes two = EncodeBink(movie);
    const auto frame = [&](int k) {
        return Bytes(two.begin() + (std::ptrdiff_t)BinkFrameAt(two, k),
                     two.begin() + (std::ptrdiff_t)BinkFrameAt(two, k + 1));
    };
    std::vector<Bytes> frames((size_t)count, frame(1));
    frames[0] = frame(0);
    TBinkSpec spec;
    spec.Width = spec.Height = 16;
    return BinkContainer(spec, frames);
}

// A Bink video of six frames whose third frame's bytes are overwritten.
inline Bytes DamagedBink()
{
    Bytes bink = EncodeBink(BinkTestMovie(64, 48, 6, 3, 'i'));
    std::fill(bink.begin() + (std::ptrdiff_t)BinkFrameAt(bink, 2) + 4, bink.begin() + (std::ptrdiff_t)BinkFrameAt(bink, 3),
              0xFF);
    return bink;
}

// Videos of the largest picture a header may declare, 7680 × 4800, too large
// to decode within the memory budget.
inline Bytes LargestBink()
{
    TBinkSpec spec;
    spec.Width = 7680;
    spec.Height = 4800;
    return MakeBink(spec);
}

inline Bytes LargestSmacker()
{
    TSmackerSpec spec;
    spec.Width = 7680;
    spec.Height = 4800;
    spec.FrameBytes = 8;
    return MakeSmacker(spec);
}

inline Bytes Bink2Video()
{
    TBinkSpec bink2;
    bink2.Signature = "KB2j";
    return MakeBink(bink2);
}

// A playable Bink video, a playable Smacker video with sound, the damaged
// Bink video and a Bink 2 video, in this order, among filler.
inline Bytes FourVideos()
{
    return Concat({Padded(EncodeBink(BinkTestMovie(64, 48, 6, 1, 'i'))), Padded(SmackerWithSound(64, 48, 6, 2)),
                   Padded(DamagedBink()), Padded(Bink2Video())});
}

// What decoding says of each of FourVideos, in the lists' words (the
// damaged one's reason follows).
inline const std::string FourVerdicts[] = {"abspielbar (6 von 6 Frames)", "abspielbar (6 von 6 Frames)",
                                           "beschädigt ab Frame 3 von 6: ", "kein Decoder für Bink 2"};

// A Smacker video whose packed sound says mono where its header says
// stereo: FFmpeg refuses every packet of it.
Bytes SmackerWithBrokenSound()
{
    TSmackerMovie movie = SmackerTestMovie(32, 32, 6, 2);
    movie.AudioRate = 22050;
    movie.AudioChannels = 1;
    movie.AudioBits = 8;
    movie.AudioUnpacked = 2205;
    Bytes video = EncodeSmacker(movie);
    video[72 + 3] |= 0x10; // the first track's flags: stereo
    return video;
}
