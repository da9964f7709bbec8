#include "EaFormat.h"

#include "BigEndian.h"
#include "FactText.h"
#include "ForwardReader.h"
#include "HeaderFields.h"
#include "LittleEndian.h"
#include "PictureLimits.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {
constexpr int64_t ChunkHead = 8;
// FFmpeg's reader takes a first chunk between these sizes only.
constexpr uint32_t SmallestChunk = 8, LargestFirstChunk = 0xFFFFF;
constexpr int ShownChunks = 6;

// What a chunk is, by its tag.
enum class TKind { Other, Header, End, Sound, Frame, VideoHeader };

struct TTag {
    const char* Tag;
    TKind Kind;
    const char* Meaning;
};

const TTag Tags[] = {
    {"SCHl", TKind::Header, "Kopf"},           {"SHEN", TKind::Header, "Kopf"},
    {"1SNh", TKind::Header, "Kopf"},           {"SEAD", TKind::Header, "Kopf"},
    {"SCEl", TKind::End, "Ende"},              {"SEEN", TKind::End, "Ende"},
    {"1SNe", TKind::End, "Ende"},              {"SEND", TKind::End, "Ende"},
    {"SCCl", TKind::Other, "Anzahl"},          {"SCDl", TKind::Sound, "Ton"},
    {"SDEN", TKind::Sound, "Ton"},             {"SNDC", TKind::Sound, "Ton"},
    {"1SNd", TKind::Sound, "Ton"},             {"kVGT", TKind::Frame, "TGV-Schlüsselbild"},
    {"fVGT", TKind::Frame, "TGV-Frame"},       {"TGQs", TKind::Frame, "TGQ-Frame"},
    {"pQGT", TKind::Frame, "TGQ-Frame"},       {"pIQT", TKind::Frame, "TQI-Frame"},
    {"MADk", TKind::Frame, "MAD-Schlüsselbild"}, {"MADm", TKind::Frame, "MAD-Frame"},
    {"MADe", TKind::Frame, "MAD-Frame"},       {"MPCh", TKind::Frame, "MPEG-Daten"},
    {"mTCD", TKind::Frame, "MDEC-Frame"},      {"MV0K", TKind::Frame, "VP6-Schlüsselbild"},
    {"MV0F", TKind::Frame, "VP6-Frame"},       {"MVIf", TKind::Frame, "CMV-Frame"},
    {"MVhd", TKind::VideoHeader, "VP6-Kopf"},  {"MVIh", TKind::VideoHeader, "CMV-Kopf"},
    {"AVhd", TKind::Other, "Alpha-Kopf"},      {"AV0K", TKind::Other, "Alpha-Schlüsselbild"},
    {"AV0F", TKind::Other, "Alpha-Frame"},     {"AVP6", TKind::Header, "VP6-Datei"},
};

const TTag* TagOf(const uint8_t* bytes)
{
    for (const TTag& t : Tags)
        if (std::memcmp(bytes, t.Tag, 4) == 0) return &t;
    return nullptr;
}

// A tag FFmpeg's reader steps over: printable, or four zero bytes, which end
// a stream.
bool IsTag(const uint8_t* bytes)
{
    if (U32(bytes) == 0) return true;
    for (int i = 0; i < 4; ++i)
        if (bytes[i] < 0x20 || bytes[i] > 0x7E) return false;
    return true;
}

TKind KindOf(const uint8_t* bytes)
{
    if (U32(bytes) == 0) return TKind::End;
    const TTag* tag = TagOf(bytes);
    return tag ? tag->Kind : TKind::Other;
}

// The facts a video chunk gives: picture size, frame rate. Offsets from the
// chunk's start.
struct TPictureFacts {
    int64_t WidthAt = -1, HeightAt = -1;
    uint32_t Width = 0, Height = 0, FpsNum = 0, FpsDen = 0;
};

// MPEG's frame rate codes 1 to 8.
constexpr uint32_t MpegRates[9][2] = {{0, 0}, {24000, 1001}, {24, 1}, {25, 1}, {30000, 1001},
                                      {30, 1}, {50, 1},      {60000, 1001}, {60, 1}};

TPictureFacts PictureFacts(const uint8_t* chunk, size_t size, bool bigEndian)
{
    TPictureFacts f;
    const auto u16 = [&](size_t at) { return at + 2 <= size ? (bigEndian ? B16(chunk + at) : U16(chunk + at)) : 0u; };
    const auto at = [&](int64_t w, int64_t h) {
        f.WidthAt = w, f.HeightAt = h;
        f.Width = u16((size_t)w), f.Height = u16((size_t)h);
    };
    const std::string tag((const char*)chunk, 4);
    if (tag == "TGQs" || tag == "pQGT" || tag == "pIQT") {
        at(8, 10);
        f.FpsNum = 15, f.FpsDen = 1; // FFmpeg's reader assumes it
    } else if (tag == "MADk" || tag == "MADm" || tag == "MADe") {
        at(16, 18);
        if (u16(14)) f.FpsNum = 1000, f.FpsDen = u16(14); // milliseconds a frame
    } else if (tag == "mTCD") {
        at(12, 14);
        f.FpsNum = 15, f.FpsDen = 1;
    } else if (tag == "MVhd" && size >= 32) {
        at(12, 14);
        f.FpsNum = U32(chunk + 24), f.FpsDen = U32(chunk + 28);
    } else if (tag == "MPCh" && size >= 16 && chunk[8] == 0 && chunk[9] == 0 && chunk[10] == 1 && chunk[11] == 0xB3) {
        // An MPEG sequence header: 12 bits of width, 12 of height, the rate code.
        f.WidthAt = f.HeightAt = 12;
        f.Width = (uint32_t)chunk[12] << 4 | chunk[13] >> 4;
        f.Height = (uint32_t)(chunk[13] & 15) << 8 | chunk[14];
        const int code = chunk[15] & 15;
        if (code >= 1 && code <= 8) f.FpsNum = MpegRates[code][0], f.FpsDen = MpegRates[code][1];
        f.HeightAt = -1; // the two share their bytes: one field shows them
    }
    if (f.FpsNum && f.FpsDen) {
        const uint32_t common = std::gcd(f.FpsNum, f.FpsDen);
        f.FpsNum /= common, f.FpsDen /= common;
    } else {
        f.FpsNum = f.FpsDen = 0;
    }
    return f;
}

// What a walk over the chunks finds; offsets from the video's start.
struct TWalk {
    int64_t SectionStart = 0;  // of the section being walked
    int64_t End = 0;           // after the last chunk that belongs to the video
    uint32_t Frames = 0;       // video chunks
    bool Sound = false;
    bool Video = false;        // a video chunk or video header seen
    TPictureFacts Picture;
    int64_t PictureChunk = -1; // where the chunk that gave the facts begins
};

// The verdict on the picture the first video chunk gives, where it gives one.
TVerdict PictureProblem(const TWalk& walk)
{
    const TPictureFacts& p = walk.Picture;
    if (p.WidthAt < 0) return {};
    const int64_t width = walk.PictureChunk + p.WidthAt;
    return PictureVerdict(p.Width, p.Height, width, p.HeightAt < 0 ? width : walk.PictureChunk + p.HeightAt);
}

struct TWalker {
    TForwardReader& Reader;
    int64_t Offset;
    bool BigEndian;
    std::vector<THeaderField>* Fields;
    int Shown = 0;

    uint32_t SizeOf(const uint8_t* head) const { return BigEndian ? B32(head + 4) : U32(head + 4); }

    // Whether the chunk whose head is at fits: a tag, a size of at least its
    // head, all in the file.
    bool Fits(int64_t at, const uint8_t* head)
    {
        uint8_t last;
        return IsTag(head) && SizeOf(head) >= SmallestChunk && Reader.Get(Offset + at + SizeOf(head) - 1, &last, 1);
    }

    void Show(int64_t at, const uint8_t* head)
    {
        if (!Fields || Shown >= ShownChunks) return;
        const std::string name = "Block " + std::to_string(Shown++);
        const TTag* tag = TagOf(head);
        std::string text;
        for (int i = 0; i < 4; ++i) text += head[i] >= 0x20 && head[i] < 0x7F ? (char)head[i] : '?';
        Fields->push_back({name + ": Kennung", Offset + at, 4, text, tag ? tag->Meaning : U32(head) ? "" : "Ende"});
        Fields->push_back(NumberField(name + ": Größe", Offset + at + 4, 4, SizeOf(head),
                                      BigEndian ? "Bytes, Big-Endian" : "Bytes"));
    }

    // Walks one section: from its first chunk to its end chunk, or to the
    // first chunk that does not fit; a header begins a section only. Returns
    // whether it reached an end chunk. A picture its first video chunk gives
    // that no format accepts stops the walk: the candidate is no video, and
    // walking on would cost as much for every candidate behind it.
    bool Section(TWalk& walk)
    {
        uint8_t head[ChunkHead];
        for (int64_t at = walk.End; Reader.Get(Offset + at, head, ChunkHead);) {
            Show(at, head);
            const TKind kind = KindOf(head);
            if (!Fits(at, head) || (kind == TKind::Header && at != walk.SectionStart)) break;
            const uint32_t size = SizeOf(head);
            if (kind == TKind::Frame) ++walk.Frames;
            if ((kind == TKind::Frame || kind == TKind::VideoHeader) && !walk.Video) {
                walk.Video = true;
                Facts(walk, at, size);
                if (!PictureProblem(walk).Problem.empty()) return false;
            }
            walk.Sound = walk.Sound || kind == TKind::Sound;
            at += size;
            walk.End = at;
            if (kind == TKind::End) return true;
        }
        return false;
    }

    void Facts(TWalk& walk, int64_t at, uint32_t size)
    {
        uint8_t chunk[32] = {};
        const size_t read = std::min<size_t>(size, sizeof chunk);
        Reader.Get(Offset + at, chunk, read);
        walk.Picture = PictureFacts(chunk, read, BigEndian);
        walk.PictureChunk = at;
    }
};

// The video's sections: after an end chunk, a new header goes on with the
// same video when its section carries sound only, as FFmpeg's reader plays
// it on; a section with pictures of its own is the next video. A first
// section without pictures ends the walk: FFmpeg's reader finds the streams
// in the first chunks, and such a file has no video stream.
TWalk Walk(TForwardReader& reader, int64_t offset, bool bigEndian, std::vector<THeaderField>* fields)
{
    TWalk walk;
    if (!TWalker{reader, offset, bigEndian, fields}.Section(walk) || !walk.Video) return walk;
    for (uint8_t head[ChunkHead]; reader.Get(offset + walk.End, head, ChunkHead) && KindOf(head) == TKind::Header;) {
        TWalk next;
        next.SectionStart = next.End = walk.End;
        if (!TWalker{reader, offset, bigEndian, nullptr}.Section(next) || next.Video) break;
        walk.End = next.End;
        walk.Sound = walk.Sound || next.Sound;
    }
    return walk;
}

TVerdict Judge(int64_t available, uint32_t firstSize, const TWalk& walk)
{
    if (available < ChunkHead) return {"Header reicht über das Dateiende"};
    if (firstSize < SmallestChunk || firstSize > LargestFirstChunk)
        return {"erster Block nicht zwischen 8 Bytes und 1 MiB", 4};
    if (walk.End == 0) return {"erster Block reicht über das Dateiende", 4};
    if (!walk.Video) return {"keine Videoblöcke, nur Ton"};
    return PictureProblem(walk);
}

void AddPictureFields(std::vector<THeaderField>& fields, int64_t offset, const TWalk& walk)
{
    const TPictureFacts& p = walk.Picture;
    if (p.WidthAt < 0) return;
    const int64_t at = offset + walk.PictureChunk;
    if (p.HeightAt < 0) {
        fields.push_back({"Bildgröße", at + p.WidthAt, 3, PictureSizeText(p.Width, p.Height), "MPEG-Sequenzkopf"});
    } else {
        fields.push_back(NumberField("Breite", at + p.WidthAt, 2, p.Width, PictureText(p.Width, p.Height)));
        fields.push_back(NumberField("Höhe", at + p.HeightAt, 2, p.Height));
    }
    std::sort(fields.begin(), fields.end(), [](const THeaderField& a, const THeaderField& b) { return a.Offset < b.Offset; });
}
} // namespace

const std::vector<std::string>& TEaFormat::Signatures() const
{
    static const std::vector<std::string> signatures = {"SCHl", "SHEN", "1SNh", "SEAD", "kVGT",
                                                        "MADk", "MPCh", "MVhd", "MVIh", "AVP6"};
    return signatures;
}

TVideoHeader TEaFormat::Check(const TByteReader& source, int64_t offset, THeaderDetail detail) const
{
    TForwardReader reader(source, 0, source.Size());
    uint8_t head[ChunkHead] = {};
    int64_t available = 0;
    TVideoHeader h = OpenHeader(Name(), source, offset, head, ChunkHead, available);
    // As FFmpeg's reader decides: the first size read little-endian is the
    // larger of the two readings in a big-endian file.
    const uint32_t little = U32(head + 4), big = B32(head + 4);
    const bool bigEndian = little > big;
    const uint32_t firstSize = bigEndian ? big : little;
    const bool withFields = detail == THeaderDetail::Fields;
    std::vector<THeaderField> fields;
    TWalk walk;
    if (available >= ChunkHead && firstSize >= SmallestChunk && firstSize <= LargestFirstChunk)
        walk = Walk(reader, offset, bigEndian, withFields ? &fields : nullptr);
    else if (withFields && available >= ChunkHead)
        TWalker{reader, offset, bigEndian, &fields}.Show(0, head);
    h.DeclaredSize = walk.End;
    h.Frames = walk.Frames;
    h.Width = walk.Picture.Width;
    h.Height = walk.Picture.Height;
    h.FpsNum = walk.Picture.FpsNum;
    h.FpsDen = walk.Picture.FpsDen;
    h.AudioTracks = walk.Sound ? 1 : 0;
    const TVerdict verdict = Judge(available, firstSize, walk);
    h.Problem = verdict.Problem;
    h.Valid = h.Problem.empty();
    if (!withFields) return h;
    AddPictureFields(fields, offset, walk);
    h.Fields = std::move(fields);
    if (verdict.Field >= 0) MarkInvalid(h, offset + verdict.Field);
    return h;
}
