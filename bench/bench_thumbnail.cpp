// The time of one thumbnail as the window, the viewer and reeltrawl-cli
// make it: the first frame decoded by a decoding worker, which is reused,
// and written as PNG through the Track writer. Prints the milliseconds of
// the first thumbnail, the worker's start included, and the median of all
// over ROUNDS rounds of every FILE.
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

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "bench_thumbnail ROUNDS OUT.png FILE...\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    TDecoderPool workers;
    std::vector<double> times;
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
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    const double first = times.front();
    std::sort(times.begin(), times.end());
    std::printf("%.1f %.1f\n", first, times[times.size() / 2]);
    return 0;
}
