#pragma once
// What the tests of a video format share: the bytes in memory as a reader,
// and FFmpeg's own tools run on a written video, an independent check of
// the writer and of the facts the header check reports.
#include "MemoryReader.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

// Everything a command writes to its standard output.
inline std::vector<uint8_t> CommandOutput(const std::string& command)
{
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::vector<uint8_t> out;
    uint8_t block[65536];
    for (size_t n; (n = std::fread(block, 1, sizeof block, pipe)) > 0;) out.insert(out.end(), block, block + n);
    ::pclose(pipe);
    return out;
}

// ffprobe's line on the first video stream, read with the demuxer:
// "codec,width,height,frames decoded".
inline std::string ProbeVideo(const std::string& path, const std::string& demuxer)
{
    const std::vector<uint8_t> out =
        CommandOutput("ffprobe -v error -f " + demuxer + " -count_frames -select_streams v:0 -of csv=p=0 "
                      "-show_entries stream=codec_name,width,height,nb_read_frames " + path + " 2>&1");
    std::string line(out.begin(), out.end());
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

// Every frame of the first video stream as FFmpeg decodes it, in pixfmt
// ("rgb24", "yuv444p"), one frame after another. Some demuxers end a stream
// read to its end with an error: only the frames count.
inline std::vector<uint8_t> DecodedFrames(const std::string& path, const std::string& demuxer, const std::string& pixfmt)
{
    return CommandOutput("ffmpeg -v error -f " + demuxer + " -i " + path + " -map 0:v:0 -fps_mode passthrough -f rawvideo -pix_fmt " +
                         pixfmt + " - 2>/dev/null");
}
