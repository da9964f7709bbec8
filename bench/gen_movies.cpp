// Writes videos with real frames for the decoding benchmark: COUNT Bink
// videos (revision i) and COUNT Smacker videos (SMK4, with sound), each of
// WIDTH × HEIGHT and FRAMES frames, as FOLDER/bink-N.bik and
// FOLDER/smacker-N.smk. With --hostile, headers that ask the most of a
// decoder instead: a Bink video of a million frames (many.bik), Smacker and
// Bink videos of the largest picture, 7680 × 4800 (large.smk, large.bik);
// and what asks the most of a converter: Smacker videos whose packed sound
// unpacks to 16 M samples a frame at 22050 Hz and at 1 Hz (flood.smk,
// flood-1hz.smk), one of 20,000 raw sound bytes a frame at 1 Hz
// (raw-1hz.smk), and a Bink video of 25 / 2^31 frames a second (glacial.bik).
//
//   gen_movies FOLDER [COUNT=3] [WIDTH=640] [HEIGHT=480] [FRAMES=100]   (sizes: multiples of 16)
//   gen_movies --hostile FOLDER
#include "BinkEncoder.h"
#include "BinkMaker.h"
#include "SmackerEncoder.h"
#include "SmackerMaker.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
bool Write(const std::string& path, const std::vector<uint8_t>& data)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file && std::fwrite(data.data(), 1, data.size(), file) == data.size();
    return file && std::fclose(file) == 0 && written;
}

bool WriteHostile(const std::string& folder)
{
    TBinkSpec many;
    many.Frames = 1000000;
    many.FrameBytes = 8;
    TBinkSpec large;
    large.Width = 7680;
    large.Height = 4800;
    TSmackerSpec largeSmacker;
    largeSmacker.Width = 7680;
    largeSmacker.Height = 4800;
    largeSmacker.Frames = 20;
    largeSmacker.FrameBytes = 8;
    std::vector<uint8_t> glacial = EncodeBink(BinkTestMovie(32, 32, 3, 4));
    PutU32(glacial, 32, 0x80000000u); // the frame rate's denominator
    return Write(folder + "/many.bik", MakeBink(many)) && Write(folder + "/large.bik", MakeBink(large)) &&
           Write(folder + "/large.smk", MakeSmacker(largeSmacker)) &&
           Write(folder + "/flood.smk", EncodeSmacker(SmackerSoundMovie(20, 22050, 1 << 24, 0))) &&
           Write(folder + "/flood-1hz.smk", EncodeSmacker(SmackerSoundMovie(20, 1, 1 << 24, 0))) &&
           Write(folder + "/raw-1hz.smk", EncodeSmacker(SmackerSoundMovie(1, 1, 0, 20000))) &&
           Write(folder + "/glacial.bik", glacial);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "gen_movies FOLDER [COUNT=3] [WIDTH=640] [HEIGHT=480] [FRAMES=100]\n");
        return 2;
    }
    if (std::string(argv[1]) == "--hostile") {
        if (argc > 2 && WriteHostile(argv[2])) return 0;
        std::perror(argc > 2 ? argv[2] : "--hostile FOLDER");
        return 1;
    }
    const std::string folder = argv[1];
    const int count = argc > 2 ? std::atoi(argv[2]) : 3;
    const int width = argc > 3 ? std::atoi(argv[3]) : 640;
    const int height = argc > 4 ? std::atoi(argv[4]) : 480;
    const int frames = argc > 5 ? std::atoi(argv[5]) : 100;
    // The Bink test movie lays its blocks on a grid of 16 (1920 × 1088, not 1080).
    if (width <= 0 || height <= 0 || width % 16 || height % 16) {
        std::fprintf(stderr, "WIDTH and HEIGHT must be multiples of 16\n");
        return 2;
    }
    for (int i = 1; i <= count; ++i) {
        TSmackerMovie smacker = SmackerTestMovie(width, height, frames, (uint32_t)i, true);
        smacker.Version = '4';
        if (!Write(folder + "/bink-" + std::to_string(i) + ".bik",
                   EncodeBink(BinkTestMovie(width, height, frames, (uint32_t)i, 'i'))) ||
            !Write(folder + "/smacker-" + std::to_string(i) + ".smk", EncodeSmacker(smacker))) {
            std::perror(folder.c_str());
            return 1;
        }
    }
    return 0;
}
