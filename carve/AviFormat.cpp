/*
 * Decides whether a signature hit is an AVI video and how long it is. Check reads the first 88
 * bytes and hands them to Judge, which tests the fixed layout, then has ReadStreams walk the
 * header list for streams and frame counts, and at the end follows the RIFF continuations to get
 * the length. Later steps rely on bounds that earlier ones tested. Width and height must be in the
 * TVideoHeader before Judge runs, and the frame rate Judge stores is read afterwards by
 * AddMainFields when fields are wanted.
 */
#include "AviFormat.h"

#include "FactText.h"
#include "ForwardReader.h"
#include "HeaderFields.h"
#include "LittleEndian.h"
#include "PictureLimits.h"

#include <algorithm>
#include <cstring>

namespace {
// RIFF header, "LIST", its size, "hdrl", "avih", its size and its 56 bytes.
constexpr int64_t HeaderSize = 88;
// Counted from "RIFF". Field offsets are added to it, so the width at 32 + 32 is byte 64 of the
// video.
constexpr int64_t MainHeader = 32; // the avih chunk's fields
constexpr uint32_t MainHeaderSize = 56;
constexpr uint32_t StreamHeaderSize = 48; // the strh fields read
// Of a header list, at most this many chunks are looked at: bounded work for
// a hostile list of empty chunks.
constexpr int MaxHeaderChunks = 256;

// Chunks start at even distances, but a stored size leaves out the pad byte: a size of 7 takes 8
// bytes, a size of 8 stays 8.
int64_t Padded(int64_t size)
{
    return size + (size & 1);
}

struct TStreams {
    // Streams also counts kinds other than picture and sound, so it can exceed Video plus Audio.
    int Streams = 0, Video = 0, Audio = 0;
    uint32_t Rate = 0, Scale = 0, Length = 0; // of the first video stream
    uint32_t OpenDmlFrames = 0;
};

// The chunks of the header list: each stream's "strh" says what it carries,
// the OpenDML "dmlh" the frames of every continuation.
void ReadStreams(TForwardReader& reader, int64_t from, int64_t to, TStreams& s, std::vector<THeaderField>* fields)
{
    int chunks = 0;
    // A turn moves at least 8 bytes forward, even for a chunk of size 0, so the walk cannot stand
    // still.
    for (int64_t at = from; at + 12 <= to && chunks < MaxHeaderChunks; ++chunks) {
        const uint8_t* chunk = reader.Bytes(at, 12);
        if (!chunk) return;
        const int64_t size = U32(chunk + 4);
        const bool list = std::memcmp(chunk, "LIST", 4) == 0;
        if (list && std::memcmp(chunk + 8, "strl", 4) == 0) {
            // The "strh" chunk is expected first in its list: its id at at + 12, its size at at +
            // 16, its fields from at + 20.
            const uint8_t* strh = reader.Bytes(at + 12, 8 + StreamHeaderSize);
            if (strh && std::memcmp(strh, "strh", 4) == 0 && U32(strh + 4) >= StreamHeaderSize) {
                const uint8_t* f = strh + 8;
                ++s.Streams;
                // Further video streams are counted but leave scale, rate and length at the first
                // one's values.
                if (std::memcmp(f, "vids", 4) == 0 && s.Video++ == 0) {
                    s.Scale = U32(f + 20);
                    s.Rate = U32(f + 24);
                    s.Length = U32(f + 32);
                } else if (std::memcmp(f, "auds", 4) == 0) {
                    ++s.Audio;
                }
                if (fields)
                    fields->push_back({"Strom " + std::to_string(s.Streams) + ": Art", at + 20, 4,
                                       SignatureText(f, 4),
                                       std::memcmp(f, "vids", 4) == 0   ? "Bild"
                                       : std::memcmp(f, "auds", 4) == 0 ? "Ton"
                                                                        : ""});
            }
        } else if (list && std::memcmp(chunk + 8, "odml", 4) == 0) {
            const uint8_t* dmlh = reader.Bytes(at + 12, 12);
            if (dmlh && std::memcmp(dmlh, "dmlh", 4) == 0) s.OpenDmlFrames = U32(dmlh + 8);
        }
        // A list is stepped over whole: at 88 with a size of 117 the next chunk is at 88 + 8 + 118
        // = 214.
        at += 8 + Padded(size);
    }
}

// The OpenDML continuations right after end; the end of the last one.
int64_t WithContinuations(const TByteReader& source, int64_t end, std::vector<THeaderField>* fields)
{
    TForwardReader reader(source, end, source.Size());
    // end moves only past a continuation that lies wholly in the file. One that is cut off stays
    // out of the length, but does not make the video invalid.
    for (const uint8_t* riff; (riff = reader.Bytes(end, 12));) {
        if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "AVIX", 4) != 0) break;
        const int64_t next = end + 8 + Padded(U32(riff + 4));
        if (next > source.Size()) break;
        if (fields) fields->push_back(NumberField("RIFF-AVIX-Größe", end + 4, 4, U32(riff + 4), "Fortsetzung (OpenDML)"));
        end = next;
    }
    return end;
}

// The first failed test decides. The number in a verdict is the offset of the field at fault,
// counted from the video's start; a verdict without one blames no single field.
TVerdict Judge(const TByteReader& source, int64_t offset, const uint8_t* b, int64_t available, TVideoHeader& h,
               std::vector<THeaderField>* fields)
{
    // Chance bytes until the header list and its main header are found.
    h.Chance = true;
    if (available < HeaderSize) return {"Header reicht über das Dateiende"};
    if (std::memcmp(b, "RIFF", 4) != 0) return {"kein RIFF-Container", 0};
    if (std::memcmp(b + 20, "hdrl", 4) != 0) return {"keine Header-Liste (hdrl)", 20};
    if (std::memcmp(b + 24, "avih", 4) != 0 || U32(b + 28) < MainHeaderSize) return {"kein AVI-Hauptheader (avih)", 24};
    h.Chance = false;
    const int64_t riffEnd = 8 + Padded(U32(b + 4));
    // The list's size counts from "hdrl" at byte 20: a size of 300 ends the list at 320.
    const int64_t listEnd = 20 + (int64_t)U32(b + 16);
    if (listEnd > riffEnd) return {"Header-Liste reicht über die RIFF-Größe", 16};
    if (offset + riffEnd > source.Size()) return {"deklarierte Größe reicht über das Dateiende", 4};
    // The first chunk after avih, whose own size may be larger than 56; with 56 this is offset +
    // 88.
    const int64_t streamsAt = offset + 24 + 8 + Padded(U32(b + 28));
    TForwardReader reader(source, streamsAt, offset + listEnd);
    TStreams s;
    ReadStreams(reader, streamsAt, offset + listEnd, s, fields);
    h.AudioTracks = (uint32_t)s.Audio;
    if (s.Video == 0) return {"kein Videostrom"};
    // Takes the first count that is not 0: OpenDML, then the first video stream's length, then the
    // one in avih.
    h.Frames = s.OpenDmlFrames ? s.OpenDmlFrames : s.Length ? s.Length : U32(b + MainHeader + 16);
    // Rate over Scale is frames per second. If either is 0, the microseconds per frame from avih
    // serve instead: 40000 gives 1000000 / 40000 = 25.
    if (s.Rate && s.Scale) SetReducedFrameRate(h, s.Rate, s.Scale);
    else SetReducedFrameRate(h, 1000000, U32(b + MainHeader));
    if (const TVerdict picture = PictureVerdict(h.Width, h.Height, MainHeader + 32, MainHeader + 36);
        !picture.Problem.empty())
        return picture;
    // Reached only when the tests above have passed. WithContinuations returns a position in the
    // source, so the start is subtracted to get a length.
    h.DeclaredSize = WithContinuations(source, offset + riffEnd, fields) - offset;
    return {};
}

// b is zero-filled beyond available, so the values can all be read first; the loop at the end
// drops the fields that do not lie wholly in the file.
void AddMainFields(std::vector<THeaderField>& fields, int64_t offset, const uint8_t* b, int64_t available,
                   const TVideoHeader& h)
{
    const int64_t m = offset + MainHeader;
    std::vector<THeaderField> main = {
        {"Signatur", offset, 4, SignatureText(b, available), "RIFF-Container"},
        NumberField("RIFF-Größe", offset + 4, 4, U32(b + 4), ByteCountText(U32(b + 4))),
        {"Form", offset + 8, 4, SignatureText(b + 8, 4), "AVI"},
        NumberField("Header-Liste: Größe", offset + 16, 4, U32(b + 16), "Bytes"),
        NumberField("Mikrosekunden pro Frame", m, 4, U32(b + MainHeader),
                    h.FpsDen ? FrameRateText(h.FpsNum, h.FpsDen) : ""),
        NumberField("Höchste Datenrate", m + 4, 4, U32(b + MainHeader + 4), "Bytes/s"),
        HexField("Flags", m + 12, 4, U32(b + MainHeader + 12),
                 FlagNames(U32(b + MainHeader + 12), {{0x10, "Index"}, {0x20, "Index bestimmt die Folge"},
                                                       {0x100, "verschachtelt"}})),
        NumberField("Frames", m + 16, 4, U32(b + MainHeader + 16)),
        NumberField("Ströme", m + 24, 4, U32(b + MainHeader + 24)),
        NumberField("Breite", m + 32, 4, h.Width, PictureText(h.Width, h.Height)),
        NumberField("Höhe", m + 36, 4, h.Height),
    };
    for (THeaderField& f : main)
        if (f.Offset + f.Size <= offset + available) fields.push_back(std::move(f));
}
} // namespace

const std::vector<std::string>& TAviFormat::Signatures() const
{
    // Matched at byte 8, this covers the form and the list id in bytes 8 to 15, which Judge does
    // not compare again.
    static const std::vector<std::string> signatures = {"AVI LIST"};
    return signatures;
}

TVideoHeader TAviFormat::Check(const TByteReader& source, int64_t offset, THeaderDetail detail) const
{
    uint8_t bytes[HeaderSize] = {};
    int64_t available = 0;
    TVideoHeader h = OpenHeader(Name(), source, offset, bytes, HeaderSize, available);
    h.Width = U32(bytes + MainHeader + 32);
    h.Height = U32(bytes + MainHeader + 36);
    // Judge fills these before the main fields exist. They are kept apart so that they can follow
    // the main fields in the list.
    std::vector<THeaderField> streams;
    const TVerdict verdict =
        Judge(source, offset, bytes, available, h, detail == THeaderDetail::Fields ? &streams : nullptr);
    if (detail == THeaderDetail::Fields) {
        AddMainFields(h.Fields, offset, bytes, available, h);
        h.Fields.insert(h.Fields.end(), streams.begin(), streams.end());
    }
    ApplyVerdict(h, verdict, offset);
    return h;
}
