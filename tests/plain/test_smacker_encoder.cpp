// The Smacker encoder of the tests, held against FFmpeg's decoder: every
// frame's palette indices and palette, the frame count and the audio samples
// come back exactly as encoded.
#include "SmackerEncoder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/samplefmt.h>
}

#include <random>
#include <stdexcept>
#include <string>

namespace {
// What FFmpeg decodes from a video file.
struct TDecoded {
    int Width = 0;
    int Height = 0;
    // Entry f belongs with Palettes[f], since Collect appends to both together.
    std::vector<std::vector<uint8_t>> Indices;
    std::vector<std::array<uint8_t, 768>> Palettes; // RGB
    std::vector<uint8_t> Pcm;                       // interleaved, as in the file
};

// An opened decoder for one stream of an opened file.
AVCodecContext* OpenDecoder(const AVStream* stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    // A null codec is accepted here and caught by the first test of the condition below.
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!codec || avcodec_parameters_to_context(context, stream->codecpar) < 0 ||
        avcodec_open2(context, codec, nullptr) < 0)
        throw std::runtime_error("FFmpeg opens no decoder");
    return context;
}

// Appends one decoded frame to out, so calls must come in decoding order: a picture adds an entry
// to Indices and to Palettes, sound extends one buffer shared by the whole file.
void Collect(const AVFrame* frame, bool video, TDecoded& out)
{
    if (video) {
        // linesize[0] can exceed the width, so rows are copied one by one: at width 37, row 2
        // lands at offset 74 whatever padding FFmpeg keeps between its rows.
        std::vector<uint8_t> indices((size_t)frame->width * frame->height);
        for (int y = 0; y < frame->height; ++y)
            std::copy_n(frame->data[0] + (ptrdiff_t)y * frame->linesize[0], frame->width,
                        indices.begin() + (ptrdiff_t)y * frame->width);
        std::array<uint8_t, 768> palette;
        // For paletted pictures FFmpeg keeps 256 native-endian ARGB words in data[1]. Shifts of
        // 16, 8 and 0 pick red, green and blue and drop alpha: 0xFF102030 becomes 0x10, 0x20,
        // 0x30.
        const uint32_t* argb = reinterpret_cast<const uint32_t*>(frame->data[1]);
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c) palette[3 * i + c] = (uint8_t)(argb[i] >> (16 - 8 * c));
        out.Width = frame->width;
        out.Height = frame->height;
        out.Indices.push_back(std::move(indices));
        out.Palettes.push_back(palette);
    } else {
        // 100 samples of 16-bit stereo make 2 * 2 * 100 = 400 bytes. Taking them from data[0]
        // alone holds only for interleaved formats; planar ones keep a plane per channel.
        const int bytes = av_get_bytes_per_sample((AVSampleFormat)frame->format) * frame->ch_layout.nb_channels *
                          frame->nb_samples;
        out.Pcm.insert(out.Pcm.end(), frame->data[0], frame->data[0] + bytes);
    }
}

// A packet may yield no frame or several, so this reads until the decoder wants more input or
// reports its end; both are nonzero results.
void Drain(AVCodecContext* decoder, AVFrame* frame, bool video, TDecoded& out)
{
    while (avcodec_receive_frame(decoder, frame) == 0) Collect(frame, video, out);
}

TDecoded DecodeWithFfmpeg(const std::string& path)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        throw std::runtime_error("FFmpeg opens no video");
    // Filled in stream order, so that a packet's stream_index also finds its decoder.
    std::vector<AVCodecContext*> decoders;
    for (unsigned s = 0; s < format->nb_streams; ++s) decoders.push_back(OpenDecoder(format->streams[s]));
    TDecoded out;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int error = 0;
    // A refused packet ends the loop, but the throw waits until the contexts, frame, packet and
    // file are released.
    while (!error && av_read_frame(format, packet) >= 0) {
        AVCodecContext* decoder = decoders[packet->stream_index];
        const bool video = decoder->codec_type == AVMEDIA_TYPE_VIDEO;
        error = avcodec_send_packet(decoder, packet);
        av_packet_unref(packet);
        Drain(decoder, frame, video, out);
    }
    for (AVCodecContext* decoder : decoders) {
        // A null packet tells the decoder that input is over, which brings out frames it still
        // holds back.
        avcodec_send_packet(decoder, nullptr);
        Drain(decoder, frame, decoder->codec_type == AVMEDIA_TYPE_VIDEO, out);
        avcodec_free_context(&decoder);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&format);
    if (error) throw std::runtime_error("FFmpeg refuses a frame");
    return out;
}

struct TCase {
    const char* Name;
    char Version;
    int Width, Height, Frames;
    int AudioChannels, AudioBits; // no audio when 0; 16-bit stereo is the test movie's own
    uint32_t Packed = 0; // bytes a frame of packed sound, one repeated sample, instead of PCM
};

// Sizes that are whole blocks and that are not, all block kinds of both
// versions, palette changes, and each kind of audio, raw and packed.
const TCase Cases[] = {
    {"SMK2 without audio", '2', 64, 48, 7, 0, 0},
    {"SMK4 with 16-bit stereo", '4', 64, 48, 7, 2, 16},
    {"SMK2 of broken blocks, 8-bit mono", '2', 37, 22, 5, 1, 8},
    {"SMK4 of broken blocks, 8-bit stereo", '4', 30, 19, 5, 2, 8},
    {"SMK4 with 16-bit mono", '4', 44, 12, 4, 1, 16},
    {"SMK2 with packed 8-bit mono", '2', 32, 32, 3, 1, 8, 5000},
    {"SMK4 with packed 16-bit stereo", '4', 32, 32, 3, 2, 16, 4096},
};
} // namespace

TEST(SmackerEncoderTest, FfmpegDecodesEveryFrameAndSampleAsEncoded)
{
    TempDir dir;
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        TSmackerMovie movie = SmackerTestMovie(c.Width, c.Height, c.Frames, 7, c.AudioChannels == 2 && c.AudioBits == 16);
        movie.Version = c.Version;
        movie.AudioUnpacked = c.Packed;
        // Only 16-bit stereo asks the test movie for sound of its own; other cases with sound get
        // theirs here.
        if (c.AudioChannels && !movie.AudioRate) {
            movie.AudioRate = 11025;
            movie.AudioChannels = c.AudioChannels;
            movie.AudioBits = c.AudioBits;
            std::mt19937 random(c.Width);
            movie.AudioPcm.resize(c.Packed ? 0 : (size_t)c.Frames * 1100 * c.AudioChannels * c.AudioBits / 8);
            for (uint8_t& b : movie.AudioPcm) b = (uint8_t)random();
        }
        // Packed sound repeats its first sample, silence: 0x80 in 8 bits, 0 in 16.
        const std::vector<uint8_t> pcm =
            c.Packed ? std::vector<uint8_t>((size_t)c.Frames * c.Packed, c.AudioBits == 8 ? 0x80 : 0) : movie.AudioPcm;
        const TDecoded decoded = DecodeWithFfmpeg(dir.Write("movie.smk", EncodeSmacker(movie)));

        EXPECT_EQ(decoded.Width, c.Width);
        EXPECT_EQ(decoded.Height, c.Height);
        // Fatal, since the loop below indexes the decoded frames by the movie's count.
        ASSERT_EQ(decoded.Indices.size(), movie.Frames.size());
        for (size_t f = 0; f < movie.Frames.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            EXPECT_EQ(decoded.Indices[f], movie.Frames[f].Indices);
            std::array<uint8_t, 768> stored;
            // Only the upper six bits of a channel survive; widening repeats their top two at the
            // bottom: 135 >> 2 = 33, then 33 << 2 | 33 >> 4 = 134, while 255 comes back as 255.
            for (size_t i = 0; i < stored.size(); ++i) stored[i] = movie.Frames[f].Palette[i] >> 2;
            for (uint8_t& channel : stored) channel = (uint8_t)(channel << 2 | channel >> 4);
            EXPECT_EQ(decoded.Palettes[f], stored);
        }
        // Compares the sound of all frames in one piece; packed 8-bit mono expects 3 * 5000 =
        // 15000 bytes of 0x80.
        EXPECT_EQ(decoded.Pcm, pcm);
    }
}
