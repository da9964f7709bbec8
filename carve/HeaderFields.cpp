/*
 * Builds the fields and texts that show a video header, and completes the header once a format has
 * judged it. Fields are gathered in whatever order a walk meets them. ApplyVerdict then sorts them
 * by offset before MarkInvalid looks for the one at fault, because InvalidField is an index that a
 * later sort would make wrong.
 */
#include "HeaderFields.h"

#include "FactText.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

THeaderField NumberField(std::string name, int64_t offset, int size, int64_t value, std::string meaning)
{
    return {std::move(name), offset, size, std::to_string(value), std::move(meaning)};
}

THeaderField HexField(std::string name, int64_t offset, int size, uint32_t value, std::string meaning)
{
    char text[16];
    // Pads to two digits per byte of the field: size 2 with value 0x1f gives 0x001f.
    std::snprintf(text, sizeof text, "0x%0*x", 2 * size, value);
    return {std::move(name), offset, size, text, std::move(meaning)};
}

void AddFieldsBefore(TVideoHeader& header, std::vector<THeaderField> fields, int64_t end)
{
    for (THeaderField& f : fields)
        if (f.Offset + f.Size <= end) header.Fields.push_back(std::move(f));
}

TVideoHeader OpenHeader(std::string format, const TByteReader& source, int64_t offset, uint8_t* bytes, int64_t size,
                        int64_t& available)
{
    // An offset at or past the end of the file gives 0, so the signature comes out empty.
    available = std::clamp<int64_t>(source.Size() - offset, 0, size);
    source.Read(offset, bytes, (size_t)available);
    TVideoHeader h;
    h.Format = std::move(format);
    h.Signature = SignatureText(bytes, available);
    return h;
}

std::string SignatureText(const uint8_t* bytes, int64_t available)
{
    std::string text;
    for (int64_t i = 0; i < std::min<int64_t>(4, available); ++i)
        text += bytes[i] >= 0x20 && bytes[i] < 0x7f ? (char)bytes[i] : '?';
    return text;
}

std::string HexBytesText(const uint8_t* bytes, int64_t count)
{
    std::string text;
    char hex[4];
    for (int64_t i = 0; i < count; ++i) {
        std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
        text += (i ? " " : "") + std::string(hex);
    }
    return text;
}

std::string PictureText(uint32_t width, uint32_t height)
{
    return "Bild: " + PictureSizeText(width, height);
}

std::string FrameRateText(uint64_t num, uint64_t den)
{
    const std::string fraction = std::to_string(num) + "/" + std::to_string(den);
    // Without a denominator only the fraction is shown, since there is no rate to compute.
    return den == 0 ? fraction : fraction + " = " + Decimal((double)num / den, 2) + " Bilder/s";
}

std::string FlagNames(uint32_t flags, const std::vector<std::pair<uint32_t, const char*>>& names)
{
    std::string text;
    for (const auto& [bit, name] : names)
        if (flags & bit) text += (text.empty() ? "" : ", ") + std::string(name);
    // Set bits that have no name in the list give an empty text, so "keine" appears for flags of 0
    // alone.
    return text.empty() && flags == 0 ? "keine" : text;
}

void MarkInvalid(TVideoHeader& header, int64_t offset)
{
    const auto& fields = header.Fields;
    const auto at =
        std::find_if(fields.begin(), fields.end(), [&](const THeaderField& f) { return f.Offset == offset; });
    header.InvalidField = at == fields.end() ? -1 : (int)(at - fields.begin());
}

void ApplyVerdict(TVideoHeader& header, const TVerdict& verdict, int64_t offset)
{
    header.Problem = verdict.Problem;
    header.Valid = verdict.Problem.empty();
    std::stable_sort(header.Fields.begin(), header.Fields.end(),
                     [](const THeaderField& a, const THeaderField& b) { return a.Offset < b.Offset; });
    if (verdict.Field >= 0) MarkInvalid(header, offset + verdict.Field);
}

void SetReducedFrameRate(TVideoHeader& header, uint64_t num, uint64_t den)
{
    if (num == 0 || den == 0) return;
    const uint64_t common = std::gcd(num, den);
    num /= common;
    den /= common;
    // Both terms are halved together, rounding down, to keep the ratio close: 6000000000/7 becomes
    // 3000000000/3. The lower bound of 1 keeps either from reaching 0.
    while (num > UINT32_MAX || den > UINT32_MAX) {
        num = std::max<uint64_t>(num >> 1, 1);
        den = std::max<uint64_t>(den >> 1, 1);
    }
    header.FpsNum = (uint32_t)num;
    header.FpsDen = (uint32_t)den;
}
