#include "Conversion.h"

#include "MediaDecoder.h"
#include "PictureScaler.h"

extern "C" {
#include <libavutil/audio_fifo.h>
}

#include <cstring>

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

// The re-encoding into a new file: picture and sound frames in, packets out
// to the muxer in time order.
class TConverter {
public:
    TConverter(const TMediaDecoder& decoder, const TTargetFormat& format, AVIOContext* output)
        : FPicture(NewFrame()), FConverted(NewFrame()), FSamples(NewFrame()), FPacket(NewPacket())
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

    bool Sound(const AVFrame& frame)
    {
        if (!FSoundCodec) return true;
        Resample((const uint8_t**)frame.extended_data, frame.nb_samples);
        EncodeSound(false);
        return true;
    }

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
        FLog.Clear();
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
        // The output is the caller's, which reports its own write failures.
        throw TDecodeError("nicht umwandelbar (" + FLog.Reason(code) + ")");
    }

    TFFmpegLog FLog;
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
    TConverter converter(decoder, *target, output);
    const TDecodeCheck check =
        decoder.Run([&](const AVFrame& f) { return converter.Picture(f); },
                    [&](const AVFrame& f) { return converter.Sound(f); }, progress);
    if (check.Verdict == TDecodeVerdict::Playable) converter.Finish();
    return check;
}
