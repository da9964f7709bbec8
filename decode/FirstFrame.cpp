#include "FirstFrame.h"

#include "MediaDecoder.h"

TFirstFrame FirstFrame(const TVideoBytes& video)
{
    TMediaDecoder decoder(video);
    TRgbImage image;
    const auto take = [&](const AVFrame& frame) {
        // Bicubic, as FFmpeg's own tools convert, so both show the same colours.
        TScalerPtr scaler(sws_getContext(frame.width, frame.height, (AVPixelFormat)frame.format, frame.width,
                                         frame.height, AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr));
        if (!scaler) throw TDecodeError("Bildformat nicht umwandelbar");
        image.Width = frame.width;
        image.Height = frame.height;
        image.Pixels.resize((size_t)frame.width * frame.height * 3);
        uint8_t* rows[4] = {image.Pixels.data()};
        const int stride[4] = {frame.width * 3};
        sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, rows, stride);
        return false;
    };
    TFirstFrame first{decoder.Run(take, nullptr, nullptr), {}};
    if (image.Pixels.empty() && first.Check.Verdict == TDecodeVerdict::Playable) {
        first.Check.Verdict = TDecodeVerdict::Damaged;
        first.Check.Error = "kein Frame";
    }
    first.Image = std::move(image);
    return first;
}
