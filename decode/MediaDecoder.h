#pragma once
// A video's frames decoded one after the other, its sound beside them, up
// to the first error: what checking, the first frame and converting share.
// Only a few frames are held at any time, whatever the header claims. Use
// it on one thread.
#include "DecodeCheck.h"
#include "DecodeError.h"
#include "FFmpegPointers.h"
#include "PictureBudget.h"
#include "RangeInput.h"
#include "VideoBytes.h"

#include <functional>
#include <string>

class TMediaDecoder {
public:
    // A video whose decoding and the caller's work with its pictures would
    // take more than budget is not decoded. Throws TDecodeError when the
    // bytes are no Bink or Smacker video.
    TMediaDecoder(const TVideoBytes& video, const TPictureBudget& budget);
    ~TMediaDecoder();
    TMediaDecoder(const TMediaDecoder&) = delete;
    TMediaDecoder& operator=(const TMediaDecoder&) = delete;

    // Takes each decoded frame; returns false to end the run early.
    using TFrameSink = std::function<bool(const AVFrame& frame)>;
    // Decodes to the end, the first error or the first sink that says
    // enough. Throws TDecodeStopped when progress says stop, TDecodeError when
    // the bytes cannot be read.
    TDecodeCheck Run(const TFrameSink& onPicture, const TFrameSink& onSound, const TDecodeProgress& progress);

    // Whether Run will decode: a decoder exists, the video fits the budget,
    // and the header and the decoders open.
    bool Ready() const { return !FNoDecoder && FTooLarge.empty() && FOpenError.empty(); }
    // The opened decoders, for those who turn the frames into something
    // else: the picture's always when Ready, the sound's when the
    // video has sound.
    const AVCodecContext* Picture() const { return FPicture.Codec.get(); }
    const AVCodecContext* Sound() const { return FSound.Codec.get(); }
    // Seconds per frame.
    AVRational FrameDuration() const;

private:
    struct TStreamDecoder {
        int Index = -1;
        TCodecPtr Codec;
    };
    void Open(const std::string& demuxer);
    void OpenDecoder(TStreamDecoder& stream);
    // Hands packet (nullptr: the end) to stream's decoder and its frames to
    // sink; returns FFmpeg's error or 0.
    int Decode(TStreamDecoder& stream, const AVPacket* packet, const TFrameSink& sink, const TDecodeProgress& progress);
    void CheckRead() const;

    TFFmpegLog FLog;
    TRangeInput FInput;
    AVFormatContext* FFormat = nullptr;
    TStreamDecoder FPicture, FSound;
    TFramePtr FFrame;
    bool FNoDecoder = false;
    std::string FTooLarge; // why the video is not decoded: "Bild zu groß zum …"
    std::string FOpenError; // why the video's header or decoders cannot be opened
    int64_t FFrames = 0;
    int64_t FDecoded = 0;
    bool FEnough = false;
};
