#include "MveFormat.h"

#include "FactText.h"
#include "ForwardReader.h"
#include "HeaderFields.h"
#include "LittleEndian.h"
#include "PictureLimits.h"

#include <cstdio>
#include <cstring>
#include <numeric>

namespace {
const std::string Magic("Interplay MVE File\x1A\0", 20);
// After the magic: FFmpeg's reader requires the first two bytes; the other
// four are the same in every known file, but no player is known to read them.
constexpr uint8_t MagicTail[2] = {0x1A, 0x00};
constexpr int64_t HeaderSize = 26;
constexpr int64_t PreambleSize = 4; // of a chunk and of an opcode

enum TChunkType : uint16_t { InitAudio, AudioOnly, InitVideo, VideoChunk, Shutdown, EndChunk, LastChunkType = EndChunk };
enum TOpcode : uint8_t {
    EndOfStream = 0x00, EndOfChunk = 0x01, CreateTimer = 0x02, InitAudioBuffers = 0x03, InitVideoBuffers = 0x05,
    SendBuffer = 0x07, SetPalette = 0x0C, LastOpcode = 0x15
};
// Of the chunks, the first ones are shown with their opcodes: the set-up
// and the first frames.
constexpr int ShownChunks = 4;

const char* ChunkName(uint16_t type)
{
    static const char* const names[] = {"Ton einrichten", "nur Ton", "Bild einrichten", "Bild und Ton",
                                        "Abschluss", "Ende"};
    return type <= LastChunkType ? names[type] : "unbekannt";
}

const char* OpcodeName(uint8_t type)
{
    static const char* const names[] = {
        "Ende des Videos", "Ende des Blocks", "Timer", "Tonpuffer", "Ton starten", "Bildpuffer", "Bilddaten (0x06)",
        "Bild zeigen", "Tonframe", "Stille", "Bildmodus", "Farbverlauf", "Palette", "Palette gepackt", "Sprungkarte",
        "Blockkarte", "Bilddaten (0x10)", "Bilddaten (0x11)", "unbekannt", "unbekannt", "unbekannt", "unbekannt"};
    return type <= LastOpcode ? names[type] : "unbekannt";
}

// What the opcodes of the chunks that fit set up.
struct TFacts {
    uint32_t Width = 0, Height = 0, FpsNum = 0, FpsDen = 0, Frames = 0, AudioTracks = 0;
    int64_t PictureField = -1; // the picture buffer opcode's width, in the container
};

// What the walk finds; offsets from the video's start.
struct TWalk {
    int64_t End = HeaderSize;    // after the last chunk that fits
    int64_t FirstChunkType = -1; // -1: none fits
    bool Ended = false;          // by the end chunk or the end-of-stream opcode
    TFacts Facts;
};

// An opcode's contents as far as its rules need them: false when they break
// FFmpeg's reader, which would stop at it.
bool OpcodeFits(TForwardReader& reader, int64_t at, uint8_t type, uint8_t version, uint16_t size, TFacts& h)
{
    uint8_t data[8] = {};
    switch (type) {
    case CreateTimer: {
        if (version > 0 || size != 6 || !reader.Get(at, data, 6)) return false;
        const uint64_t tick = (uint64_t)U32(data) * U16(data + 4); // µs a frame
        const uint64_t common = std::gcd<uint64_t>(1000000, tick);
        if (tick > 0 && tick / common <= UINT32_MAX) h.FpsNum = (uint32_t)(1000000 / common), h.FpsDen = (uint32_t)(tick / common);
        return true;
    }
    case InitAudioBuffers:
        if (version > 1 || size < 6 || size > 10) return false;
        h.AudioTracks = 1;
        return true;
    case InitVideoBuffers:
        if (version > 2 || size < 4 || size > 8 || (version == 2 && size < 8) || !reader.Get(at, data, 4)) return false;
        h.Width = 8u * U16(data);
        h.Height = 8u * U16(data + 2);
        if (h.PictureField < 0) h.PictureField = at;
        return true;
    case SetPalette: {
        if (size < 4 || size > 0x304 || !reader.Get(at, data, 4)) return false;
        const int first = U16(data), last = first + U16(data + 2) - 1;
        return first <= 0xFF && last <= 0xFF && (last - first + 1) * 3 + 4 <= size;
    }
    case SendBuffer:
        ++h.Frames;
        return true;
    default:
        return type <= LastOpcode;
    }
}

// The fields of one opcode's preamble, and of its contents where they set
// the video up.
void AddOpcodeFields(TForwardReader& reader, std::vector<THeaderField>& fields, const std::string& chunk, int64_t at,
                     uint8_t type, uint8_t version, uint16_t size)
{
    fields.push_back(HexField(chunk + ": Opcode", at - PreambleSize, 4, type,
                              std::string(OpcodeName(type)) + ", Version " + std::to_string(version) + ", " +
                                  ByteCountText(size)));
    uint8_t data[6];
    if (type == CreateTimer && size == 6 && reader.Get(at, data, 6)) {
        fields.push_back(NumberField("Timer: µs pro Takt", at, 4, U32(data)));
        fields.push_back(NumberField("Timer: Takte pro Frame", at + 4, 2, U16(data + 4)));
    } else if (type == InitVideoBuffers && size >= 4 && reader.Get(at, data, 4)) {
        fields.push_back(NumberField("Breite in 8er-Blöcken", at, 2, U16(data), std::to_string(8 * U16(data)) + " Pixel"));
        fields.push_back(NumberField("Höhe in 8er-Blöcken", at + 2, 2, U16(data + 2), std::to_string(8 * U16(data + 2)) + " Pixel"));
    } else if (type == InitAudioBuffers && size >= 6 && reader.Get(at, data, 6)) {
        const uint16_t flags = U16(data + 2);
        fields.push_back(HexField("Ton: Flags", at + 2, 2, flags,
                                  FlagNames(flags, {{1, "Stereo"}, {2, "16 Bit"}, {4, "gepackt"}})));
        fields.push_back(NumberField("Ton: Abtastrate", at + 4, 2, U16(data + 4), "Hz"));
    }
}

// Walks the chunks from the header on. A chunk fits when its type is known,
// its opcodes fill it exactly and each follows FFmpeg's rules; the video ends
// after the end chunk or a chunk with the end-of-stream opcode, else before
// the first chunk that does not fit. FFmpeg's reader stops already at the
// shutdown chunk before the end chunk; the file goes on to its end chunk,
// and so does the cut, so that a Track file is the whole file the game had. Every byte is read at most once, and
// only the preambles and the few opcodes that set the video up.
TWalk Walk(TForwardReader& reader, int64_t base, std::vector<THeaderField>* fields)
{
    TWalk walk;
    uint8_t preamble[PreambleSize];
    for (int chunk = 0; !walk.Ended && reader.Get(base + walk.End, preamble, PreambleSize); ++chunk) {
        const uint16_t size = U16(preamble), type = U16(preamble + 2);
        const int64_t start = walk.End + PreambleSize, end = start + size;
        const std::string name = "Block " + std::to_string(chunk);
        const bool shown = fields && chunk < ShownChunks;
        if (shown) {
            fields->push_back(NumberField(name + ": Größe", base + walk.End, 2, size, "Bytes"));
            fields->push_back(HexField(name + ": Typ", base + walk.End + 2, 2, type, ChunkName(type)));
        }
        TFacts facts = walk.Facts;
        bool fits = type <= LastChunkType;
        bool ended = type == EndChunk;
        for (int64_t at = start; fits && at < end;) {
            uint8_t op[PreambleSize];
            if (at + PreambleSize > end || !reader.Get(base + at, op, PreambleSize)) {
                fits = false;
                break;
            }
            const uint16_t opSize = U16(op);
            at += PreambleSize;
            if (shown) AddOpcodeFields(reader, *fields, name, base + at, op[2], op[3], opSize);
            fits = at + opSize <= end && OpcodeFits(reader, base + at, op[2], op[3], opSize, facts);
            ended = ended || op[2] == EndOfStream;
            at += opSize;
        }
        // The chunk's last byte must lie in the file, even where its last
        // opcodes were not read.
        uint8_t last;
        if (!fits || (size > 0 && !reader.Get(base + end - 1, &last, 1))) break;
        if (walk.FirstChunkType < 0) walk.FirstChunkType = type;
        walk.End = end;
        walk.Ended = ended;
        walk.Facts = facts;
    }
    return walk;
}

TVerdict Judge(const uint8_t* bytes, int64_t available, const TWalk& walk, int64_t offset)
{
    if (available < HeaderSize) return {"Header reicht über das Dateiende"};
    if (std::memcmp(bytes + Magic.size(), MagicTail, sizeof MagicTail) != 0) return {"Kennung nicht 1A 00", 20};
    if (walk.FirstChunkType != InitAudio && walk.FirstChunkType != InitVideo)
        return {"erster Block richtet weder Bild noch Ton ein", HeaderSize + 2};
    const TFacts& h = walk.Facts;
    if (h.PictureField < 0) return {"keine Bildgröße vor dem Ende"};
    const int64_t width = h.PictureField - offset;
    if (const TVerdict picture = PictureVerdict(h.Width, h.Height, width, width + 2); !picture.Problem.empty())
        return picture;
    if (h.Frames == 0) return {"kein Frame vor dem Ende"};
    return {};
}
} // namespace

const std::vector<std::string>& TMveFormat::Signatures() const
{
    static const std::vector<std::string> signatures = {Magic};
    return signatures;
}

TVideoHeader TMveFormat::Check(const TByteReader& source, int64_t offset, THeaderDetail detail) const
{
    TForwardReader reader(source, 0, source.Size());
    uint8_t bytes[HeaderSize] = {};
    int64_t available = 0;
    TVideoHeader h = OpenHeader(Name(), source, offset, bytes, HeaderSize, available);
    std::vector<THeaderField> fields;
    const bool withFields = detail == THeaderDetail::Fields;
    if (withFields) {
        fields.push_back({"Signatur", offset, (int)Magic.size(), "Interplay MVE File", "Interplay MVE"});
        if (available >= HeaderSize) {
            char tail[24];
            std::snprintf(tail, sizeof tail, "%02X %02X %02X %02X %02X %02X", bytes[20], bytes[21], bytes[22],
                          bytes[23], bytes[24], bytes[25]);
            fields.push_back({"Kennung", offset + 20, 6, tail, ""});
        }
    }
    TWalk walk;
    if (available >= HeaderSize) walk = Walk(reader, offset, withFields ? &fields : nullptr);
    const TFacts& facts = walk.Facts;
    h.Width = facts.Width;
    h.Height = facts.Height;
    h.FpsNum = facts.FpsNum;
    h.FpsDen = facts.FpsDen;
    h.Frames = facts.Frames;
    h.AudioTracks = facts.AudioTracks;
    const TVerdict verdict = Judge(bytes, available, walk, offset);
    h.DeclaredSize = walk.End;
    h.Problem = verdict.Problem;
    h.Valid = h.Problem.empty();
    if (!withFields) return h;
    h.Fields = std::move(fields);
    if (verdict.Field >= 0) MarkInvalid(h, offset + verdict.Field);
    return h;
}
