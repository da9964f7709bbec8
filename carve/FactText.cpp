/*
 * Turns offsets, lengths, rates and verdicts into German display text. FactCells builds a whole
 * row: it asks the small formatters for the texts, puts a dash where a fact is missing and stores
 * each cell under its TFactColumn index. GroupedNumber sets the thousands points for byte counts,
 * frame counts and decimal offsets alike. The functions keep no state, so they can be called in
 * any order.
 */
#include "FactText.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

const char* const NoFact = "–";

// Stands in the order of TFactColumn: a column moved there must move here too, or heads and cells
// drift apart.
const char* const FactHeads[FactColumnCount] = {"Nr.",      "Offset", "Länge", "Signatur",  "Bild",
                                                "Frames",   "Bilder/s", "Dauer", "Tonspuren", "Urteil"};

std::string OffsetText(int64_t offset)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%" PRIX64, (uint64_t)offset);
    return text;
}

std::string DecimalOffsetText(int64_t offset)
{
    return GroupedNumber(offset) + " dezimal";
}

std::string GroupedNumber(int64_t value)
{
    // Negating as unsigned keeps the smallest int64_t defined, whose positive counterpart does not
    // fit the signed type.
    const std::string digits = std::to_string(value < 0 ? -(uint64_t)value : (uint64_t)value);
    std::string text = value < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        // A point goes in where a multiple of three digits is left: 1234567 gets one before the 2
        // (six left) and one before the 5 (three left), giving 1.234.567.
        if (i > 0 && (digits.size() - i) % 3 == 0) text += '.';
        text += digits[i];
    }
    return text;
}

std::string ByteCountText(int64_t count)
{
    return GroupedNumber(count) + (count == 1 ? " Byte" : " Bytes");
}

std::string Decimal(double value, int places)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", places, value);
    std::string result = text;
    std::replace(result.begin(), result.end(), '.', ',');
    return result;
}

std::string PictureSizeText(uint32_t width, uint32_t height)
{
    return std::to_string(width) + " × " + std::to_string(height);
}

std::string DurationText(double seconds)
{
    // From 59.95 on, one decimal could round up to 60,0 s; the whole-second form gives 1:00
    // instead.
    if (seconds < 59.95) return Decimal(seconds, 1) + " s";
    // Whole seconds without std::lround, whose maths library every call of
    // reeltrawl-cli would load: a double from 2^52 on is whole already.
    const long total = (long)(seconds < 0x1p52 ? seconds + 0.5 : std::min(seconds, 9e18));
    char text[32];
    if (total >= 3600) std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    else std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

std::string VerdictText(const TVideoHeader& header)
{
    return header.Valid ? "gültig" : "ungültig: " + header.Problem;
}

bool FactRightAligned(int column)
{
    switch (column) {
    case FactNumber: case FactOffset: case FactLength: case FactFrames: case FactRate: case FactDuration: case FactAudio:
        return true;
    default: return false;
    }
}

std::vector<std::string> FactCells(const TVideo& video)
{
    const TVideoHeader& h = video.Header;
    // The argument is built before Valid is looked at, so each text must cope with an invalid
    // header's values, such as a frame rate denominator of 0.
    const auto fact = [&](const std::string& text) { return h.Valid ? text : NoFact; };
    std::string verdict = VerdictText(h);
    if (video.DuplicateOf > 0) verdict += ", gleich Nr. " + std::to_string(video.DuplicateOf);
    std::vector<std::string> cells(FactColumnCount);
    cells[FactNumber] = video.Number > 0 ? std::to_string(video.Number) : NoFact;
    cells[FactOffset] = OffsetText(video.Offset);
    cells[FactLength] = video.Length > 0 ? ByteCountText(video.Length) : NoFact;
    cells[FactSignature] = h.Signature;
    cells[FactPicture] = fact(PictureSizeText(h.Width, h.Height));
    cells[FactFrames] = fact(GroupedNumber(h.Frames));
    cells[FactRate] = fact(h.FpsDen ? Decimal((double)h.FpsNum / h.FpsDen, 2) : NoFact);
    cells[FactDuration] = fact(DurationText(h.Duration()));
    cells[FactAudio] = fact(std::to_string(h.AudioTracks));
    cells[FactVerdict] = verdict;
    return cells;
}
