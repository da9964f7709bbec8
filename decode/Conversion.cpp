#include "Conversion.h"

#include "MediaDecoder.h"
#include "PictureScaler.h"

extern "C" {
#include <libavutil/audio_fifo.h>
}

#include <cstdio>
#include <cstring>
#include <vector>

namespace {
// What a format is made of. Another container with its codecs is one more
// line: "webm" with libvpx-vp9, yuv420p and libopus; "png" frames with the
// image2 muxer, png, rgb24 and no sound.
struct TTargetFormat {
    const char* Name;
    const char* Muxer;
    const char* PictureEncoder;
    const char* EncoderOptions; // FFmpeg's options of the encoder, "key=value,..."
    AVPixelFormat Pixels;
    const char* SoundEncoder;
    TPictureBudget Budget; // for the decoder, the encoder and the frame between them
};
// x264 at CRF 23, its default quality, with the veryfast preset and without
// look-ahead and B-frames, on one thread: it then holds only the frame it
// encodes and the one it refers to, about 27 bytes a pixel, where its
// defaults hold some fifty frames (113 MiB at 640 × 480). bench_decode.sh
// gives ffmpeg the same options. The budget lets every picture up to
// 1920 × 1200 be converted: x264 alone needs 56 MiB at 1920 × 1080, so
// pictures above 640 × 480 (Bink) or 1280 × 720 (Smacker) take more than
// decoding's 64 MiB in all.
const TTargetFormat TargetFormats[] = {
    {"mp4", "mp4", "libx264", "preset=veryfast,crf=23,x264-params=rc-lookahead=0:bframes=0:threads=1",
     AV_PIX_FMT_YUV420P, "aac", {"Umwandeln", 96 << 20, 30, false}},
};

const TTargetFormat* FindFormat(const std::string& name)
{
    for (const TTargetFormat& format : TargetFormats)
        if (name == format.Name) return &format;
    return nullptr;
}

// Chroma halved both ways needs even sizes: an odd one grows by a pixel.
int Even(int size) { return size + (size & 1); }

const AVCodec* Encoder(const char* name)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec) throw TDecodeError(std::string("FFmpeg hat keinen Encoder ") + name);
    return codec;
}

// The rate the encoder takes nearest to rate, rate itself where it can.
int SupportedRate(const AVCodec* codec, int rate)
{
    if (!codec->supported_samplerates) return rate;
    int best = codec->supported_samplerates[0];
    for (const int* r = codec->supported_samplerates; *r; ++r)
        if (std::abs(*r - rate) < std::abs(best - rate)) best = *r;
    return best;
}

// The longest a frame may last: MP4 counts a frame's duration in 32 bits of
// ticks of 1/10000 s or finer, so that one of 200000 s no longer fits.
constexpr double MaxFrameSeconds = 3600;
// Sound may run on past the last picture (games load it ahead), but not
// beyond this, and never longer than this in all, whatever the pictures
// last: it bounds the work, the memory and the MP4's size from the header.
constexpr double SoundAfterPictures = 10;
constexpr double MaxSoundSeconds = 6 * 3600;
// No sound is recorded faster; the resampler's filter grows with the ratio
// it reduces a rate by (30 MiB and seconds of work a second of sound at
// 16 MHz, the most a Smacker header gives).
constexpr int MaxSoundRate = 192000;
// Sound goes through the resampler and the queue in steps of at most this
// many samples before and after resampling, however many a decoded frame
// holds (up to 16 M): memory stays small, and a stop is heard between steps.
constexpr int SoundStep = 1 << 16;

// "12,5 s": seconds as the verdicts give them.
std::string SecondsText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    *std::strchr(text, '.') = ',';
    return text;
}

// Why the decoder's video is not converted, by its frames' duration and its
// sound's rate, or empty.
std::string RateRefusal(const TMediaDecoder& decoder)
{
    const AVRational frame = decoder.FrameDuration();
    if (frame.num <= 0 || frame.den <= 0) return "keine gültige Bildrate";
    if (av_q2d(frame) > MaxFrameSeconds)
        return "Bildrate zu klein (ein Frame je " + SecondsText(av_q2d(frame)) + ")";
    if (decoder.Sound() && decoder.Sound()->sample_rate > MaxSoundRate)
        return "Tonrate zu hoch (" + std::to_string(decoder.Sound()->sample_rate) + " Hz)";
    return {};
}

// An encoder or the muxer does not take the video: no verdict on the video,
// and no failure of the file.
class TNotConvertible : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The re-encoding into a new file: picture and sound frames in, packets out
// to the muxer in time order.
class TConverter {
public:
    // keepGoing is told of progress during long work on one frame.
    TConverter(const TMediaDecoder& decoder, const TTargetFormat& format, AVIOContext* output,
               std::function<void()> keepGoing)
        : FKeepGoing(std::move(keepGoing)), FPicture(NewFrame()), FConverted(NewFrame()), FSamples(NewFrame()),
          FPacket(NewPacket())
    {
        if (avformat_alloc_output_context2(&FOut, nullptr, format.Muxer, nullptr) < 0) throw std::bad_alloc();
        OpenPicture(decoder, format);
        if (decoder.Sound() && format.SoundEncoder) OpenSound(*decoder.Sound(), format);
        FOut->pb = output;
        FOut->flags |= AVFMT_FLAG_CUSTOM_IO;
        Check(avformat_write_header(FOut, nullptr));
    }

    ~TConverter()
    {
        FPictureCodec.reset();
        FSoundCodec.reset();
        av_audio_fifo_free(FFifo);
        avformat_free_context(FOut);
    }

    bool Picture(const AVFrame& frame)
    {
        if (!FScaler)
            FScaler = NewScaler(frame, FPicture->width, FPicture->height, (AVPixelFormat)FPicture->format);
        Check(av_frame_make_writable(FPicture.get()));
        sws_scale(FScaler.get(), frame.data, frame.linesize, 0, frame.height, FPicture->data, FPicture->linesize);
        FPicture->pts = FPictures++;
        Encode(FPictureCodec.get(), FPictureStream, FPicture.get());
        return true;
    }

    // Ends the conversion (returns false) where the sound runs too long.
    bool Sound(const AVFrame& frame)
    {
        if (!FSoundCodec) return true;
        FSoundRead += frame.nb_samples;
        if (FSoundRead > FSoundAllowed * frame.sample_rate) {
            const std::string pictures = FPictureSeconds > 0 ? " zu " + SecondsText(FPictureSeconds) + " Bild" : "";
            FRefusal = "Ton zu lang (mehr als " + SecondsText(FSoundAllowed) + pictures + ")";
            return false;
        }
        const AVSampleFormat format = (AVSampleFormat)frame.format;
        const int channels = frame.ch_layout.nb_channels;
        const bool planar = av_sample_fmt_is_planar(format);
        const int sampleBytes = av_get_bytes_per_sample(format) * (planar ? 1 : channels);
        const int64_t rateStep = (int64_t)SoundStep * frame.sample_rate / FSoundCodec->sample_rate;
        const int step = (int)std::clamp<int64_t>(rateStep, 1, SoundStep);
        std::vector<const uint8_t*> planes(planar ? channels : 1);
        for (int done = 0; done < frame.nb_samples; done += step) {
            for (size_t p = 0; p < planes.size(); ++p) planes[p] = frame.extended_data[p] + (ptrdiff_t)done * sampleBytes;
            Resample(planes.data(), std::min(step, frame.nb_samples - done));
            EncodeSound(false);
            FKeepGoing();
        }
        return true;
    }

    // Why the conversion was ended: "Ton zu lang (…)"; empty when it was not.
    const std::string& Refusal() const { return FRefusal; }

    // What the resampler and the encoders still hold, and the file's end.
    void Finish()
    {
        if (FSoundCodec) {
            Resample(nullptr, 0);
            EncodeSound(true);
            Encode(FSoundCodec.get(), FSoundStream, nullptr);
        }
        Encode(FPictureCodec.get(), FPictureStream, nullptr);
        Check(av_write_trailer(FOut));
        avio_flush(FOut->pb);
        Check(FOut->pb->error);
    }

private:
    void OpenPicture(const TMediaDecoder& decoder, const TTargetFormat& format)
    {
        const AVCodec* codec = Encoder(format.PictureEncoder);
        FPictureCodec.reset(avcodec_alloc_context3(codec));
        if (!FPictureCodec) throw std::bad_alloc();
        AVCodecContext& c = *FPictureCodec;
        c.width = Even(decoder.Picture()->width);
        c.height = Even(decoder.Picture()->height);
        c.pix_fmt = format.Pixels;
        c.color_range = decoder.Picture()->color_range;
        c.time_base = decoder.FrameDuration();
        c.framerate = av_inv_q(c.time_base);
        FPictureSeconds = (double)decoder.Frames() * av_q2d(c.time_base);
        FSoundAllowed = decoder.Frames() > 0 ? std::min(FPictureSeconds + SoundAfterPictures, MaxSoundSeconds)
                                             : MaxSoundSeconds;
        if (FOut->oformat->flags & AVFMT_GLOBALHEADER) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* options = nullptr;
        int code = av_dict_parse_string(&options, format.EncoderOptions, "=", ",", 0);
        if (code >= 0) code = avcodec_open2(&c, codec, &options);
        av_dict_free(&options);
        Check(code);
        FPictureStream = NewStream(c);
        FPicture->format = c.pix_fmt;
        FPicture->width = c.width;
        FPicture->height = c.height;
        Check(av_frame_get_buffer(FPicture.get(), 0));
    }

    void OpenSound(const AVCodecContext& source, const TTargetFormat& format)
    {
        const AVCodec* codec = Encoder(format.SoundEncoder);
        FSoundCodec.reset(avcodec_alloc_context3(codec));
        if (!FSoundCodec) throw std::bad_alloc();
        AVCodecContext& c = *FSoundCodec;
        c.sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : source.sample_fmt;
        c.sample_rate = SupportedRate(codec, source.sample_rate);
        av_channel_layout_default(&c.ch_layout, source.ch_layout.nb_channels);
        c.time_base = {1, c.sample_rate};
        if (FOut->oformat->flags & AVFMT_GLOBALHEADER) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        Check(avcodec_open2(&c, codec, nullptr));
        FSoundStream = NewStream(c);
        SwrContext* resampler = nullptr;
        AVChannelLayout input;
        av_channel_layout_default(&input, source.ch_layout.nb_channels);
        Check(swr_alloc_set_opts2(&resampler, &c.ch_layout, c.sample_fmt, c.sample_rate, &input, source.sample_fmt,
                                  source.sample_rate, 0, nullptr));
        FResampler.reset(resampler);
        Check(swr_init(resampler));
        FFifo = av_audio_fifo_alloc(c.sample_fmt, c.ch_layout.nb_channels, 1);
        if (!FFifo) throw std::bad_alloc();
    }

    AVStream* NewStream(const AVCodecContext& codec)
    {
        AVStream* stream = avformat_new_stream(FOut, nullptr);
        if (!stream) throw std::bad_alloc();
        Check(avcodec_parameters_from_context(stream->codecpar, &codec));
        stream->time_base = codec.time_base;
        return stream;
    }

    // Empties frame and gives it room for samples in the encoder's format.
    void SoundFrame(AVFrame& frame, int samples)
    {
        av_frame_unref(&frame);
        frame.nb_samples = samples;
        frame.format = FSoundCodec->sample_fmt;
        frame.sample_rate = FSoundCodec->sample_rate;
        Check(av_channel_layout_copy(&frame.ch_layout, &FSoundCodec->ch_layout));
        Check(av_frame_get_buffer(&frame, 0));
    }

    // count samples (input nullptr: what the resampler holds) in the
    // encoder's format onto the queue.
    void Resample(const uint8_t** input, int count)
    {
        const int room = swr_get_out_samples(FResampler.get(), count);
        Check(room);
        if (room == 0) return;
        SoundFrame(*FConverted, room);
        const int done = swr_convert(FResampler.get(), FConverted->extended_data, room, input, count);
        Check(done);
        if (av_audio_fifo_write(FFifo, (void**)FConverted->extended_data, done) < done) throw std::bad_alloc();
    }

    // Whole encoder frames from the queue; at the end the rest as well.
    void EncodeSound(bool end)
    {
        const int size = FSoundCodec->frame_size > 0 ? FSoundCodec->frame_size : 1024;
        while (av_audio_fifo_size(FFifo) >= size || (end && av_audio_fifo_size(FFifo) > 0)) {
            SoundFrame(*FSamples, std::min(size, av_audio_fifo_size(FFifo)));
            av_audio_fifo_read(FFifo, (void**)FSamples->extended_data, FSamples->nb_samples);
            FSamples->pts = FSoundSamples;
            FSoundSamples += FSamples->nb_samples;
            Encode(FSoundCodec.get(), FSoundStream, FSamples.get());
        }
    }

    // Hands frame (nullptr: the end) to codec and its packets to the file.
    void Encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame)
    {
        Check(avcodec_send_frame(codec, frame));
        for (;;) {
            const int code = avcodec_receive_packet(codec, FPacket.get());
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return;
            Check(code);
            // A frame lasts one tick of the picture's time base; the last one too.
            if (FPacket->duration == 0 && codec == FPictureCodec.get()) FPacket->duration = 1;
            av_packet_rescale_ts(FPacket.get(), codec->time_base, stream->time_base);
            FPacket->stream_index = stream->index;
            Check(av_interleaved_write_frame(FOut, FPacket.get()));
        }
    }

    void Check(int code) const
    {
        if (code >= 0) return;
        if (code == AVERROR(ENOMEM)) throw std::bad_alloc();
        // The output is the caller's, which reports its own write failures:
        // what fails here is the encoders' and the muxer's refusal.
        throw TNotConvertible("vom Encoder nicht angenommen");
    }

    std::function<void()> FKeepGoing;
    AVFormatContext* FOut = nullptr;
    TCodecPtr FPictureCodec, FSoundCodec;
    AVStream* FPictureStream = nullptr;
    AVStream* FSoundStream = nullptr;
    TScalerPtr FScaler;
    TResamplerPtr FResampler;
    AVAudioFifo* FFifo = nullptr;
    TFramePtr FPicture, FConverted, FSamples;
    TPacketPtr FPacket;
    int64_t FPictures = 0, FSoundSamples = 0;
    double FPictureSeconds = 0; // as the video lists its frames; 0 when it does not
    double FSoundAllowed = 0;   // seconds
    int64_t FSoundRead = 0;     // samples of the source
    std::string FRefusal;
};
} // namespace

bool IsConvertFormat(const std::string& name) { return FindFormat(name) != nullptr; }

TDecodeCheck ConvertVideo(const TVideoBytes& video, const std::string& format, AVIOContext* output,
                          const TDecodeProgress& progress)
{
    const TTargetFormat* target = FindFormat(format);
    if (!target) throw TDecodeError("unbekanntes Format: " + format);
    TMediaDecoder decoder(video, target->Budget);
    // A video without a decoder, or whose header or decoders do not open,
    // says so before anything is written.
    if (!decoder.Ready()) return decoder.Run(nullptr, nullptr, nullptr);
    TDecodeCheck check;
    check.Frames = decoder.Frames();
    std::string refusal = RateRefusal(decoder);
    if (refusal.empty()) {
        try {
            TConverter converter(decoder, *target, output, [&] { decoder.ReportProgress(progress); });
            check = decoder.Run([&](const AVFrame& f) { return converter.Picture(f); },
                                [&](const AVFrame& f) { return converter.Sound(f); }, progress);
            refusal = converter.Refusal();
            if (check.Verdict == TDecodeVerdict::Playable && refusal.empty()) converter.Finish();
        } catch (const TNotConvertible& e) {
            refusal = e.what();
        }
    }
    if (!refusal.empty()) {
        check.Verdict = TDecodeVerdict::NotConverted;
        check.Error = refusal;
    }
    return check;
}
