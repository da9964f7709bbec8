// Writes FILE with one small video of every format the exact cut knows, each
// after 1,001 bytes of filler, for looking at every format in the window's
// list and the viewer's panels. Prints each video's format and offset.
//
//   gen_every_format FILE [SEED=1]
#include "TestVideos.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: gen_every_format FILE [SEED=1]\n");
        return 2;
    }
    const uint32_t seed = argc > 2 ? (uint32_t)std::strtoul(argv[2], nullptr, 10) : 1;
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    const std::string filler(1001, 'x');
    for (const TTestVideo& video : EveryFormatTestVideo(seed)) {
        out.write(filler.data(), (std::streamsize)filler.size());
        std::printf("%-10s 0x%llX\n", video.Format.c_str(), (unsigned long long)out.tellp());
        out.write((const char*)video.Bytes.data(), (std::streamsize)video.Bytes.size());
    }
    out.close();
    return out ? 0 : 1;
}
