// Writes files that test the Smacker header check at its limits:
//
//   gen_smacker_tables hostile FILE [SIZE_MIB=100] [HEADERS=1000]
//   gen_smacker_tables longest FILE
//
// hostile: HEADERS "SMK2" headers one after another at the start, each
// claiming 16,000,000 frames, so that each one's frame size table runs over
// the headers after it and far on; zeros fill the rest up to SIZE_MIB.
// longest: a valid Smacker video with the most frames a header may give
// (16,777,215), each of 4 bytes.
#include "BinkMaker.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
std::vector<uint8_t> Header(uint32_t frames)
{
    std::vector<uint8_t> header(104, 0);
    header[0] = 'S', header[1] = 'M', header[2] = 'K', header[3] = '2';
    PutU32(header, 4, 320);
    PutU32(header, 8, 200);
    PutU32(header, 12, frames);
    PutU32(header, 16, 100); // ms per frame
    return header;
}

bool Write(FILE* f, const std::vector<uint8_t>& bytes)
{
    return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}
} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode != "hostile" && mode != "longest") {
        std::fprintf(stderr, "usage: gen_smacker_tables hostile FILE [SIZE_MIB] [HEADERS] | longest FILE\n");
        return 2;
    }
    FILE* f = std::fopen(argv[2], "wb");
    if (!f) return 1;
    bool ok = true;
    if (mode == "hostile") {
        const int64_t size = (argc > 3 ? std::atoll(argv[3]) : 100) << 20;
        const int headers = argc > 4 ? std::atoi(argv[4]) : 1000;
        const std::vector<uint8_t> header = Header(16000000);
        int64_t written = 0;
        for (int i = 0; i < headers && ok; ++i, written += (int64_t)header.size()) ok = Write(f, header);
        const std::vector<uint8_t> zeros(1 << 20, 0);
        for (; written < size && ok; written += (int64_t)zeros.size())
            ok = std::fwrite(zeros.data(), 1, (size_t)std::min<int64_t>(size - written, (int64_t)zeros.size()), f) > 0;
    } else {
        const uint32_t frames = 0xFFFFFF;
        ok = Write(f, Header(frames));
        const std::vector<uint8_t> size = {4, 0, 0, 0}, type = {0}, frame = {'x', 'x', 'x', 'x'};
        for (const auto* entry : {&size, &type, &frame})
            for (uint32_t i = 0; i < frames && ok; ++i) ok = Write(f, *entry);
    }
    return std::fclose(f) == 0 && ok ? 0 : 1;
}
