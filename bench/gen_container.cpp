// Writes a synthetic container for the extraction benchmark: a block of
// leading data, then videos one after the other, each a plausible Bink
// header ("BIKi", sizes, frame count, picture size, frame rate) followed by
// random payload. No "B" occurs outside the signatures, so nothing but the
// signatures can match, and no signature is followed by "e".
//
//   gen_container FILE [SIZE_MIB=1024] [VIDEOS=300] [SEED=1]
//
// Prints the number of videos written.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> (8 * i));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: gen_container FILE [SIZE_MIB=1024] [VIDEOS=300] [SEED=1]\n");
        return 2;
    }
    const int64_t size = (argc > 2 ? std::atoll(argv[2]) : 1024) << 20;
    const int videos = argc > 3 ? std::atoi(argv[3]) : 300;
    State = argc > 4 ? std::strtoull(argv[4], nullptr, 10) * 0x9E3779B97F4A7C15ull + 1 : 88172645463325252ull;
    FILE* out = std::fopen(argv[1], "wb");
    if (!out || videos < 1) return 1;

    const int64_t lead = 65536;
    const int64_t share = (size - lead) / videos;
    std::vector<uint8_t> buffer(1 << 20);
    auto writeRandom = [&](int64_t count) {
        while (count > 0) {
            size_t n = (size_t)(count < (int64_t)buffer.size() ? count : (int64_t)buffer.size());
            FillRandom(buffer.data(), n);
            std::fwrite(buffer.data(), 1, n, out);
            count -= n;
        }
    };
    writeRandom(lead);
    int64_t placed = 0;
    for (int v = 0; v < videos; ++v) {
        // Lengths fall up to a quarter short of the average; the last takes the rest.
        const int64_t length = v == videos - 1 ? size - lead - placed
                                               : share - (int64_t)(Next() % (uint64_t)(share / 4 + 1));
        placed += length;
        uint8_t header[44];
        std::memcpy(header, "BIKi", 4);
        const uint32_t frames = (uint32_t)(length / 40000) + 1;
        Put32(header + 4, (uint32_t)(length - 8));
        Put32(header + 8, frames);
        Put32(header + 12, (uint32_t)(length / frames) + 1024);
        Put32(header + 16, frames);
        Put32(header + 20, 640);
        Put32(header + 24, 480);
        Put32(header + 28, 30);
        Put32(header + 32, 1);
        Put32(header + 36, 0);
        Put32(header + 40, 1);
        for (int i = 4; i < 44; ++i)
            if (header[i] == 'B' || (i == 4 && header[i] == 'e')) header[i] ^= 1;
        std::fwrite(header, 1, sizeof header, out);
        writeRandom(length - (int64_t)sizeof header);
    }
    if (std::fclose(out) != 0) return 1;
    std::printf("%d\n", videos);
    return 0;
}
