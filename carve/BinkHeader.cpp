/*
 * Reads a Bink header and tests it against its own frame index. ReadBinkHeader copies the fixed
 * fields into a TVideoHeader, Judge checks them and, last of all, has IndexVerdict walk the index,
 * which needs the frame and track counts to be in range. When just the verdict is wanted, the work
 * ends there. Otherwise AddHeaderFields and AddTableFields list what lies in the file, even for a
 * rejected header, and the field at fault is marked. Positions in a verdict count from the video's
 * start, those in the fields from the start of the source.
 */
#include "BinkHeader.h"

#include "ByteReader.h"
#include "FactText.h"
#include "HeaderFields.h"
#include "LittleEndian.h"
#include "PictureLimits.h"
#include "TableReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
constexpr int64_t HeaderSize = 44;
// Also bounds the walk over the index: at most 1000001 entries, about 4 MB.
constexpr uint32_t MaxFrames = 1000000;
// Keeps the audio tables to 256 * 12 = 3072 bytes.
constexpr uint32_t MaxAudioTracks = 256;
// Bytes per audio track in the tables after the header: largest packet,
// rate and flags, id.
constexpr int64_t AudioTableBytes = 12;
// The start of the index that the field list shows.
constexpr int64_t ShownIndexEntries = 8;

bool KnownRevision(const uint8_t* sig)
{
    // strchr also finds the string's terminating zero, so without the second test a zero byte
    // would pass as a revision.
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
// keyframe mark, the first one at or after the index's own end (header,
// tables and index come before the frames), strictly rising, the last one the
// declared size.
TVerdict IndexVerdict(const TByteReader& source, int64_t offset, int64_t index, const TVideoHeader& h)
{
    // 100 frames have 101 entries: the extra one marks where the last frame ends.
    const int64_t entries = (int64_t)h.Frames + 1;
    if (offset + index + 4 * entries > source.Size()) return {"Frame-Index reicht über das Dateiende", 8};
    TVerdict verdict;
    int64_t previous = -1;
    VisitU32Table(source, offset + index, entries, [&](int64_t i, uint32_t value) {
        // Clears the keyframe mark: 57 is a keyframe at 56. With a 44-byte header, no audio and 2
        // frames, the index takes bytes 44 to 55, so 56 is the lowest place for the first frame.
        const int64_t frame = value & ~1u;
        if (i == 0 && frame < index + 4 * entries)
            verdict = {"erster Frame beginnt vor dem Ende des Frame-Index", index};
        else if (frame <= previous)
            verdict = {"Frame-Index steigt nicht", index + 4 * i};
        previous = frame;
        // The first problem ends the walk, so the verdict names the earliest entry at fault.
        return verdict.Problem.empty();
    });
    // previous has lost its low bit, so the size must lose it too: a declared size of 1001 matches
    // a last entry of 1000 or 1001.
    if (verdict.Problem.empty() && previous != (h.DeclaredSize & ~int64_t(1)))
        verdict = {"Frame-Index endet nicht bei der deklarierten Größe", index + 4 * (entries - 1)};
    return verdict;
}

// fixed is 44, or 48 for revisions with the extra field. The revision is judged before the full
// length, so a short header of an unknown revision is reported as unknown.
TVerdict Judge(const TByteReader& source, int64_t offset, const uint8_t* bytes, int64_t available, int64_t fixed,
               const TVideoHeader& h)
{
    // A signature in the file's last bytes has no revision to judge.
    if (available < 4) return {"Header reicht über das Dateiende"};
    if (!KnownRevision(bytes)) return {"unbekannte Revision", 0};
    if (available < fixed) return {"Header reicht über das Dateiende"};
    if (h.Frames < 1 || h.Frames > MaxFrames) return {"Frames nicht zwischen 1 und 1000000", 8};
    if (const TVerdict picture = PictureVerdict(h.Width, h.Height, 20, 24); !picture.Problem.empty()) return picture;
    if (h.FpsNum == 0 || h.FpsDen == 0) return {"Bildrate 0", h.FpsNum == 0 ? 28 : 32};
    if (h.AudioTracks > MaxAudioTracks) return {"mehr als 256 Tonspuren", 40};
    if (h.LargestFrame > h.DeclaredSize) return {"größter Frame größer als die deklarierte Größe", 12};
    if (offset + h.DeclaredSize > source.Size()) return {"deklarierte Größe reicht über das Dateiende", 4};
    // The index comes after the audio tables, so the track count decides its place: 2 tracks after
    // a 44-byte header put it at 44 + 24 = 68.
    return IndexVerdict(source, offset, fixed + AudioTableBytes * h.AudioTracks, h);
}

// Used for the shown start of the index and for an entry at fault, so both read alike: 57 is shown
// as offset 56 with the keyframe note.
THeaderField IndexField(int64_t entry, int64_t at, uint32_t value)
{
    return NumberField("Frame-Index " + std::to_string(entry), at, 4, value,
                       "Offset " + std::to_string(value & ~1u) + (value & 1 ? ", Schlüsselbild" : ""));
}

// The fixed header's fields that lie in the file.
void AddHeaderFields(TVideoHeader& h, int64_t offset, const uint8_t* bytes, int64_t available, int64_t fixed)
{
    // substr throws when its start lies past the end of the string. The min keeps it in range for
    // a signature shortened by the end of the file.
    const std::string revision = h.Signature.substr(std::min<size_t>(3, h.Signature.size()));
    std::vector<THeaderField> fields = {
        {"Signatur", offset, 4, h.Signature, (bytes[0] == 'K' ? "Bink 2, Revision " : "Bink, Revision ") + revision},
        NumberField("Größe − 8", offset + 4, 4, h.DeclaredSize - 8,
                    "Video: " + ByteCountText(h.DeclaredSize)),
        NumberField("Frames", offset + 8, 4, h.Frames),
        NumberField("Größter Frame", offset + 12, 4, h.LargestFrame, "Bytes"),
        NumberField("Reserviert", offset + 16, 4, U32(bytes + 16)),
        NumberField("Breite", offset + 20, 4, h.Width, PictureText(h.Width, h.Height)),
        NumberField("Höhe", offset + 24, 4, h.Height),
        NumberField("Bildrate Zähler", offset + 28, 4, h.FpsNum, FrameRateText(h.FpsNum, h.FpsDen)),
        NumberField("Bildrate Nenner", offset + 32, 4, h.FpsDen),
        HexField("Flags", offset + 36, 4, h.Flags,
                 FlagNames(h.Flags, {{0x00100000, "Alphakanal"}, {0x00020000, "Graustufen"}})),
        NumberField("Tonspuren", offset + 40, 4, h.AudioTracks),
    };
    if (fixed > HeaderSize) fields.push_back(NumberField("Zusatzfeld", offset + 44, 4, U32(bytes + 44)));
    // bytes holds zeros beyond available. A field cut off by the end of the file would show them
    // as if they were read, so it is left out.
    for (THeaderField& f : fields)
        if (f.Offset + f.Size <= offset + available) h.Fields.push_back(std::move(f));
}

// The audio tables and the start of the frame index, as far as they lie in
// the file.
void AddTableFields(TVideoHeader& h, const TByteReader& source, int64_t offset, int64_t fixed)
{
    // Rejected headers get here too, so the limit is tested again before the count sizes a buffer.
    if (h.AudioTracks > MaxAudioTracks) return;
    const int64_t tracks = h.AudioTracks;
    const int64_t entries = std::min<int64_t>(ShownIndexEntries, (int64_t)h.Frames + 1);
    const int64_t at = offset + fixed;
    // Clipped to the file, and 0 or less when nothing follows the header. 2 tracks and 100 frames
    // ask for 24 + 32 = 56 bytes.
    const int64_t size = std::min(AudioTableBytes * tracks + 4 * entries, source.Size() - at);
    if (size <= 0) return;
    std::vector<uint8_t> bytes((size_t)size);
    source.Read(at, bytes.data(), bytes.size());
    // The tables follow one another with 4 bytes per track each. For 2 tracks the packet sizes are
    // at 0 and 4, rate and flags at 8 and 12, the ids at 16 and 20, and the index starts at 24.
    const auto inFile = [&](int64_t rel, int n) { return rel + n <= size; };
    for (int64_t t = 0; t < tracks && inFile(4 * t, 4); ++t)
        h.Fields.push_back(NumberField("Tonspur " + std::to_string(t + 1) + ": größtes Paket", at + 4 * t, 4,
                                       U32(&bytes[4 * t]), "Bytes"));
    for (int64_t t = 0; t < tracks && inFile(4 * tracks + 4 * t, 4); ++t) {
        const uint8_t* p = &bytes[4 * tracks + 4 * t];
        const std::string track = "Tonspur " + std::to_string(t + 1);
        h.Fields.push_back(NumberField(track + ": Abtastrate", at + 4 * tracks + 4 * t, 2, U16(p), "Hz"));
        h.Fields.push_back(HexField(track + ": Tonflags", at + 4 * tracks + 4 * t + 2, 2, U16(p + 2),
                                    FlagNames(U16(p + 2), {{0x4000, "16 Bit"}, {0x2000, "Stereo"}, {0x1000, "DCT"}})));
    }
    for (int64_t t = 0; t < tracks && inFile(8 * tracks + 4 * t, 4); ++t)
        h.Fields.push_back(NumberField("Tonspur " + std::to_string(t + 1) + ": Kennung", at + 8 * tracks + 4 * t, 4,
                                       U32(&bytes[8 * tracks + 4 * t])));
    const int64_t index = AudioTableBytes * tracks;
    for (int64_t e = 0; e < entries && inFile(index + 4 * e, 4); ++e)
        h.Fields.push_back(IndexField(e, at + index + 4 * e, U32(&bytes[index + 4 * e])));
}
} // namespace

TVideoHeader ReadBinkHeader(const TByteReader& source, int64_t offset, THeaderDetail detail)
{
    // Has room for the extra field, and is zeroed so that a header cut off by the end of the file
    // gives zeros instead of stray values.
    uint8_t bytes[HeaderSize + 4] = {};
    int64_t available = 0;
    TVideoHeader h = OpenHeader("bink", source, offset, bytes, HeaderSize + 4, available);
    // Widened before the addition: a stored 0xFFFFFFFF becomes 4294967303 instead of wrapping
    // round to 7.
    h.DeclaredSize = (int64_t)U32(bytes + 4) + 8;
    h.Frames = U32(bytes + 8);
    h.LargestFrame = U32(bytes + 12);
    h.Width = U32(bytes + 20);
    h.Height = U32(bytes + 24);
    h.FpsNum = U32(bytes + 28);
    h.FpsDen = U32(bytes + 32);
    h.Flags = U32(bytes + 36);
    h.AudioTracks = U32(bytes + 40);
    const int64_t fixed = HeaderSize + (HasExtraField(bytes) ? 4 : 0);
    const TVerdict verdict = Judge(source, offset, bytes, available, fixed, h);
    h.Problem = verdict.Problem;
    h.Valid = h.Problem.empty();
    if (detail == THeaderDetail::Verdict) return h;
    AddHeaderFields(h, offset, bytes, available, fixed);
    if (available >= fixed) AddTableFields(h, source, offset, fixed);
    if (verdict.Field >= 0) {
        MarkInvalid(h, offset + verdict.Field);
        // A fault deep in the index: show the entry at fault after the shown ones.
        if (h.InvalidField < 0) {
            // These four bytes can be read: IndexVerdict blames an entry only after finding that
            // the whole index lies in the file.
            uint8_t entry[4];
            source.Read(offset + verdict.Field, entry, 4);
            const int64_t index = fixed + AudioTableBytes * h.AudioTracks;
            // The entry's number follows from its place: with the index at 44, a fault at 92 is
            // entry (92 - 44) / 4 = 12.
            h.Fields.push_back(IndexField((verdict.Field - index) / 4, offset + verdict.Field, U32(entry)));
            h.InvalidField = (int)h.Fields.size() - 1;
        }
    }
    return h;
}
