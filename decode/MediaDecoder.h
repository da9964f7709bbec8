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
#include <memory>
#include <optional>
#include <string>

class TMediaDecoder {
public:
    // A video whose decoding and the caller's work with its pictures would
    // take more than budget is not decoded. Throws TDecodeError when the
    // bytes are no video of a known format.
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
    // and the header and the picture's decoder open.
    bool Ready() const { return FNoDecoder.empty() && FTooLarge.empty() && FUndecodable.empty() && FOpenError.empty(); }
    // The opened decoders, for those who turn the frames into something
    // else: the picture's always when Ready, the sound's when the video has
    // sound that FFmpeg decodes.
    const AVCodecContext* Picture() const { return FPicture.Codec.get(); }
    const AVCodecContext* Sound() const { return FSound.Codec.get(); }
    // Seconds per frame, as the demuxer gives it: may be no valid rate at all.
    AVRational FrameDuration() const;
    // The frames the video lists; 0 when it does not say.
    int64_t Frames() const { return FFrames; }
    // Reads past the sound from now on, for work with the pictures alone.
    void SkipSound();
    // Tells progress how far decoding is; throws TDecodeStopped when it
    // says stop. Long work on one frame calls it in between as well.
    void ReportProgress(const TDecodeProgress& progress) const;

private:
    struct TStreamDecoder {
        int Index = -1;
        TCodecPtr Codec;
        bool Decoded = false; // a frame came out of it
    };
    void Open(const std::string& demuxer, TVideoHeader header);
    void FindStreams();
    // FFmpeg's error, AVERROR_DECODER_NOT_FOUND without a decoder, or 0.
    int OpenDecoder(TStreamDecoder& stream, int64_t maxPixels);
    void LoseSound();
    // Hands packet (nullptr: the end) to stream's decoder and its frames to
    // sink; returns FFmpeg's error or 0.
    int Decode(TStreamDecoder& stream, const AVPacket* packet, const TFrameSink& sink, const TDecodeProgress& progress);
    // Whether code, from the demuxer, only says that the range is read.
    bool IsEnd(int code) const;
    void CheckRead() const;

    TFFmpegLog FLog;
    // The stream a video carries, for a format FFmpeg reads only that of.
    std::unique_ptr<TByteReader> FCarried;
    std::optional<TRangeInput> FInput; // over the video or what it carries
    const TPictureBudget& FBudget;
    AVFormatContext* FFormat = nullptr;
    TStreamDecoder FPicture, FSound;
    TFramePtr FFrame;
    std::string FNoDecoder; // "kein Decoder für …" when FFmpeg cannot decode the format
    std::string FTooLarge;  // why the video is not decoded: "Bild zu groß zum …"
    std::string FUndecodable; // why a whole video cannot be decoded here: "verschlüsselt"
    std::string FOpenError; // why the video's header or picture decoder cannot be opened
    bool FSoundLost = false; // its sound does not decode: judged by its pictures
    int64_t FFrames = 0;
    int64_t FDecoded = 0;
    bool FEnough = false;
};
