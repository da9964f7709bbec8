// The decoding module: the library's calls behind the C entry point, over
// the file on disk.
#include "DecodeModule.h"

#include "Conversion.h"
#include "DecodeError.h"
#include "FirstFrame.h"
#include "PngFile.h"
#include "Source.h"
#include "VideoCheck.h"

#include <cstdio>
#include <new>

namespace {
// Text beyond 511 bytes is cut, and the result is always terminated.
void SetError(TDecodeResult* result, const char* text) { std::snprintf(result->Error, sizeof result->Error, "%s", text); }

void Fill(TDecodeResult* result, const TDecodeCheck& check)
{
    // The number crosses the C boundary, so reordering TDecodeVerdict would change what a program
    // reads: Damaged is 1 today.
    result->Verdict = (int)check.Verdict;
    result->DecodedFrames = check.DecodedFrames;
    result->Frames = check.Frames;
    SetError(result, check.Error.c_str());
}

// Runs work on the video's bytes; every exception ends here, as a status.
template <class TWork>
int Guard(const char* path, int64_t offset, int64_t length, TDecodeResult* result, TWork work)
{
    *result = TDecodeResult{};
    // The result is zeroed by now, and a zero Verdict equals Playable, so after a stopped or
    // failed call only the returned status tells the outcome.
    try {
        const TSource source(path);
        Fill(result, work(TVideoBytes{source, offset, length}));
        // A damaged or too large video ends here as well: its verdict is a result, not a failure.
        return DecodeDone;
    } catch (const TDecodeStopped&) {
        // This and bad_alloc derive from std::exception, so both have to be caught before it.
        return DecodeStopped;
    } catch (const std::bad_alloc&) {
        SetError(result, "zu wenig Speicher");
    } catch (const std::exception& e) {
        SetError(result, e.what());
    }
    return DecodeFailed;
}

TDecodeProgress Progress(TDecodeProgressCall call, void* context)
{
    // The two conventions are opposite: the C callback stops with nonzero, TDecodeProgress with
    // false. A null callback never stops the work.
    return [=](int64_t done, int64_t total) { return call == nullptr || call(context, done, total) == 0; };
}

int Check(const char* path, int64_t offset, int64_t length, TDecodeProgressCall progress, void* context,
          TDecodeResult* result)
{
    return Guard(path, offset, length, result,
                 [&](const TVideoBytes& video) { return CheckVideo(video, Progress(progress, context)); });
}

int Thumbnail(const char* path, int64_t offset, int64_t length, const char* png, TDecodeResult* result)
{
    return Guard(path, offset, length, result, [&](const TVideoBytes& video) {
        const TFirstFrame first = FirstFrame(video);
        // For any other verdict the image is empty and nothing is written to png.
        if (first.Check.Verdict == TDecodeVerdict::Playable) WritePng(first.Image, png);
        return first.Check;
    });
}

int Convert(const char* path, int64_t offset, int64_t length, const char* format, const char* target,
            TDecodeProgressCall progress, void* context, TDecodeResult* result)
{
    return Guard(path, offset, length, result, [&](const TVideoBytes& video) {
        return ConvertVideo(video, format, target, Progress(progress, context));
    });
}

// Filled by position, so the order has to follow TDecodeModule's fields.
const TDecodeModule Module = {DecodeModuleVersion, Check, Thumbnail, Convert};
} // namespace

// C linkage keeps the name unmangled, as dlsym looks it up, and default visibility exports it even
// from a build that hides its symbols.
extern "C" __attribute__((visibility("default"))) const TDecodeModule* ReeltrawlDecodeModule(void) { return &Module; }
