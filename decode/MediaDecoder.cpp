#include "MediaDecoder.h"

#include "ByteReader.h"
#include "VideoFormat.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr const char* NoBink2Decoder = "kein Decoder für Bink 2";
} // namespace

TMediaDecoder::TMediaDecoder(const TVideoBytes& video, const TPictureBudget& budget)
    : FInput(video), FFrame(NewFrame())
{
    uint8_t signature[SignatureSpan] = {};
    video.Reader.Read(video.Offset, signature, (size_t)std::min<int64_t>(video.Length, sizeof signature));
    const auto starts = [&](const char* text) { return std::memcmp(signature, text, 3) == 0; };
    if (starts("KB2")) {
        FNoDecoder = true;
        return;
    }
    const TVideoFormat* format = FormatAt(signature, sizeof signature);
    if (!format) throw TDecodeError("kein Bink- oder Smacker-Video");
    // Judged by its header before FFmpeg sees it: its demuxer indexes every
    // frame when it opens, and the decoder sets up its picture.
    const TVideoHeader header = format->Check(video.Reader, video.Offset);
    FTooLarge = BeyondBudget(header, budget);
    if (FTooLarge.empty()) Open(format->Demuxer());
    else FFrames = header.Frames;
}

TMediaDecoder::~TMediaDecoder()
{
    FPicture.Codec.reset();
    FSound.Codec.reset();
    avformat_close_input(&FFormat);
}

void TMediaDecoder::Open(const std::string& demuxer)
{
    FFormat = avformat_alloc_context();
    if (!FFormat) throw std::bad_alloc();
    FFormat->pb = FInput.Context();
    FFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The format is known from the signature: nothing is probed.
    if (int code = avformat_open_input(&FFormat, "", av_find_input_format(demuxer.c_str()), nullptr); code < 0) {
        CheckRead();
        FOpenError = FLog.Reason(code);
        return;
    }
    for (unsigned i = 0; i < FFormat->nb_streams; ++i) {
        AVStream* stream = FFormat->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO && FPicture.Index < 0) FPicture.Index = (int)i;
        else if (type == AVMEDIA_TYPE_AUDIO && FSound.Index < 0) FSound.Index = (int)i;
        // Further sound tracks are read past, never decoded.
        else stream->discard = AVDISCARD_ALL;
    }
    if (FPicture.Index < 0) {
        FOpenError = "keine Bilder";
        return;
    }
    const AVStream* picture = FFormat->streams[FPicture.Index];
    FFrames = picture->duration > 0 ? picture->duration : picture->nb_frames;
    OpenDecoder(FPicture);
    if (FSound.Index >= 0) OpenDecoder(FSound);
}

void TMediaDecoder::OpenDecoder(TStreamDecoder& stream)
{
    const AVCodecParameters* parameters = FFormat->streams[stream.Index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) {
        FOpenError = "FFmpeg hat keinen Decoder dafür";
        return;
    }
    stream.Codec.reset(avcodec_alloc_context3(codec));
    if (!stream.Codec) throw std::bad_alloc();
    // One thread: these decoders are fast, and more threads hold more frames.
    stream.Codec->thread_count = 1;
    int code = avcodec_parameters_to_context(stream.Codec.get(), parameters);
    if (code >= 0) code = avcodec_open2(stream.Codec.get(), codec, nullptr);
    if (code < 0 && FOpenError.empty()) FOpenError = FLog.Reason(code);
}

AVRational TMediaDecoder::FrameDuration() const
{
    return FFormat && FPicture.Index >= 0 ? FFormat->streams[FPicture.Index]->time_base : AVRational{1, 25};
}

void TMediaDecoder::CheckRead() const
{
    if (!FInput.ReadFailure().empty()) throw TDecodeError(FInput.ReadFailure());
}

TDecodeCheck TMediaDecoder::Run(const TFrameSink& onPicture, const TFrameSink& onSound,
                                const TDecodeProgress& progress)
{
    TDecodeCheck check;
    check.Frames = FFrames;
    if (FNoDecoder) {
        check.Verdict = TDecodeVerdict::NoDecoder;
        check.Error = NoBink2Decoder;
        return check;
    }
    if (!FTooLarge.empty()) {
        check.Verdict = TDecodeVerdict::TooLarge;
        check.Error = FTooLarge;
        return check;
    }
    int code = 0;
    std::string reason = FOpenError;
    if (reason.empty()) {
        TPacketPtr packet = NewPacket();
        while (!FEnough) {
            FLog.Clear();
            code = av_read_frame(FFormat, packet.get());
            if (code < 0) break;
            if (packet->stream_index == FPicture.Index) code = Decode(FPicture, packet.get(), onPicture, progress);
            else if (packet->stream_index == FSound.Index) code = Decode(FSound, packet.get(), onSound, progress);
            av_packet_unref(packet.get());
            if (code < 0) break;
        }
        CheckRead();
        if (code == AVERROR_EOF) {
            // What the decoders still hold.
            code = Decode(FPicture, nullptr, onPicture, progress);
            if (code >= 0 && FSound.Codec) code = Decode(FSound, nullptr, onSound, progress);
        }
        if (code < 0) reason = FLog.Reason(code);
        else if (!FEnough && FDecoded < FFrames) reason = "das Video endet vor seinem letzten Frame";
    }
    check.DecodedFrames = FDecoded;
    if (!reason.empty()) {
        check.Verdict = TDecodeVerdict::Damaged;
        check.Error = reason;
    }
    return check;
}

int TMediaDecoder::Decode(TStreamDecoder& stream, const AVPacket* packet, const TFrameSink& sink,
                          const TDecodeProgress& progress)
{
    AVCodecContext* codec = stream.Codec.get();
    int code = avcodec_send_packet(codec, packet);
    if (code < 0) return code;
    const bool picture = &stream == &FPicture;
    while (!FEnough) {
        code = avcodec_receive_frame(codec, FFrame.get());
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return 0;
        if (code < 0) return code;
        if (sink && !sink(*FFrame)) FEnough = true;
        av_frame_unref(FFrame.get());
        if (picture) {
            ++FDecoded;
            if (progress && !progress(FDecoded, FFrames)) throw TDecodeStopped();
        }
    }
    return 0;
}
