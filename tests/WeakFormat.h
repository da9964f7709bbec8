#pragma once
// A format with a weak signature two bytes into its videos, for the suites
// of the search: "fmt" at 6 makes a candidate, a size at 0 that fits makes a
// video. And a container of its videos among noise of its signature.
#include "ByteReader.h"
#include "CarveFiles.h"
#include "VideoFormat.h"

#include <algorithm>
#include <cstring>

class TWeakFormat : public TVideoFormat {
public:
    static const TWeakFormat& Instance()
    {
        static const TWeakFormat format;
        return format;
    }
    const char* Name() const override { return "weak"; }
    const std::vector<std::string>& Signatures() const override
    {
        static const std::vector<std::string> signatures = {"\x11\xaf"};
        return signatures;
    }
    int SignatureOffset() const override { return 4; }
    const char* Extension() const override { return ".wk"; }
    const char* Demuxer() const override { return "flic"; }
    bool MayBegin(const uint8_t* start, size_t count) const override
    {
        return count >= 9 && std::memcmp(start + 6, "fmt", 3) == 0;
    }
    TVideoHeader Check(const TByteReader& source, int64_t offset, THeaderDetail) const override
    {
        TVideoHeader h;
        h.Format = Name();
        uint8_t head[9] = {};
        if (offset + 9 > source.Size()) {
            h.Problem = "Header reicht über das Dateiende";
            return h;
        }
        source.Read(offset, head, sizeof head);
        h.DeclaredSize = head[0] | head[1] << 8 | head[2] << 16 | (int64_t)head[3] << 24;
        h.Valid = std::memcmp(head + 6, "fmt", 3) == 0 && h.DeclaredSize >= 9 &&
                  offset + h.DeclaredSize <= source.Size();
        if (!h.Valid) h.Problem = "deklarierte Größe reicht über das Dateiende";
        return h;
    }
};

// Noise of the weak signature, a video, a plausible start whose size does
// not fit, another video with its signature inside, and noise again.
struct TWeakContainer {
    struct TFound {
        int64_t Offset, Length; // 0: skipped
    };
    Bytes Data;
    std::vector<TFound> Expected;

    TWeakContainer()
    {
        Bytes noise = WithSignatures(3000, {});
        for (size_t at = 1; at + 2 < noise.size(); at += 7) std::copy_n("\x11\xaf", 2, noise.begin() + (long)at);
        Bytes plausible = WithSignatures(40, {});
        std::copy_n("\xff\xff\xff\x0f\x11\xaf" "fmt", 9, plausible.begin() + 10);
        Data = Concat({Bytes{0x11, 0xaf}, noise, Video(700), plausible, Video(2001), noise});
        const int64_t first = 2 + 3000;
        Expected = {{first, 700}, {first + 700 + 10, 0}, {first + 700 + 40, 2001}};
    }

private:
    static Bytes Video(uint32_t size)
    {
        Bytes video = WithSignatures((int)size, {});
        for (int i = 0; i < 4; ++i) video[(size_t)i] = (uint8_t)(size >> 8 * i);
        std::copy_n("\x11\xaf" "fmt", 5, video.begin() + 4);
        std::copy_n("\x11\xaf", 2, video.begin() + size / 2); // inside: part of it
        return video;
    }
};
