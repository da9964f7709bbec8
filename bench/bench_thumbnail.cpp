// The time of one thumbnail inside a program that links decode/ (as the
// window and the viewer may): the first frame decoded and written as PNG,
// the module's loading aside. Prints the median milliseconds a video over
// ROUNDS rounds of every FILE, of the clock and of the process's CPU time
// (which a busy machine does not stretch).
//
//   bench_thumbnail ROUNDS OUT.png FILE...
#include "FirstFrame.h"
#include "PngFile.h"
#include "Source.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "bench_thumbnail ROUNDS OUT.png FILE...\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    std::vector<double> times, cpuTimes;
    const auto cpu = [] { return std::chrono::duration<double, std::milli>(std::clock() * 1000.0 / CLOCKS_PER_SEC).count(); };
    for (int r = 0; r < rounds; ++r) {
        for (int i = 3; i < argc; ++i) {
            const TSource source(argv[i]);
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = cpu();
            const TFirstFrame first = FirstFrame(TVideoBytes{source, 0, source.Size()});
            WritePng(first.Image, argv[2]);
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            cpuTimes.push_back(cpu() - cpuStart);
        }
    }
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    std::printf("%.1f %.1f\n", times[times.size() / 2], cpuTimes[cpuTimes.size() / 2]);
    return 0;
}
