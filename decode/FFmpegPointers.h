/*
 * Gives FFmpeg's C objects single owners: each deleter calls the matching free function, and the
 * unique_ptr aliases bind the two, so an object is freed when its pointer is reset or leaves
 * scope.
 */
#pragma once
// FFmpeg's objects, freed with their owners.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>

// The free function wants the pointer's address to null it; here that is just the deleter's own
// copy.
struct TFreeCodec {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct TFreeFrame {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct TFreePacket {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct TFreeScaler {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct TFreeResampler {
    void operator()(SwrContext* s) const { swr_free(&s); }
};

using TCodecPtr = std::unique_ptr<AVCodecContext, TFreeCodec>;
using TFramePtr = std::unique_ptr<AVFrame, TFreeFrame>;
using TPacketPtr = std::unique_ptr<AVPacket, TFreePacket>;
using TScalerPtr = std::unique_ptr<SwsContext, TFreeScaler>;
using TResamplerPtr = std::unique_ptr<SwrContext, TFreeResampler>;

// Allocations that cannot fail quietly.
TFramePtr NewFrame();
TPacketPtr NewPacket();
