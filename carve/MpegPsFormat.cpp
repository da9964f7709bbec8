#include "MpegPsFormat.h"

#include "BigEndian.h"
#include "FactText.h"
#include "ForwardReader.h"
#include "HeaderFields.h"
#include "PictureLimits.h"

#include <algorithm>
#include <bitset>
#include <cstring>

namespace {
constexpr uint8_t EndCode = 0xB9;
constexpr uint8_t PackCode = 0xBA;
constexpr uint8_t SystemHeaderCode = 0xBB;
constexpr uint8_t PrivateStream1 = 0xBD;
constexpr uint8_t PictureCode = 0x00;
constexpr uint8_t SequenceCode = 0xB3;
// MPEG-2's pack header with the most stuffing; MPEG-1's is 12 bytes.
constexpr size_t LargestPack = 14 + 7;
constexpr size_t PacketHead = 6; // start code and length

bool IsVideoStream(uint8_t id) { return (id & 0xF0) == 0xE0; }
bool IsAudioStream(uint8_t id) { return (id & 0xE0) == 0xC0; }

struct TPack {
    size_t Size = 0; // 0: its marker bits say it is no pack header
    bool Mpeg2 = false;
    uint64_t Clock = 0; // the system clock reference in 27 MHz ticks
    uint32_t MuxRate = 0; // in 50 bytes per second
};

// The pack header at p, count bytes of it readable.
TPack ReadPack(const uint8_t* p, size_t count)
{
    TPack pack;
    if (count >= 14 && (p[4] & 0xC4) == 0x44 && (p[6] & 4) && (p[8] & 4) && (p[9] & 1) && (p[12] & 3) == 3) {
        const uint64_t base = (uint64_t)(p[4] >> 3 & 7) << 30 | (uint64_t)(p[4] & 3) << 28 | (uint64_t)p[5] << 20 |
                              (uint64_t)(p[6] >> 3) << 15 | (uint64_t)(p[6] & 3) << 13 | (uint64_t)p[7] << 5 |
                              p[8] >> 3;
        pack.Mpeg2 = true;
        pack.Clock = base * 300 + ((p[8] & 3) << 7 | p[9] >> 1);
        pack.MuxRate = (uint32_t)p[10] << 14 | (uint32_t)p[11] << 6 | p[12] >> 2;
        pack.Size = 14 + (p[13] & 7);
        if (pack.Size > count) pack.Size = 0;
    } else if (count >= 12 && (p[4] & 0xF1) == 0x21 && (p[6] & 1) && (p[8] & 1) && (p[9] & 0x80) && (p[11] & 1)) {
        const uint64_t base = (uint64_t)(p[4] >> 1 & 7) << 30 | (uint64_t)p[5] << 22 | (uint64_t)(p[6] >> 1) << 15 |
                              (uint64_t)p[7] << 7 | p[8] >> 1;
        pack.Clock = base * 300;
        pack.MuxRate = (uint32_t)(p[9] & 0x7F) << 15 | (uint32_t)p[10] << 7 | p[11] >> 1;
        pack.Size = 12;
    }
    return pack;
}

// Where the payload of the PES packet at p (its size bytes whole) begins,
// from its start code; 0 when its header does not fit it.
size_t PayloadStart(const uint8_t* p, size_t size)
{
    if (size > 8 && (p[6] & 0xC0) == 0x80) { // MPEG-2
        const size_t start = 9 + (size_t)p[8];
        return start <= size ? start : 0;
    }
    size_t at = PacketHead; // MPEG-1: stuffing, buffer size, time stamps
    while (at < size && at < PacketHead + 16 && p[at] == 0xFF) ++at;
    if (at < size && (p[at] & 0xC0) == 0x40) at += 2;
    if (at >= size) return 0;
    if ((p[at] & 0xF0) == 0x20) at += 5;
    else if ((p[at] & 0xF0) == 0x30) at += 10;
    else if (p[at] == 0x0F) at += 1;
    else return 0;
    return at <= size ? at : 0;
}

// The first video stream's elementary stream as its packets bring it: its
// pictures counted and its first sequence header read, across packet
// borders.
class TVideoScan {
public:
    uint32_t Pictures = 0;
    int64_t Sequence = -1; // offset of the first sequence header's start code
    uint32_t Width = 0, Height = 0;
    uint8_t AspectAndRate = 0;

    // The payload bytes p[0, n), which lie at offset at.
    void Feed(const uint8_t* p, size_t n, int64_t at)
    {
        // A start code of the bytes before may end in the first three.
        size_t i = 0;
        for (; i < n && i < 3; ++i) {
            if ((FState & 0xFFFFFF) == 1) Code(p, n, i, at);
            FState = FState << 8 | p[i];
        }
        // The rest: each 01 with two zeros before it and its code byte here.
        for (size_t k = 2; k + 1 < n; ++k) {
            const auto* one = (const uint8_t*)std::memchr(p + k, 1, n - 1 - k);
            if (!one) break;
            k = (size_t)(one - p);
            if (p[k - 1] == 0 && p[k - 2] == 0) Code(p, n, k + 1, at);
        }
        if (n >= 3) FState = (uint32_t)p[n - 3] << 16 | (uint32_t)p[n - 2] << 8 | p[n - 1];
    }

private:
    uint32_t FState = ~0u; // the last bytes fed

    // The code byte p[i]; what follows it in this payload, up to n. A
    // sequence header is read where it lies in one payload whole.
    void Code(const uint8_t* p, size_t n, size_t i, int64_t at)
    {
        if (p[i] == PictureCode) ++Pictures;
        if (p[i] != SequenceCode || Sequence >= 0 || i < 3 || i + 5 > n) return;
        Sequence = at + (int64_t)i - 3;
        Width = (uint32_t)p[i + 1] << 4 | p[i + 2] >> 4;
        Height = (uint32_t)(p[i + 2] & 0xF) << 8 | p[i + 3];
        AspectAndRate = p[i + 4];
    }
};

// What the walk over packs and packets found, offsets from the video's start.
struct TWalk {
    int64_t End = 0;
    TPack FirstPack;
    int64_t SystemHeader = -1;
    int64_t VideoPacket = -1;
    uint8_t VideoStream = 0;
    std::bitset<512> Audio; // stream ids C0-DF, and private stream 1's substreams from 256
    TVideoScan Video;
};

// Walks from the pack header at offset to the stream's end.
TWalk Walk(const TByteReader& source, int64_t offset, const TPack& first)
{
    TWalk walk;
    walk.FirstPack = first;
    TForwardReader reader(source, offset, source.Size());
    uint64_t clock = first.Clock;
    int64_t at = offset + (int64_t)first.Size;
    for (;;) {
        const uint8_t* p = reader.Bytes(at, 4);
        if (!p || p[0] != 0 || p[1] != 0 || p[2] != 1 || p[3] < EndCode) break;
        const uint8_t code = p[3];
        if (code == EndCode) {
            at += 4;
            break;
        }
        if (code == PackCode) {
            const size_t readable = (size_t)std::min<int64_t>(LargestPack, reader.End() - at);
            const TPack pack = ReadPack(reader.Bytes(at, readable), readable);
            // A pack of the other kind, or one whose clock does not rise (it must,
            // as its bytes arrive later), begins another stream.
            if (pack.Size == 0 || pack.Mpeg2 != first.Mpeg2 || pack.Clock <= clock) break;
            clock = pack.Clock;
            at += (int64_t)pack.Size;
            continue;
        }
        p = reader.Bytes(at, PacketHead);
        if (!p) break;
        const size_t size = PacketHead + B16(p + 4);
        p = reader.Bytes(at, size);
        if (!p) break;
        if (code == SystemHeaderCode && walk.SystemHeader < 0) walk.SystemHeader = at - offset;
        if (IsAudioStream(code)) walk.Audio.set(code);
        if (code == PrivateStream1) {
            const size_t start = PayloadStart(p, size);
            if (start > 0 && start < size) walk.Audio.set(256 + p[start]);
        }
        if (IsVideoStream(code) && (walk.VideoPacket < 0 || code == walk.VideoStream)) {
            const size_t start = PayloadStart(p, size);
            if (walk.VideoPacket < 0 && start > 0) {
                walk.VideoPacket = at - offset;
                walk.VideoStream = code;
            }
            if (start > 0) walk.Video.Feed(p + start, size - start, at - offset + (int64_t)start);
        }
        at += (int64_t)size;
    }
    walk.End = at - offset;
    return walk;
}

void SetFrameRate(TVideoHeader& h, uint8_t code)
{
    static const uint32_t rates[][2] = {{24000, 1001}, {24, 1}, {25, 1}, {30000, 1001},
                                        {30, 1},       {50, 1}, {60000, 1001}, {60, 1}};
    if (code < 1 || code > 8) return;
    h.FpsNum = rates[code - 1][0];
    h.FpsDen = rates[code - 1][1];
}

TVerdict Judge(const TWalk& walk, const TVideoHeader& h)
{
    if (walk.End == (int64_t)walk.FirstPack.Size) return {"kein Paket nach dem Pack-Header"};
    if (walk.VideoPacket < 0) return {"kein Videostrom"};
    if (walk.Video.Sequence < 0) return {"kein Sequenz-Header im Videostrom"};
    if (h.Frames == 0) return {"kein Bild im Videostrom"};
    return PictureVerdict(h.Width, h.Height, walk.Video.Sequence + 4, walk.Video.Sequence + 5);
}

std::string AspectText(uint8_t code)
{
    static const char* const aspects[] = {"quadratische Pixel", "4:3", "16:9", "2,21:1"};
    return code >= 1 && code <= 4 ? aspects[code - 1] : "Seitenverhältnis " + std::to_string(code);
}

// The fields of the first pack header, the system header, the first video
// packet and the sequence header, as far as they lie in the file.
void AddFields(TVideoHeader& h, const TByteReader& source, int64_t offset, const TWalk& walk)
{
    const auto read = [&](int64_t at, uint8_t* bytes, size_t count) {
        const int64_t available = std::clamp<int64_t>(source.Size() - (offset + at), 0, (int64_t)count);
        std::memset(bytes, 0, count);
        source.Read(offset + at, bytes, (size_t)available);
        return available == (int64_t)count;
    };
    uint8_t b[LargestPack];
    read(0, b, sizeof b);
    const TPack& pack = walk.FirstPack;
    const bool mpeg2 = pack.Mpeg2 || (b[4] & 0xC0) == 0x40;
    h.Fields.push_back({"Signatur", offset, 4, h.Signature, mpeg2 ? "Pack-Header, MPEG-2" : "Pack-Header, MPEG-1"});
    h.Fields.push_back(NumberField("SCR", offset + 4, mpeg2 ? 6 : 5, (int64_t)(pack.Clock / 300),
                                   pack.Size ? "Systemuhr: " + Decimal(pack.Clock / 27e6, 3) + " s" : "Markierungsbits falsch"));
    h.Fields.push_back(NumberField("Mux-Rate", offset + (mpeg2 ? 10 : 9), 3, pack.MuxRate,
                                   ByteCountText(50 * (int64_t)pack.MuxRate) + " pro Sekunde"));
    if (mpeg2) h.Fields.push_back(NumberField("Stuffing", offset + 13, 1, b[13] & 7, "Bytes"));
    if (walk.SystemHeader >= 0 && read(walk.SystemHeader, b, 12)) {
        const int64_t at = offset + walk.SystemHeader;
        h.Fields.push_back(NumberField("System-Header: Länge", at + 4, 2, B16(b + 4), "Bytes"));
        h.Fields.push_back(NumberField("System-Header: Tonströme", at + 9, 1, b[9] >> 2, "höchstens"));
        h.Fields.push_back(NumberField("System-Header: Videoströme", at + 10, 1, b[10] & 0x1F, "höchstens"));
    }
    if (walk.VideoPacket >= 0 && read(walk.VideoPacket, b, PacketHead)) {
        const int64_t at = offset + walk.VideoPacket;
        h.Fields.push_back(HexField("Videopaket: Strom", at + 3, 1, b[3], "Video " + std::to_string(b[3] & 0xF)));
        h.Fields.push_back(NumberField("Videopaket: Länge", at + 4, 2, B16(b + 4), "Bytes"));
    }
    if (walk.Video.Sequence >= 0 && read(walk.Video.Sequence, b, 11)) {
        const int64_t at = offset + walk.Video.Sequence;
        h.Fields.push_back({"Sequenz-Header", at, 4, HexBytesText(b, 4), "MPEG-Video"});
        h.Fields.push_back(NumberField("Breite", at + 4, 2, h.Width, PictureText(h.Width, h.Height)));
        h.Fields.push_back(NumberField("Höhe", at + 5, 2, h.Height));
        h.Fields.push_back(HexField("Seitenverhältnis und Bildrate", at + 7, 1, b[7],
                                    AspectText(b[7] >> 4) + ", " +
                                        (h.FpsDen ? FrameRateText(h.FpsNum, h.FpsDen) : "Bildrate unbekannt")));
        const uint32_t bitRate = (uint32_t)b[8] << 10 | (uint32_t)b[9] << 2 | b[10] >> 6;
        h.Fields.push_back(NumberField("Bitrate", at + 8, 3, bitRate,
                                       bitRate == 0x3FFFF ? "variabel" : GroupedNumber(400 * (int64_t)bitRate) + " Bit/s"));
    }
}
} // namespace

const std::vector<std::string>& TMpegPsFormat::Signatures() const
{
    static const std::vector<std::string> signatures = {std::string("\0\0\1\xBA", 4)};
    return signatures;
}

bool TMpegPsFormat::MayBegin(const uint8_t* start, size_t count) const
{
    return ReadPack(start, count).Size != 0;
}

TVideoHeader TMpegPsFormat::Check(const TByteReader& source, int64_t offset, THeaderDetail detail) const
{
    uint8_t bytes[LargestPack] = {};
    int64_t available = 0;
    TVideoHeader h = OpenHeader(Name(), source, offset, bytes, LargestPack, available);
    h.Signature = HexBytesText(bytes, std::min<size_t>(4, available));
    const TPack pack = ReadPack(bytes, available);
    TWalk walk;
    TVerdict verdict;
    if (available < 12) verdict = {"Header reicht über das Dateiende"};
    else if (pack.Size == 0) verdict = {"Pack-Header ungültig", 4};
    else {
        walk = Walk(source, offset, pack);
        h.DeclaredSize = walk.End;
        h.Frames = walk.Video.Pictures;
        h.Width = walk.Video.Width;
        h.Height = walk.Video.Height;
        SetFrameRate(h, walk.Video.AspectAndRate & 0xF);
        h.AudioTracks = (uint32_t)walk.Audio.count();
        verdict = Judge(walk, h);
    }
    h.Problem = verdict.Problem;
    h.Valid = h.Problem.empty();
    // Its first three bytes are common in machine code and compressed data:
    // a pack header that is none, or one with no packet after it, is chance.
    h.Chance = !h.Valid && walk.End <= (int64_t)pack.Size;
    if (!h.Valid && !h.Chance) h.RefusedSpan = walk.End;
    if (detail == THeaderDetail::Verdict) return h;
    if (available >= 12) {
        walk.FirstPack = pack;
        AddFields(h, source, offset, walk);
    }
    if (verdict.Field >= 0) MarkInvalid(h, offset + verdict.Field);
    return h;
}
