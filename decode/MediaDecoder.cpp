#include "MediaDecoder.h"

#include "ByteReader.h"
#include "VideoFormat.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr const char* NoBink2Decoder = "kein Decoder für Bink 2";
constexpr const char* SoundNotDecodable = "Ton nicht dekodierbar";
// FFmpeg's words when a picture is larger than the decoder may allocate.
constexpr const char* BeyondMaxPixels = "max pixel count";
// Demuxers that make their streams only as they read packets (RoQ, MPEG
// program streams) are read this far ahead to find them; what they read is
// decoded afterwards all the same.
constexpr int64_t StreamSearchBytes = 1 << 20;

// The frames a stream lists: its count, or its duration where a tick of its
// time base is a frame (Bink, Smacker); 0 when it does not say.
int64_t ListedFrames(const AVStream& stream)
{
    if (stream.nb_frames > 0) return stream.nb_frames;
    // Without a known rate a tick may be a millisecond (ASF): no count.
    const AVRational rate = stream.avg_frame_rate;
    const bool tickIsFrame = rate.num > 0 && rate.den > 0 && av_cmp_q(av_inv_q(rate), stream.time_base) == 0;
    return stream.duration > 0 && tickIsFrame ? stream.duration : 0;
}
} // namespace

TMediaDecoder::TMediaDecoder(const TVideoBytes& video, const TPictureBudget& budget)
    : FBudget(budget), FFrame(NewFrame())
{
    uint8_t signature[SignatureSpan] = {};
    video.Reader.Read(video.Offset, signature, (size_t)std::min<int64_t>(video.Length, sizeof signature));
    if (std::memcmp(signature, "KB2", 3) == 0) {
        FNoDecoder = NoBink2Decoder;
        return;
    }
    const TVideoFormat* format = video.Format ? video.Format : FormatAt(signature, sizeof signature);
    if (!format) throw TDecodeError("kein Video eines bekannten Formats");
    // Judged by its header before FFmpeg sees it: demuxers index every
    // frame when they open, and decoders set up their pictures.
    const TVideoHeader header = format->Check(video.Reader, video.Offset);
    FFrames = header.Frames;
    FTooLarge = BeyondBudget(header, budget);
    if (!FTooLarge.empty()) return;
    FUndecodable = format->Undecodable(video.Reader, video.Offset, video.Length);
    if (!FUndecodable.empty()) return;
    FCarried = format->CarriedStream(video.Reader, video.Offset, video.Length);
    if (FCarried) FInput.emplace(TVideoBytes{*FCarried, 0, FCarried->Size(), format});
    else FInput.emplace(video);
    Open(format->DemuxerFor(header), header);
}

TMediaDecoder::~TMediaDecoder()
{
    FPicture.Codec.reset();
    FSound.Codec.reset();
    avformat_close_input(&FFormat);
}

void TMediaDecoder::Open(const std::string& demuxer, TVideoHeader header)
{
    const AVInputFormat* input = av_find_input_format(demuxer.c_str());
    if (!input) {
        FNoDecoder = "kein Decoder für " + header.Format;
        return;
    }
    FFormat = avformat_alloc_context();
    if (!FFormat) throw std::bad_alloc();
    FFormat->pb = FInput->Context();
    FFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
    // The format is known from the signature: nothing is probed.
    if (int code = avformat_open_input(&FFormat, "", input, nullptr); code < 0) {
        CheckRead();
        FOpenError = FLog.Reason(code);
        return;
    }
    // A raw stream (what USM carries) learns its picture's size only from
    // its first packets, as do demuxers that make their streams as they read.
    const auto sized = [&] {
        for (unsigned i = 0; i < FFormat->nb_streams; ++i)
            if (FFormat->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && FFormat->streams[i]->codecpar->width > 0)
                return true;
        return false;
    };
    if ((FFormat->ctx_flags & AVFMTCTX_NOHEADER) || !sized()) FindStreams();
    for (unsigned i = 0; i < FFormat->nb_streams; ++i) {
        AVStream* stream = FFormat->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO && FPicture.Index < 0) FPicture.Index = (int)i;
        else if (type == AVMEDIA_TYPE_AUDIO && FSound.Index < 0) FSound.Index = (int)i;
        // Further tracks are read past, never decoded.
        else stream->discard = AVDISCARD_ALL;
    }
    if (FOpenError.empty() && FPicture.Index < 0) FOpenError = "keine Bilder";
    if (!FOpenError.empty()) return;
    const AVStream* picture = FFormat->streams[FPicture.Index];
    FFrames = ListedFrames(*picture);
    if (FFrames == 0) FFrames = header.Frames; // as the format's own check counted them
    // The picture's size as the demuxer read it, where it differs from the
    // header's, is what the decoder allocates.
    if (picture->codecpar->width > 0 && picture->codecpar->height > 0) {
        header.Width = (uint32_t)picture->codecpar->width;
        header.Height = (uint32_t)picture->codecpar->height;
        FTooLarge = BeyondBudget(header, FBudget);
        if (!FTooLarge.empty()) return;
    }
    const int64_t maxPixels = MaxPixels(header, FBudget);
    if (const int code = OpenDecoder(FPicture, maxPixels); code == AVERROR_DECODER_NOT_FOUND)
        FNoDecoder = std::string("kein Decoder für ") + avcodec_get_name(picture->codecpar->codec_id);
    else if (code < 0)
        FOpenError = FLog.Reason(code);
    if (FSound.Index >= 0 && OpenDecoder(FSound, maxPixels) < 0) LoseSound();
}

void TMediaDecoder::FindStreams()
{
    FFormat->probesize = StreamSearchBytes;
    // The decoders it tries on the first packets are held to the budget as
    // well, as far as the header tells their sizes.
    const int code = avformat_find_stream_info(FFormat, nullptr);
    CheckRead();
    if (code < 0) FOpenError = FLog.Reason(code);
}

int TMediaDecoder::OpenDecoder(TStreamDecoder& stream, int64_t maxPixels)
{
    const AVCodecParameters* parameters = FFormat->streams[stream.Index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) return AVERROR_DECODER_NOT_FOUND;
    stream.Codec.reset(avcodec_alloc_context3(codec));
    if (!stream.Codec) throw std::bad_alloc();
    // One thread: these decoders are fast, and more threads hold more frames.
    stream.Codec->thread_count = 1;
    int code = avcodec_parameters_to_context(stream.Codec.get(), parameters);
    // A picture that grows beyond the budget later in the stream is refused.
    stream.Codec->max_pixels = maxPixels;
    if (code >= 0) code = avcodec_open2(stream.Codec.get(), codec, nullptr);
    if (code < 0) stream.Codec.reset();
    return code;
}

void TMediaDecoder::SkipSound()
{
    if (FSound.Index < 0) return;
    FSound.Codec.reset();
    FFormat->streams[FSound.Index]->discard = AVDISCARD_ALL;
    FSound.Index = -1;
}

// Sound FFmpeg cannot decode (some PS2 sound) is read past: the video is
// judged by its pictures.
void TMediaDecoder::LoseSound()
{
    SkipSound();
    FSoundLost = true;
}

AVRational TMediaDecoder::FrameDuration() const
{
    if (!FFormat || FPicture.Index < 0) return {1, 25};
    const AVStream& stream = *FFormat->streams[FPicture.Index];
    // A stream's clock may tick many times a frame (MPEG's 90 kHz, a raw
    // stream's 1.2 MHz); its frame rate, where the demuxer knows one, is a frame.
    for (const AVRational rate : {stream.avg_frame_rate, stream.r_frame_rate})
        if (rate.num > 0 && rate.den > 0) return av_inv_q(rate);
    return stream.time_base;
}

void TMediaDecoder::ReportProgress(const TDecodeProgress& progress) const
{
    if (progress && !progress(FDecoded, FFrames)) throw TDecodeStopped();
}

void TMediaDecoder::CheckRead() const
{
    if (FInput && !FInput->ReadFailure().empty()) throw TDecodeError(FInput->ReadFailure());
}

bool TMediaDecoder::IsEnd(int code) const
{
    // Some demuxers end a stream read to its last byte with an error rather
    // than EOF (RoQ and MVE EIO, VQA -1); the range cannot hold more.
    return code == AVERROR_EOF || (code < 0 && FFormat->pb->eof_reached);
}

TDecodeCheck TMediaDecoder::Run(const TFrameSink& onPicture, const TFrameSink& onSound,
                                const TDecodeProgress& progress)
{
    TDecodeCheck check;
    check.Frames = FFrames;
    if (!FNoDecoder.empty()) {
        check.Verdict = TDecodeVerdict::NoDecoder;
        check.Error = FNoDecoder;
        return check;
    }
    if (!FTooLarge.empty()) {
        check.Verdict = TDecodeVerdict::TooLarge;
        check.Error = FTooLarge;
        return check;
    }
    if (!FUndecodable.empty()) {
        check.Verdict = TDecodeVerdict::Unjudged;
        check.Error = FUndecodable;
        return check;
    }
    int code = 0;
    std::string reason = FOpenError;
    if (reason.empty()) {
        TPacketPtr packet = NewPacket();
        while (!FEnough && code >= 0) {
            FLog.Clear();
            code = av_read_frame(FFormat, packet.get());
            if (code < 0) break;
            if (packet->stream_index == FPicture.Index) code = Decode(FPicture, packet.get(), onPicture, progress);
            else if (packet->stream_index == FSound.Index) code = Decode(FSound, packet.get(), onSound, progress);
            av_packet_unref(packet.get());
        }
        CheckRead();
        if (IsEnd(code)) {
            // What the decoders still hold.
            FLog.Clear();
            code = Decode(FPicture, nullptr, onPicture, progress);
            if (code >= 0 && FSound.Codec) code = Decode(FSound, nullptr, onSound, progress);
        }
        if (code < 0) reason = FLog.Reason(code);
        else if (!FEnough && FDecoded < FFrames) reason = "das Video endet vor seinem letzten Frame";
    }
    check.DecodedFrames = FDecoded;
    if (FLog.Reported(BeyondMaxPixels)) {
        check.Verdict = TDecodeVerdict::TooLarge;
        check.Error = std::string("Bild zu groß zum ") + FBudget.Work;
    } else if (!reason.empty()) {
        check.Verdict = TDecodeVerdict::Damaged;
        check.Error = reason;
    } else {
        // A video that does not list its frames has as many as decode.
        if (check.Frames == 0 && !FEnough) check.Frames = FDecoded;
        if (FSoundLost) check.Error = SoundNotDecodable;
    }
    return check;
}

int TMediaDecoder::Decode(TStreamDecoder& stream, const AVPacket* packet, const TFrameSink& sink,
                          const TDecodeProgress& progress)
{
    AVCodecContext* codec = stream.Codec.get();
    int code = avcodec_send_packet(codec, packet);
    while (code >= 0 && !FEnough) {
        code = avcodec_receive_frame(codec, FFrame.get());
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return 0;
        if (code < 0) break;
        stream.Decoded = true;
        if (sink && !sink(*FFrame)) FEnough = true;
        av_frame_unref(FFrame.get());
        if (&stream == &FPicture) ++FDecoded;
        ReportProgress(progress);
    }
    // Sound that has never decoded is of a kind FFmpeg cannot read.
    if (code < 0 && &stream == &FSound && !stream.Decoded) {
        LoseSound();
        return 0;
    }
    return code < 0 ? code : 0;
}
