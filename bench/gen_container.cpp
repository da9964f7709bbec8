// Writes a synthetic container for the extraction benchmarks: leading data,
// then videos one after the other, each a Bink video with a valid header and
// index followed by filler up to its share of the container. No "B" occurs
// outside the signatures, so nothing but the signatures can match.
//
//   gen_container FILE [SIZE_MIB=1024] [VIDEOS=300] [SEED=1]
//   gen_container --sparse FILE SIZE_MIB VIDEOS
//
// --sparse makes a file of holes with the videos in its last 64 MiB, written
// without filling the rest. Prints the number of videos written.
#include "BinkMaker.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
uint64_t State;

uint64_t Next()
{
    State ^= State << 13;
    State ^= State >> 7;
    State ^= State << 17;
    return State;
}

void FillRandom(uint8_t* data, size_t count)
{
    for (size_t i = 0; i < count; i += 8) {
        uint64_t r = Next();
        std::memcpy(data + i, &r, count - i < 8 ? count - i : 8);
    }
    for (size_t i = 0; i < count; ++i)
        if (data[i] == 'B') data[i] = 'C';
}

bool WriteAt(int fd, const uint8_t* data, size_t count, int64_t offset)
{
    while (count > 0) {
        const ssize_t n = ::pwrite(fd, data, count, offset);
        if (n <= 0) return false;
        data += n;
        count -= (size_t)n;
        offset += n;
    }
    return true;
}

// Videos of about share bytes each from offset on, each padded with filler
// to its length; returns false on a write error.
bool WriteVideos(int fd, int64_t offset, int64_t span, int videos)
{
    const int64_t share = span / videos;
    std::vector<uint8_t> filler(1 << 20);
    int64_t placed = 0;
    for (int v = 0; v < videos; ++v) {
        // Lengths fall up to a quarter short of the average; the last takes the rest.
        const int64_t length =
            v == videos - 1 ? span - placed : share - (int64_t)(Next() % (uint64_t)(share / 4 + 1));
        TBinkSpec spec;
        spec.FrameBytes = 40000;
        spec.Frames = (uint32_t)(length * 3 / 4 / spec.FrameBytes) + 1;
        spec.AudioTracks = 1;
        // An "e" after the signature would join this video to the one before.
        std::vector<uint8_t> video;
        do {
            spec.Seed = Next();
            video = MakeBink(spec);
        } while (video[4] == 'e');
        if (!WriteAt(fd, video.data(), video.size(), offset + placed)) return false;
        for (int64_t done = (int64_t)video.size(); done < length;) {
            const size_t n = (size_t)std::min<int64_t>(length - done, (int64_t)filler.size());
            FillRandom(filler.data(), n);
            if (!WriteAt(fd, filler.data(), n, offset + placed + done)) return false;
            done += (int64_t)n;
        }
        placed += std::max<int64_t>(length, (int64_t)video.size());
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    const bool sparse = argc > 1 && std::strcmp(argv[1], "--sparse") == 0;
    const int first = sparse ? 2 : 1;
    if (argc <= first || (sparse && argc < 5)) {
        std::fprintf(stderr, "usage: gen_container FILE [SIZE_MIB=1024] [VIDEOS=300] [SEED=1]\n"
                             "       gen_container --sparse FILE SIZE_MIB VIDEOS\n");
        return 2;
    }
    const int64_t size = (argc > first + 1 ? std::atoll(argv[first + 1]) : 1024) << 20;
    const int videos = argc > first + 2 ? std::atoi(argv[first + 2]) : 300;
    State = argc > first + 3 ? std::strtoull(argv[first + 3], nullptr, 10) * 0x9E3779B97F4A7C15ull + 1
                             : 88172645463325252ull;
    const int64_t lead = sparse ? size - (64 << 20) : 65536;
    // The smallest video made is about 40 KB: fewer bytes per video cannot be laid out.
    constexpr int64_t MinShare = 64 << 10;
    if (videos < 1 || lead <= 0 || (size - lead) / videos < MinShare) {
        std::fprintf(stderr, "gen_container: %d videos do not fit in %lld MiB (at least 64 KiB each)\n", videos,
                     (long long)(size >> 20));
        return 2;
    }
    const int fd = ::open(argv[first], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return 1;
    bool ok = ::ftruncate(fd, size) == 0;
    if (ok && !sparse) {
        std::vector<uint8_t> block((size_t)lead);
        FillRandom(block.data(), block.size());
        ok = WriteAt(fd, block.data(), block.size(), 0);
    }
    ok = ok && WriteVideos(fd, lead, size - lead, videos);
    if (::close(fd) != 0 || !ok) return 1;
    std::printf("%d\n", videos);
    return 0;
}
