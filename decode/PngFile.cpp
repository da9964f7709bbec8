#include "PngFile.h"

#include "DecodeError.h"
#include "FFmpegPointers.h"

namespace {
// The encoded picture, one PNG file's bytes.
TPacketPtr EncodePng(const TRgbImage& image)
{
    const AVCodec* png = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (!png) throw TDecodeError("FFmpeg hat keinen PNG-Encoder");
    TCodecPtr encoder(avcodec_alloc_context3(png));
    if (!encoder) throw std::bad_alloc();
    encoder->width = image.Width;
    encoder->height = image.Height;
    encoder->pix_fmt = AV_PIX_FMT_RGB24;
    encoder->time_base = {1, 1};
    // zlib's fastest level: a few percent larger files in a fraction of the
    // time, which a list of pictures filled in the background needs more.
    encoder->compression_level = 1;
    TFFmpegLog log;
    TFramePtr frame = NewFrame();
    frame->format = AV_PIX_FMT_RGB24;
    frame->width = image.Width;
    frame->height = image.Height;
    frame->data[0] = const_cast<uint8_t*>(image.Pixels.data());
    frame->linesize[0] = image.Width * 3;
    TPacketPtr packet = NewPacket();
    int code = avcodec_open2(encoder.get(), png, nullptr);
    if (code >= 0) code = avcodec_send_frame(encoder.get(), frame.get());
    if (code >= 0) code = avcodec_receive_packet(encoder.get(), packet.get());
    if (code < 0) throw TDecodeError("PNG nicht kodierbar: " + log.Reason(code));
    return packet;
}
} // namespace

std::vector<uint8_t> PngBytes(const TRgbImage& image)
{
    const TPacketPtr packet = EncodePng(image);
    return std::vector<uint8_t>(packet->data, packet->data + packet->size);
}
