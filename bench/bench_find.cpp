// Find over a large document with no match: every window is read once from the
// working copy and searched many bytes at a time, so the run costs about one
// plain sequential read of the file.
// Usage: bench_find <file> [runs, default 5]. Times Find and "cat" of the
// working copy in turn (so both see the same machine load) and prints the best
// of each and their ratio.
//        bench_find --make <file> <MiB>: writes random bytes in which "BIK" never
//        occurs, while every byte value, "BI" and "IK" do, as often as chance gives.
#include "HexEditor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <QApplication>

namespace {
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}
constexpr uint8_t Signature[] = {0x42, 0x49, 0x4B}; // "BIK", as the scan searches it

int Make(const char* fileName, int mib)
{
    FILE* f = std::fopen(fileName, "wb");
    if (!f) return 1;
    std::mt19937_64 rng(1);
    std::vector<uint8_t> block(1 << 20);
    uint8_t before2 = 0, before1 = 0;
    for (int n = 0; n < mib; ++n) {
        for (size_t i = 0; i < block.size(); i += 8) {
            const uint64_t r = rng();
            for (int k = 0; k < 8; ++k) block[i + k] = (uint8_t)(r >> (8 * k));
        }
        for (uint8_t& b : block) {
            if (before2 == Signature[0] && before1 == Signature[1] && b == Signature[2]) b = 0x4A;
            before2 = before1;
            before1 = b;
        }
        if (std::fwrite(block.data(), 1, block.size(), f) != block.size()) {
            std::fclose(f);
            return 1;
        }
    }
    return std::fclose(f) == 0 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--make") return Make(argv[2], std::atoi(argv[3]));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_find <file> [runs]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    THexEditor editor;
    editor.Loaded();
    editor.LoadFromFile(argv[1]);
    const int size = editor.DataSize();
    if (size < 1) {
        std::fprintf(stderr, "cannot load %s, or it is empty\n", argv[1]);
        return 1;
    }

    const std::string cat = "cat '" + editor.WorkFileName() + "' >/dev/null";
    double bestFind = 0, bestCat = 0;
    int found = -1;
    for (int run = 0; run < runs; ++run) {
        uint8_t signature[3];
        std::copy(std::begin(Signature), std::end(Signature), signature);
        auto start = Clock::now();
        found = editor.Find(signature, 3, 0, size - 1, false, false);
        const double findMs = MsSince(start);
        start = Clock::now();
        if (std::system(cat.c_str()) != 0) return 1;
        const double catMs = MsSince(start);
        if (run == 0 || findMs < bestFind) bestFind = findMs;
        if (run == 0 || catMs < bestCat) bestCat = catMs;
    }
    std::printf("size_bytes %d\n", size);
    std::printf("find_ms %.1f\n", bestFind);
    std::printf("cat_ms %.1f\n", bestCat);
    std::printf("find_vs_cat %.2fx\n", bestFind / bestCat);
    std::printf("found %d\n", found);
    return found == -1 ? 0 : 1;
}
