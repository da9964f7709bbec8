#include "FfmpegWriter.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

std::vector<uint8_t> WriteWithFfmpeg(const TFfmpegVideo& video, uint32_t seed)
{
    char path[] = "/tmp/reeltrawl-ffmpeg-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) throw std::runtime_error("no temporary file for ffmpeg");
    ::close(fd);
    // A cellular automaton seeded by seed: pictures that differ per seed and
    // change from frame to frame, as a video's do.
    const std::string size = std::to_string(video.Width) + "x" + std::to_string(video.Height);
    const std::string pictures =
        video.Frames == 0 ? "" : " -f lavfi -i 'cellauto=s=" + size + ":rate=10:seed=" + std::to_string(seed) + "'";
    const std::string sound = video.Sound ? " -f lavfi -i sine=duration=0.5" : "";
    const std::string frames = video.Frames == 0 ? "" : " -frames:v " + std::to_string(video.Frames);
    const std::string command = "ffmpeg -nostdin -loglevel error -y" + pictures + sound + frames +
                                " -fflags +bitexact -flags:v +bitexact " + video.Options + " -f " + video.Muxer + " " +
                                path;
    const int status = std::system(command.c_str());
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ::unlink(path);
    if (status != 0 || bytes.empty()) throw std::runtime_error("ffmpeg failed: " + command);
    return bytes;
}
