/*
 * Holds the one list of formats that the exact cut knows, and what is derived from it. FormatAt
 * compares bytes with the signatures in the list's order, while ExactFormatsText writes the same
 * list out for people. MayBeginAt reads a video's first bytes and leaves the judgement to the
 * format itself.
 */
#include "VideoFormat.h"

#include "AsfFormat.h"
#include "AviFormat.h"
#include "BinkFormat.h"
#include "ByteReader.h"
#include "EaFormat.h"
#include "FilmFormat.h"
#include "FlicFormat.h"
#include "FlvFormat.h"
#include "HeaderFields.h"
#include "MatroskaFormat.h"
#include "MpegPsFormat.h"
#include "MveFormat.h"
#include "OggFormat.h"
#include "QuickTimeFormat.h"
#include "RoqFormat.h"
#include "SmackerFormat.h"
#include "ThpFormat.h"
#include "UsmFormat.h"
#include "VqaFormat.h"

#include <algorithm>
#include <cctype>
#include <cstring>

// The default title is Name() with a capital, "bink" becoming "Bink"; it needs a name that is not
// empty. The cast is there because toupper is undefined for negative values.
std::string TVideoFormat::Title() const
{
    std::string title = Name();
    title[0] = (char)std::toupper((unsigned char)title[0]);
    return title;
}

// The formats are static, so the pointers handed out stay valid while the program runs. The order
// matters: where two signatures match the same bytes, FormatAt returns the format listed first.
const std::vector<const TVideoFormat*>& ExactFormats()
{
    static const TBinkFormat bink;
    static const TSmackerFormat smacker;
    static const TMveFormat mve;
    static const TVqaFormat vqa;
    static const TMpegPsFormat mpegPs;
    static const TThpFormat thp;
    static const TEaFormat ea;
    static const TRoqFormat roq;
    static const TFilmFormat film;
    static const TFlicFormat flic;
    static const TUsmFormat usm;
    static const TAviFormat avi;
    static const TQuickTimeFormat quickTime;
    static const TMatroskaFormat matroska;
    static const TOggFormat ogg;
    static const TFlvFormat flv;
    static const TAsfFormat asf;
    // The game formats, then the general containers games ship.
    static const std::vector<const TVideoFormat*> formats = {
        &bink, &smacker, &mve, &vqa,       &mpegPs,   &thp, &ea,  &roq,
        &film, &flic,    &usm, &avi,       &quickTime, &matroska, &ogg, &flv, &asf};
    return formats;
}

std::string SignatureText(const std::string& signature)
{
    // Runs of three letters or more read as text ("Interplay MVE File 1A 00");
    // every other byte in hex, as a lone letter among bytes would mislead.
    std::string text;
    for (size_t at = 0; at < signature.size();) {
        size_t run = at;
        while (run < signature.size() && signature[run] >= 0x20 && signature[run] < 0x7F) ++run;
        // In a run of two letters the first goes out in hex, and the next pass sees a run of one,
        // so the second does too. The bytes 1A 45 DF A3 thus read "1A 45 DF A3", not "1A E DF A3".
        const bool letters = run - at >= 3;
        const size_t end = letters ? run : at + 1;
        text += (text.empty() ? "" : " ") +
                (letters ? signature.substr(at, end - at)
                         : HexBytesText((const uint8_t*)signature.data() + at, 1));
        at = end;
    }
    return text;
}

std::string ExactFormatsText()
{
    std::string text;
    for (const TVideoFormat* format : ExactFormats()) {
        std::string signatures;
        for (const std::string& signature : format->Signatures())
            signatures += (signatures.empty() ? "" : ", ") + SignatureText(signature);
        // The offset is named only where the signature does not begin the video.
        if (format->SignatureOffset() != 0) signatures += " bei Byte " + std::to_string(format->SignatureOffset());
        text += (text.empty() ? "" : ", ") + format->Title() + " (" + signatures + ")";
    }
    return text;
}

// A signature that would reach beyond count does not match, so a short rest at the end of a file
// can be passed as it is.
const TVideoFormat* FormatAt(const uint8_t* bytes, size_t count)
{
    for (const TVideoFormat* format : ExactFormats()) {
        const size_t at = (size_t)format->SignatureOffset();
        for (const std::string& signature : format->Signatures())
            if (at + signature.size() <= count && std::memcmp(bytes + at, signature.data(), signature.size()) == 0)
                return format;
    }
    return nullptr;
}

// start must not lie behind the source's end, as count would then come from a negative number.
// Near the end fewer than SignatureSpan bytes are read, and the format is told how many.
bool MayBeginAt(const TVideoFormat& format, const TByteReader& source, int64_t start)
{
    uint8_t head[SignatureSpan];
    const size_t count = (size_t)std::min<int64_t>(SignatureSpan, source.Size() - start);
    source.Read(start, head, count);
    return format.MayBegin(head, count);
}
