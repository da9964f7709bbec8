#include "UsmWriter.h"

#include "FfmpegWriter.h"

#include <cstring>
#include <string>
#include <utility>

namespace {
using TBytes = std::vector<uint8_t>;

void Put(TBytes& out, uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) out.push_back((uint8_t)(value >> (8 * i)));
}

void PutAt(TBytes& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out[at + (size_t)i] = (uint8_t)(value >> (8 * (3 - i)));
}

// A table of one row whose columns are all 32-bit numbers stored per row,
// but a string column for the file's name.
TBytes UtfTable(const std::string& name, const std::vector<std::pair<std::string, uint32_t>>& columns)
{
    TBytes strings;
    const auto addString = [&](const std::string& s) {
        const size_t at = strings.size();
        strings.insert(strings.end(), s.begin(), s.end());
        strings.push_back(0);
        return (uint32_t)at;
    };
    addString("<NULL>");
    const uint32_t tableName = addString(name);
    TBytes columnDefs, row;
    for (const auto& [column, value] : columns) {
        columnDefs.push_back(0x54); // per row, unsigned 32 bits
        Put(columnDefs, addString(column), 4);
        Put(row, value, 4);
    }
    const uint32_t rowsAt = 24 + (uint32_t)columnDefs.size();
    const uint32_t stringsAt = rowsAt + (uint32_t)row.size();
    const uint32_t dataAt = stringsAt + (uint32_t)strings.size();
    TBytes table = {'@', 'U', 'T', 'F'};
    Put(table, dataAt, 4);
    Put(table, rowsAt, 4);
    Put(table, stringsAt, 4);
    Put(table, dataAt, 4);
    Put(table, tableName, 4);
    Put(table, columns.size(), 2);
    Put(table, row.size(), 2);
    Put(table, 1, 4);
    table.insert(table.end(), columnDefs.begin(), columnDefs.end());
    table.insert(table.end(), row.begin(), row.end());
    table.insert(table.end(), strings.begin(), strings.end());
    return table;
}

// A chunk padded to a multiple of 16 bytes, as CRI's tools write them.
void Chunk(TBytes& out, const char* tag, int kind, const TBytes& payload, uint32_t frameTime = 0,
           uint32_t frameRate = 0)
{
    const size_t padding = (16 - (32 + payload.size()) % 16) % 16;
    out.insert(out.end(), tag, tag + 4);
    Put(out, 24 + payload.size() + padding, 4);
    out.push_back(0);
    out.push_back(24); // the payload's place, counted from behind the size
    Put(out, padding, 2);
    out.push_back(0); // channel
    Put(out, 0, 2);
    out.push_back((uint8_t)kind);
    Put(out, frameTime, 4);
    Put(out, frameRate, 4);
    Put(out, 0, 8);
    out.insert(out.end(), payload.begin(), payload.end());
    out.insert(out.end(), padding, 0);
}

TBytes Text(const char* text)
{
    return TBytes(text, text + std::strlen(text) + 1);
}
} // namespace

std::vector<uint8_t> EncodeUsm(const TUsmVideo& video)
{
    TBytes out;
    // The directory's size field is set once the whole file is known.
    Chunk(out, "CRID", 1, UtfTable("CRIUSF_DIR_STREAM", {{"filesize", 0}, {"stmid", 0}, {"chno", 0}}));
    const uint32_t frames = (uint32_t)video.Pictures.size();
    Chunk(out, "@SFV", 1,
          UtfTable("VIDEO_HDRINFO", {{"width", (uint32_t)video.Width},
                                     {"height", (uint32_t)video.Height},
                                     {"total_frames", frames},
                                     {"framerate_n", (uint32_t)video.FpsNum},
                                     {"framerate_d", (uint32_t)video.FpsDen},
                                     {"mpeg_codec", (uint32_t)video.Codec}}));
    Chunk(out, "@SFV", 2, Text("#HEADER END     ==============="));
    const uint32_t rate = (uint32_t)(100LL * video.FpsNum / video.FpsDen);
    for (uint32_t f = 0; f < frames; ++f) Chunk(out, "@SFV", 0, video.Pictures[f], f * 100, rate);
    Chunk(out, "@SFV", 2, Text("#CONTENTS END   ==============="));
    // The directory's row: its first column, filesize, right after the column definitions.
    PutAt(out, 32 + 8 + 24 + 3 * 5, (uint32_t)out.size());
    return out;
}

TUsmVideo UsmTestVideo(int width, int height, int frames, uint32_t seed)
{
    const TFfmpegVideo mpeg{"mpeg1video", "-c:v mpeg1video", width, height, 30, frames};
    const TBytes stream = FfmpegWrite(mpeg, seed);
    TUsmVideo video;
    video.Width = width;
    video.Height = height;
    // Cut before each picture start code but the first, so that the
    // sequence header travels with the first picture.
    size_t begin = 0;
    bool seenPicture = false;
    for (size_t i = 0; i + 4 <= stream.size(); ++i) {
        if (stream[i] != 0 || stream[i + 1] != 0 || stream[i + 2] != 1 || stream[i + 3] != 0) continue;
        if (seenPicture) {
            video.Pictures.emplace_back(stream.begin() + (long)begin, stream.begin() + (long)i);
            begin = i;
        }
        seenPicture = true;
    }
    video.Pictures.emplace_back(stream.begin() + (long)begin, stream.end());
    return video;
}
