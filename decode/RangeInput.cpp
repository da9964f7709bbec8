#include "RangeInput.h"

#include "ByteReader.h"

#include <algorithm>
#include <exception>
#include <new>

namespace {
// Small: the demuxers read a frame at a time, and a few reads beyond one
// frame cost less than a larger buffer's memory in every thread that decodes.
constexpr int BufferSize = 32 * 1024;
} // namespace

TRangeInput::TRangeInput(const TVideoBytes& video) : FVideo(video)
{
    auto* buffer = static_cast<unsigned char*>(av_malloc(BufferSize));
    if (buffer) FContext = avio_alloc_context(buffer, BufferSize, 0, this, Read, nullptr, Seek);
    if (!FContext) {
        av_free(buffer);
        throw std::bad_alloc();
    }
}

TRangeInput::~TRangeInput()
{
    if (FContext) av_freep(&FContext->buffer);
    avio_context_free(&FContext);
}

int TRangeInput::Read(void* opaque, uint8_t* buffer, int size)
{
    auto& self = *static_cast<TRangeInput*>(opaque);
    const int64_t count = std::min<int64_t>(size, self.FVideo.Length - self.FPosition);
    if (count <= 0) return AVERROR_EOF;
    try {
        self.FVideo.Reader.Read(self.FVideo.Offset + self.FPosition, buffer, (size_t)count);
    } catch (const std::exception& e) {
        // No exception may cross FFmpeg's C code.
        self.FReadFailure = e.what();
        return AVERROR(EIO);
    }
    self.FPosition += count;
    return (int)count;
}

int64_t TRangeInput::Seek(void* opaque, int64_t offset, int whence)
{
    auto& self = *static_cast<TRangeInput*>(opaque);
    const int64_t length = self.FVideo.Length;
    if (whence & AVSEEK_SIZE) return length;
    int64_t position;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: position = offset; break;
    case SEEK_CUR: position = self.FPosition + offset; break;
    case SEEK_END: position = length + offset; break;
    default: return AVERROR(EINVAL);
    }
    if (position < 0 || position > length) return AVERROR(EINVAL);
    self.FPosition = position;
    return position;
}
