#include "BinkHeader.h"

#include "ByteReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
constexpr int64_t HeaderSize = 44;
constexpr uint32_t MaxFrames = 1000000;
constexpr uint32_t MaxWidth = 7680;
constexpr uint32_t MaxHeight = 4800;
constexpr uint32_t MaxAudioTracks = 256;
// Bytes per audio track in the tables after the header: size, rate and
// flags, id.
constexpr int64_t AudioTableBytes = 12;
// Index entries are read in chunks that start small and double up to this
// many: memory stays small for any frame count, and a bogus candidate, whose
// index mostly breaks within its first entries, costs a small read.
constexpr int64_t FirstIndexChunk = 64;
constexpr int64_t IndexChunk = 16384;

uint32_t U32(const uint8_t* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

bool KnownRevision(const uint8_t* sig)
{
    if (std::memcmp(sig, "BIK", 3) == 0) return std::strchr("bdfghik", sig[3]) && sig[3];
    if (std::memcmp(sig, "KB2", 3) == 0) return std::strchr("adfghijk", sig[3]) && sig[3];
    return false;
}

// These revisions carry one more field after the header.
bool HasExtraField(const uint8_t* sig)
{
    return std::memcmp(sig, "BIKk", 4) == 0 || std::memcmp(sig, "KB2i", 4) == 0 || std::memcmp(sig, "KB2j", 4) == 0 ||
           std::memcmp(sig, "KB2k", 4) == 0;
}

// The frame index: frames + 1 offsets from the video's start, the low bit a
// keyframe mark, strictly rising, the last one the declared size.
std::string IndexProblem(const TByteReader& source, int64_t at, const TVideoHeader& h)
{
    const int64_t entries = (int64_t)h.Frames + 1;
    if (at + 4 * entries > source.Size()) return "Frame-Index reicht über das Dateiende";
    std::vector<uint8_t> chunk;
    int64_t previous = -1;
    for (int64_t done = 0, step = FirstIndexChunk; done < entries; step = std::min(2 * step, IndexChunk)) {
        const int64_t count = std::min(entries - done, step);
        chunk.resize((size_t)(4 * count));
        source.Read(at + 4 * done, chunk.data(), (size_t)(4 * count));
        for (int64_t i = 0; i < count; ++i) {
            const int64_t offset = U32(&chunk[4 * i]) & ~1u;
            if (offset <= previous) return "Frame-Index steigt nicht";
            previous = offset;
        }
        done += count;
    }
    if (previous != (h.DeclaredSize & ~int64_t(1))) return "Frame-Index endet nicht bei der deklarierten Größe";
    return {};
}

std::string Problem(const TByteReader& source, int64_t offset, const uint8_t* bytes, int64_t available,
                    const TVideoHeader& h)
{
    // A signature in the file's last bytes has no revision to judge.
    if (available < 4) return "Header reicht über das Dateiende";
    if (!KnownRevision(bytes)) return "unbekannte Revision";
    const int64_t fixed = HeaderSize + (HasExtraField(bytes) ? 4 : 0);
    if (available < fixed) return "Header reicht über das Dateiende";
    if (h.Frames < 1 || h.Frames > MaxFrames) return "Frames nicht zwischen 1 und 1000000";
    if (h.Width < 1 || h.Width > MaxWidth || h.Height < 1 || h.Height > MaxHeight)
        return "Bildgröße nicht zwischen 1×1 und 7680×4800";
    if (h.FpsNum == 0 || h.FpsDen == 0) return "Bildrate 0";
    if (h.AudioTracks > MaxAudioTracks) return "mehr als 256 Tonspuren";
    if (h.LargestFrame > h.DeclaredSize) return "größter Frame größer als die deklarierte Größe";
    if (offset + h.DeclaredSize > source.Size()) return "deklarierte Größe reicht über das Dateiende";
    return IndexProblem(source, offset + fixed + AudioTableBytes * h.AudioTracks, h);
}
} // namespace

TVideoHeader ReadBinkHeader(const TByteReader& source, int64_t offset)
{
    uint8_t bytes[HeaderSize] = {};
    const int64_t available = std::min<int64_t>(HeaderSize + 4, source.Size() - offset);
    source.Read(offset, bytes, (size_t)std::min(available, HeaderSize));
    TVideoHeader h;
    h.Format = "bink";
    for (int i = 0; i < std::min<int64_t>(4, available); ++i) h.Signature += bytes[i] >= 0x20 && bytes[i] < 0x7f ? (char)bytes[i] : '?';
    h.DeclaredSize = (int64_t)U32(bytes + 4) + 8;
    h.Frames = U32(bytes + 8);
    h.LargestFrame = U32(bytes + 12);
    h.Width = U32(bytes + 20);
    h.Height = U32(bytes + 24);
    h.FpsNum = U32(bytes + 28);
    h.FpsDen = U32(bytes + 32);
    h.Flags = U32(bytes + 36);
    h.AudioTracks = U32(bytes + 40);
    h.Problem = Problem(source, offset, bytes, available, h);
    h.Valid = h.Problem.empty();
    return h;
}
