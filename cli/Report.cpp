#include "Report.h"

#include "CheckText.h"
#include "FactText.h"

#include <cstdio>

#include <nlohmann/json.hpp>

namespace {
struct TColumn {
    const char* Head;
    int Width;
    bool Right;
};

// Wide enough for a video of gigabytes in a container of terabytes, a
// picture of 7680 × 4800 and an hour's duration.
constexpr int Widths[FactColumnCount] = {5, 12, 19, 8, 11, 9, 8, 9, 9, 0};
// With hashes, before the header's verdict: the first 16 hex digits.
const TColumn HashColumn = {"SHA-256", 16, false};
constexpr size_t ShortHash = 16;
// With decoding's verdict, last: the header's is then padded to "ungültig".
const TColumn CheckColumn = {CheckHead, 0, false};
constexpr int VerdictWidth = 8;

std::vector<TColumn> TableColumns(bool hash, bool check)
{
    std::vector<TColumn> columns;
    for (int c = 0; c < FactColumnCount; ++c) columns.push_back({FactHeads[c], Widths[c], FactRightAligned(c)});
    if (hash) columns.insert(columns.end() - 1, HashColumn);
    if (check) {
        columns.back().Width = VerdictWidth;
        columns.push_back(CheckColumn);
    }
    return columns;
}

// Pads to a width in characters, not bytes: "×" and "ä" take one column.
std::string Pad(const std::string& text, int width, bool right)
{
    int chars = 0;
    for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
    const std::string fill(width > chars ? (size_t)(width - chars) : 0, ' ');
    return right ? fill + text : text + fill;
}

std::string Line(const std::vector<std::string>& cells, bool hash, bool check)
{
    const std::vector<TColumn> columns = TableColumns(hash, check);
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) line += "  ";
        line += Pad(cells[i], columns[i].Width, columns[i].Right);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line + "\n";
}

// The length of the valid UTF-8 sequence at text[i], or 0 when it is none.
size_t Utf8Length(const std::string& text, size_t i)
{
    const auto byte = [&](size_t k) { return (unsigned char)text[k]; };
    if (byte(i) < 0x80) return 1;
    size_t length;
    uint32_t code, least;
    if ((byte(i) & 0xE0) == 0xC0) length = 2, code = byte(i) & 0x1F, least = 0x80;
    else if ((byte(i) & 0xF0) == 0xE0) length = 3, code = byte(i) & 0x0F, least = 0x800;
    else if ((byte(i) & 0xF8) == 0xF0) length = 4, code = byte(i) & 0x07, least = 0x10000;
    else return 0;
    if (i + length > text.size()) return 0;
    for (size_t k = i + 1; k < i + length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(k) & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code < least || code > 0x10FFFF || surrogate ? 0 : length;
}

// A name's exact bytes as text: valid UTF-8 as it is, every other byte as
// \xHH and a backslash as \\; empty when the name is valid UTF-8 and needs
// no such field.
std::string EscapedBytes(const std::string& name)
{
    std::string escaped;
    bool valid = true;
    for (size_t i = 0; i < name.size();) {
        const size_t length = Utf8Length(name, i);
        if (length == 0) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", (unsigned char)name[i]);
            escaped += hex;
            valid = false;
            ++i;
        } else {
            escaped += name[i] == '\\' ? std::string("\\\\") : name.substr(i, length);
            i += length;
        }
    }
    return valid ? std::string() : escaped;
}

// What decoding found: whether it plays (null where no decoder exists or
// the video is too large to decode), how far it decoded and why not
// further; the files written, or null.
void AddFindings(nlohmann::json& video, const TDecodeFindings& findings)
{
    using nlohmann::json;
    const auto path = [](const std::string& written) { return written.empty() ? json() : json(written); };
    if (const auto& check = findings.Check) {
        const bool playable = check->Verdict == TDecodeVerdict::Playable;
        const bool judged = playable || check->Verdict == TDecodeVerdict::Damaged;
        video["playable"] = judged ? json(playable) : json();
        video["decoded_frames"] = check->DecodedFrames;
        if (!playable) video["decode_error"] = check->Error;
        else if (!check->Error.empty()) video["decode_note"] = check->Error; // what of it does not decode
    }
    if (findings.Thumbnail) video["thumbnail"] = path(*findings.Thumbnail);
    if (findings.Converted) video["converted"] = path(*findings.Converted);
}

} // namespace

std::string ListHeading(bool hash, bool check)
{
    std::vector<std::string> heads;
    for (const TColumn& c : TableColumns(hash, check)) heads.push_back(c.Head);
    return Line(heads, hash, check);
}

std::string ListRow(const TVideo& video, bool hash, const TDecodeFindings* findings)
{
    std::vector<std::string> cells = FactCells(video);
    if (hash) cells.insert(cells.end() - 1, video.Sha256.empty() ? NoFact : video.Sha256.substr(0, ShortHash));
    if (findings) cells.push_back(findings->Check ? CheckText(*findings->Check) : NoFact);
    return Line(cells, hash, findings != nullptr);
}

std::string JsonDocument(const std::vector<TVideo>& videos, bool hash, bool unique,
                         const std::vector<TDecodeFindings>& findings)
{
    using nlohmann::json;
    json array = json::array();
    for (size_t i = 0; i < videos.size(); ++i) {
        const TVideo& v = videos[i];
        const TVideoHeader& h = v.Header;
        const json header = {{"valid", h.Valid},
                             {"problem", h.Valid ? json() : json(h.Problem)},
                             {"declared_size", h.DeclaredSize},
                             {"frames", h.Frames},
                             {"width", h.Width},
                             {"height", h.Height},
                             {"fps_num", h.FpsNum},
                             {"fps_den", h.FpsDen},
                             {"audio_tracks", h.AudioTracks}};
        json video = {{"file", v.File},
                      {"format", h.Format},
                      {"number", v.Number > 0 ? json(v.Number) : json()},
                      {"offset", v.Offset},
                      {"signature", h.Signature},
                      {"length", v.Length},
                      {"track", v.Track.empty() ? json() : json(v.Track)},
                      {"header", header}};
        if (hash) video["sha256"] = v.Sha256.empty() ? json() : json(v.Sha256);
        if (unique) video["duplicate_of"] = v.DuplicateOf > 0 ? json(v.DuplicateOf) : json();
        if (i < findings.size()) AddFindings(video, findings[i]);
        // Names that are no UTF-8 read with U+FFFD above; their bytes here.
        if (std::string bytes = EscapedBytes(v.File); !bytes.empty()) video["file_bytes"] = bytes;
        if (std::string bytes = EscapedBytes(v.Track); !bytes.empty()) video["track_bytes"] = bytes;
        array.push_back(video);
    }
    return array.dump(4, ' ', false, json::error_handler_t::replace) + "\n";
}
