/*
 * Gives FFmpeg a write-only, seekable AVIOContext whose callbacks share a position and a length.
 * Write sends each block with the position it belongs at; Seek moves that position and sends
 * nothing.
 */
#include "ChannelOutput.h"

#include <algorithm>
#include <new>

namespace {
constexpr int BufferSize = 256 * 1024;
} // namespace

TChannelOutput::TChannelOutput(TChannel& channel) : FChannel(channel)
{
    auto* buffer = static_cast<unsigned char*>(av_malloc(BufferSize));
    if (buffer) FContext = avio_alloc_context(buffer, BufferSize, 1, this, nullptr, Write, Seek);
    if (!FContext) {
        // Reached with a null buffer too, which av_free accepts.
        av_free(buffer);
        throw std::bad_alloc();
    }
}

TChannelOutput::~TChannelOutput()
{
    // FFmpeg may have replaced the buffer, so the context's own pointer is freed, and first, since
    // freeing the context leaves it.
    if (FContext) av_freep(&FContext->buffer);
    avio_context_free(&FContext);
}

int TChannelOutput::Write(void* opaque, uint8_t* buffer, int size)
{
    auto& self = *static_cast<TChannelOutput*>(opaque);
    try {
        self.FChannel.Send(TWorkerMessage::Write, &self.FPosition, sizeof self.FPosition, buffer, (size_t)size);
    } catch (const TChannelBroken&) {
        // No exception may cross FFmpeg's C code; the program has gone.
        return AVERROR(EPIPE);
    }
    self.FPosition += size;
    // Rewriting earlier bytes keeps the length: after 1000 bytes, 8 written at 40 leave FPosition
    // at 48 and FLength at 1000.
    self.FLength = std::max(self.FLength, self.FPosition);
    return size;
}

int64_t TChannelOutput::Seek(void* opaque, int64_t offset, int whence)
{
    auto& self = *static_cast<TChannelOutput*>(opaque);
    if (whence & AVSEEK_SIZE) return self.FLength;
    int64_t position;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: position = offset; break;
    case SEEK_CUR: position = self.FPosition + offset; break;
    case SEEK_END: position = self.FLength + offset; break;
    default: return AVERROR(EINVAL);
    }
    if (position < 0) return AVERROR(EINVAL);
    self.FPosition = position;
    return position;
}
