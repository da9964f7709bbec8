/*
 * Measures an FLV video by walking its tags, as the header names no total length. Judge tests the
 * header, then steps from tag to tag until one does not fit, counting pictures as it goes; the end
 * of the last confirmed tag is the video's end. The first script tag goes to ReadMetadata, which
 * takes the picture size and frame rate from it. Check collects the tag fields while Judge walks,
 * puts the header's fields before them and applies the verdict last.
 */
#include "FlvFormat.h"

#include "BigEndian.h"
#include "FactText.h"
#include "ForwardReader.h"
#include "HeaderFields.h"
#include "PictureLimits.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr int64_t HeaderSize = 9;
constexpr int64_t TagHeader = 11;
constexpr int64_t LargestHeader = 1024;
constexpr uint8_t AudioTag = 8, VideoTag = 9, ScriptTag = 18;
constexpr uint8_t HasAudio = 4, HasVideo = 1;
constexpr int InfoFrame = 5;                 // a video tag's frame type that carries no picture
constexpr int AvcCodec = 7, HevcCodec = 12;  // whose tags carry a packet type first
constexpr int64_t LargestMetadata = 64 * 1024;
constexpr int ShownTags = 8;

// Reads the numbers of an "onMetaData" script tag (AMF0): width, height and
// frame rate, where they are given. Stops at the first value it cannot pass.
void ReadMetadata(const std::vector<uint8_t>& d, TVideoHeader& h)
{
    const size_t n = d.size();
    const char name[] = "\x02\x00\x0AonMetaData";
    // The 13 bytes are the string marker 2, the length 10 and the name. Type 8 is an array with a
    // 4-byte count, so its entries begin at 18; an object, type 3, has no count, and they begin at
    // 14.
    if (n < 17 || std::memcmp(d.data(), name, 13) != 0 || (d[13] != 8 && d[13] != 3)) return;
    double fps = 0;
    for (size_t at = d[13] == 8 ? 18 : 14; at + 3 <= n;) {
        const size_t keyLength = B16(&d[at]);
        if (at + 2 + keyLength + 1 > n) return;
        const std::string key((const char*)&d[at + 2], keyLength);
        at += 2 + keyLength;
        const uint8_t type = d[at++];
        if (type == 0 && at + 8 <= n) {
            const uint64_t bits = B64(&d[at]);
            double value;
            std::memcpy(&value, &bits, 8);
            at += 8;
            // Tested before the casts below, which are defined only for values that fit; NaN fails
            // the comparisons too.
            const bool whole = value >= 1 && value <= UINT32_MAX;
            if (key == "width" && whole) h.Width = (uint32_t)value;
            else if (key == "height" && whole) h.Height = (uint32_t)value;
            else if (key == "framerate" && value > 0 && value < 1000) fps = value;
        } else if (type == 1 && at + 1 <= n) {
            at += 1;
        } else if (type == 2 && at + 2 <= n) {
            at += 2 + B16(&d[at]);
        } else {
            // The end marker, an empty key with type 9, stops the loop here as well.
            break;
        }
    }
    // Kept to three decimals: 29.97 goes in as 29970/1000.
    SetReducedFrameRate(h, (uint64_t)std::llround(fps * 1000), 1000);
}

const char* TagName(uint8_t type)
{
    return type == AudioTag ? "Ton" : type == VideoTag ? "Bild" : type == ScriptTag ? "Skript" : "";
}

TVerdict Judge(const TByteReader& source, int64_t offset, const uint8_t* b, int64_t available, TVideoHeader& h,
               std::vector<THeaderField>* fields)
{
    // Chance bytes until the header and a first tag fit: a program that
    // writes FLV holds the header alone.
    h.Chance = true;
    if (available < HeaderSize) return {"Header reicht über das Dateiende"};
    if (b[4] & ~(HasAudio | HasVideo)) return {"unbekannte Flags", 4};
    const int64_t dataOffset = B32(b + 5);
    if (dataOffset < HeaderSize || dataOffset > LargestHeader) return {"Header-Größe nicht zwischen 9 und 1024", 5};
    h.AudioTracks = b[4] & HasAudio ? 1 : 0;
    TForwardReader reader(source, offset + dataOffset, source.Size());
    const uint8_t* first = reader.Bytes(offset + dataOffset, 4);
    if (!first) return {"Header reicht über das Dateiende"};
    // These 4 bytes stand where later the size of the tag before is given. The first tag begins
    // behind them, at 13 for a header of 9.
    if (B32(first) != 0) return {"erste Vorgänger-Größe nicht 0", dataOffset};
    bool metadata = false;
    int tags = 0;
    int64_t at = offset + dataOffset + 4;
    for (;; ++tags) {
        // A tag's first two bytes of data say whether it holds a picture; a tag
        // with less room than that cannot fit anyway.
        const uint8_t* t = reader.Bytes(at, TagHeader + 2);
        const bool room = t != nullptr;
        if (!room && !(t = reader.Bytes(at, TagHeader))) break;
        const uint8_t type = t[0] & 0x1F;
        const int64_t size = B24(t + 1);
        if ((t[0] & 0xC0) || (type != AudioTag && type != VideoTag && type != ScriptTag) || B24(t + 8) != 0) break;
        // Byte 11 holds the frame type in its upper half and the codec in its lower. For codecs 7
        // and 12 only packet type 1 is a picture: 0x17 0x01 counts, 0x17 0x00, the decoder's
        // setup, does not.
        const bool picture = room && type == VideoTag && size >= 1 && t[11] >> 4 != InfoFrame &&
                             (((t[11] & 15) != AvcCodec && (t[11] & 15) != HevcCodec) || (size >= 2 && t[12] == 1));
        // Listed before the size behind the tag is tested, so the tag at which the walk stops can
        // appear too.
        if (fields && tags < ShownTags) {
            const std::string name = "Tag " + std::to_string(tags + 1) + ": ";
            fields->push_back(NumberField(name + "Art", at, 1, t[0], TagName(type)));
            fields->push_back(NumberField(name + "Größe", at + 1, 3, size, ByteCountText(size)));
        }
        // Only the first script tag within the limit is read; the limit also bounds the buffer,
        // which is allocated before the source's end is tested.
        if (type == ScriptTag && !metadata && size <= LargestMetadata) {
            metadata = true;
            std::vector<uint8_t> data((size_t)size);
            if (at + TagHeader + size > source.Size()) break;
            source.Read(at + TagHeader, data.data(), data.size());
            ReadMetadata(data, h);
        }
        // A tag counts only if the size behind it agrees: one at 13 with 18 bytes of data needs a
        // 29 at 42, and the next begins at 46. On a mismatch at stays put, so the video ends with
        // the tag before.
        const uint8_t* previous = reader.Bytes(at + TagHeader + size, 4);
        if (!previous || B32(previous) != TagHeader + size) break;
        h.Frames += picture ? 1 : 0;
        h.Chance = false;
        at += TagHeader + size + 4;
    }
    h.DeclaredSize = at - offset;
    // Sound alone is refused here, though after one confirmed tag no longer as chance bytes.
    if (h.Frames == 0) return {"kein Bild-Tag"};
    // Width and height come from the metadata, which a file may lack.
    if (h.Width || h.Height) return PictureVerdict(h.Width, h.Height, -1, -1);
    return {};
}
} // namespace

const std::vector<std::string>& TFlvFormat::Signatures() const
{
    static const std::vector<std::string> signatures = {"FLV\x01"};
    return signatures;
}

TVideoHeader TFlvFormat::Check(const TByteReader& source, int64_t offset, THeaderDetail detail) const
{
    uint8_t bytes[HeaderSize] = {};
    int64_t available = 0;
    TVideoHeader h = OpenHeader(Name(), source, offset, bytes, HeaderSize, available);
    h.Signature = "FLV";
    std::vector<THeaderField> tags;
    const TVerdict verdict =
        Judge(source, offset, bytes, available, h, detail == THeaderDetail::Fields ? &tags : nullptr);
    if (detail == THeaderDetail::Fields) {
        std::vector<THeaderField> fields = {
            {"Signatur", offset, 3, "FLV", "Flash Video"},
            NumberField("Version", offset + 3, 1, bytes[3]),
            HexField("Flags", offset + 4, 1, bytes[4], FlagNames(bytes[4], {{HasAudio, "Ton"}, {HasVideo, "Bild"}})),
            NumberField("Header-Größe", offset + 5, 4, B32(bytes + 5), "Bytes"),
        };
        // Where the file ends inside the header, only the fields read in full are shown.
        for (THeaderField& f : fields)
            if (f.Offset + f.Size <= offset + available) h.Fields.push_back(std::move(f));
        h.Fields.insert(h.Fields.end(), tags.begin(), tags.end());
    }
    ApplyVerdict(h, verdict, offset);
    return h;
}
