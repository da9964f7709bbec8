#include "FirstFrame.h"

#include "MediaDecoder.h"
#include "PictureScaler.h"

#include <algorithm>
#include <new>

namespace {
// The frame's picture in true colours.
TRgbImage ToRgb(const AVFrame& frame)
{
    const TScalerPtr scaler = NewScaler(frame, frame.width, frame.height, AV_PIX_FMT_RGB24);
    // Into an aligned frame first: swscale rounds the same way as FFmpeg's
    // own tools only there.
    TFramePtr rgb = NewFrame();
    rgb->format = AV_PIX_FMT_RGB24;
    rgb->width = frame.width;
    rgb->height = frame.height;
    if (av_frame_get_buffer(rgb.get(), 0) < 0) throw std::bad_alloc();
    sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, rgb->data, rgb->linesize);
    TRgbImage image;
    image.Width = frame.width;
    image.Height = frame.height;
    const size_t row = (size_t)frame.width * 3;
    image.Pixels.resize(row * frame.height);
    for (int y = 0; y < frame.height; ++y)
        std::copy_n(rgb->data[0] + (ptrdiff_t)y * rgb->linesize[0], row, image.Pixels.begin() + (ptrdiff_t)(row * y));
    return image;
}
} // namespace

TFirstFrame FirstFrame(const TVideoBytes& video)
{
    TFirstFrame first;
    const TFramePtr frame = NewFrame();
    {
        // Closed before the frame is converted: a large picture's decoder
        // and its colours are never held at once.
        TMediaDecoder decoder(video, FirstFrameBudget);
        // The sound before the first picture may be long, and is not shown.
        decoder.SkipSound();
        first.Check = decoder.Run(
            [&](const AVFrame& decoded) {
                if (av_frame_ref(frame.get(), &decoded) < 0) throw std::bad_alloc();
                return false;
            },
            nullptr, nullptr);
    }
    if (first.Check.Verdict != TDecodeVerdict::Playable) return first;
    if (!frame->buf[0]) {
        first.Check.Verdict = TDecodeVerdict::Damaged;
        first.Check.Error = "kein Frame";
        return first;
    }
    first.Image = ToRgb(*frame);
    return first;
}
