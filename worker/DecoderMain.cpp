// reeltrawl-decoder: the worker that runs FFmpeg's decoders for the window,
// the viewer and reeltrawl-cli, confined before it reads anything. It takes
// jobs over its socket (descriptor 0) one after another until the program
// closes it; the bytes of each video, and the converted file's, pass
// through the socket too.
#include "ChannelOutput.h"
#include "ChannelReader.h"
#include "Conversion.h"
#include "DecodeError.h"
#include "FirstFrame.h"
#include "PngFile.h"
#include "Sandbox.h"
#include "VideoCheck.h"

#include <cstdlib>
#include <chrono>
#include <new>

#ifdef REELTRAWL_DECODER_ESCAPES
#include <fcntl.h>
#endif

namespace {
// Progress a few times a second: each message costs the program a wake-up.
constexpr auto ProgressEvery = std::chrono::milliseconds(50);

// Tells the program how far decoding has come: at once with the first frame,
// as the frames the video lists set its deadline, then now and then.
TDecodeProgress Progress(TChannel& channel)
{
    auto last = std::chrono::steady_clock::time_point();
    return [&channel, last](int64_t done, int64_t total) mutable {
        const auto now = std::chrono::steady_clock::now();
        if (done == 1 || done == total || now - last >= ProgressEvery) {
            last = now;
            const int64_t counts[2] = {done, total};
            channel.Send(TWorkerMessage::Progress, counts, sizeof counts);
        }
        return true; // the program stops a job by ending the worker
    };
}

struct TJobResult {
    TDecodeCheck Check;
    int32_t Width = 0, Height = 0;
    std::vector<uint8_t> Attachment; // pixels or a PNG file
};

TJobResult RunJob(TChannel& channel, TJobKind kind, int64_t length, const std::string& format)
{
    const TChannelReader reader(channel, length);
    const TVideoBytes video{reader, 0, length};
    TJobResult result;
    switch (kind) {
    case TJobKind::Check: result.Check = CheckVideo(video, Progress(channel)); break;
    case TJobKind::Picture:
    case TJobKind::Png: {
        TFirstFrame first = FirstFrame(video);
        result.Check = first.Check;
        if (first.Check.Verdict != TDecodeVerdict::Playable) break;
        result.Width = first.Image.Width;
        result.Height = first.Image.Height;
        result.Attachment = kind == TJobKind::Png ? PngBytes(first.Image) : std::move(first.Image.Pixels);
        break;
    }
    case TJobKind::Convert: {
        const TChannelOutput output(channel);
        result.Check = ConvertVideo(video, format, output.Context(), Progress(channel));
        break;
    }
    default: throw TChannelBroken("unbekannte Arbeit");
    }
    return result;
}

void SendResult(TChannel& channel, TJobEnd end, const TJobResult& result)
{
    const TDecodeCheck& check = result.Check;
    TPacker head;
    head.Put((uint32_t)end).Put((int32_t)check.Verdict).Put(check.DecodedFrames).Put(check.Frames);
    head.Put(result.Width).Put(result.Height).Put((uint32_t)check.Error.size()).Put(check.Error);
    channel.Send(TWorkerMessage::Result, head.Bytes().data(), head.Bytes().size(), result.Attachment.data(),
                 result.Attachment.size());
}
} // namespace

static int Serve()
{
    try {
        EnterSandbox();
    } catch (const std::exception&) {
        return 2;
    }
    TChannel channel(0);
    std::vector<uint8_t> payload;
    TWorkerMessage type;
    try {
        while (channel.Receive(type, payload, 4096)) {
            if (type != TWorkerMessage::Job) return 1;
            TFields fields(payload);
            const auto kind = fields.Take<TJobKind>();
            const auto length = fields.Take<int64_t>();
            LimitCpu(fields.Take<uint32_t>());
            size_t count;
            const uint8_t* rest = fields.Rest(count);
            const std::string format(rest, rest + count);
#ifdef REELTRAWL_DECODER_ESCAPES
            // The test build's worker tries what the filter forbids.
            ::open("/etc/hostname", O_RDONLY);
#endif
            TJobResult result;
            TJobEnd end = TJobEnd::Decoded;
            try {
                result = RunJob(channel, kind, length, format);
            } catch (const TChannelBroken&) {
                throw;
            } catch (const std::bad_alloc&) {
                end = TJobEnd::Failed;
                result.Check.Error = "zu wenig Speicher";
            } catch (const std::exception& e) {
                end = TJobEnd::Failed;
                result.Check.Error = e.what();
            }
            SendResult(channel, end, result);
        }
    } catch (const TChannelBroken&) {
        return 1;
    }
    return 0;
}

// The worker ends at once, its answers sent: what runs at a normal exit
// (a sanitizer's leak check among it) makes calls the filter forbids.
int main()
{
    std::_Exit(Serve());
}
