// The time of one thumbnail as the window, the viewer and reeltrawl-cli
// make it: the first frame decoded by a decoding worker, which is reused,
// and written as PNG through the Track writer. Prints, over ROUNDS rounds of
// every FILE, the milliseconds of the first thumbnail on the clock (the
// worker's start included), the median of all on the clock, and the CPU
// time a thumbnail takes of the program and its worker together, the
// worker's start shared among them (which a busy machine does not stretch).
//
//   bench_thumbnail ROUNDS OUT.png FILE...
#include "DecoderPool.h"
#include "OutputFile.h"
#include "Source.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/resource.h>

namespace {
double CpuMilliseconds(int who)
{
    rusage used = {};
    getrusage(who, &used);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(used.ru_utime) + ms(used.ru_stime);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "bench_thumbnail ROUNDS OUT.png FILE...\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    std::vector<double> times;
    const double cpuBefore = CpuMilliseconds(RUSAGE_SELF) + CpuMilliseconds(RUSAGE_CHILDREN);
    {
        TDecoderPool workers;
        for (int r = 0; r < rounds; ++r) {
            for (int i = 3; i < argc; ++i) {
                const TSource source(argv[i]);
                const auto start = std::chrono::steady_clock::now();
                TDecodeRequest request;
                request.Kind = TJobKind::Png;
                request.Reader = &source;
                request.Length = source.Size();
                request.Continue = [](int64_t, int64_t) { return true; };
                const TDecodeOutcome outcome = workers.Run(request);
                if (outcome.Check.Verdict != TDecodeVerdict::Playable) {
                    std::fprintf(stderr, "%s: %s\n", argv[i], outcome.Check.Error.c_str());
                    return 1;
                }
                WriteOutputFile(outcome.Png, argv[2], true);
                times.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            }
        }
    } // the worker ends here, and its CPU time counts among the children's
    const double cpu = CpuMilliseconds(RUSAGE_SELF) + CpuMilliseconds(RUSAGE_CHILDREN) - cpuBefore;
    const double first = times.front();
    const size_t count = times.size();
    std::sort(times.begin(), times.end());
    std::printf("%.1f %.1f %.1f\n", first, times[count / 2], cpu / (double)count);
    return 0;
}
