/*
 * Turns a video description into an ffmpeg shell command, runs it into a temporary file and
 * returns the bytes read back from it. The same command text, built without a file name, is the
 * cache key, so seeds 10 and 370, which give one hue, share a result.
 */
#include "FfmpegWriter.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <stdexcept>
#include <unistd.h>

namespace {
std::string Command(const TFfmpegVideo& video, uint32_t seed, const std::string& file)
{
    const std::string size = std::to_string(video.Width) + "x" + std::to_string(video.Height);
    std::string command = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=s=" + size + ":r=" +
                          std::to_string(video.Rate) + ",hue=h=" + std::to_string(seed % 360);
    // The sine source has no end of its own, so its length is set to that of the picture: 5 frames
    // at 25 a second make 0.2 s.
    if (video.Codecs.find("-c:a") != std::string::npos)
        command += " -f lavfi -i sine=r=" + std::to_string(video.AudioRate) +
                   ":d=" + std::to_string((double)video.Frames / video.Rate);
    return command + " -frames:v " + std::to_string(video.Frames) + " " + video.Codecs + " -f " + video.Muxer + " " +
           file + " 2>&1";
}

std::vector<uint8_t> Run(const TFfmpegVideo& video, uint32_t seed)
{
    char file[] = "/tmp/reeltrawl-ffmpeg-XXXXXX";
    const int fd = ::mkstemp(file);
    if (fd < 0) throw std::runtime_error("no temporary file for ffmpeg");
    ::close(fd);
    const std::string command = Command(video, seed, file);
    std::string messages;
    // Stays -1 if the shell cannot be started, so that the check below throws then too.
    int status = -1;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) messages.append(buffer, n);
        status = ::pclose(pipe);
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ::unlink(file);
    if (status != 0 || bytes.empty()) throw std::runtime_error("ffmpeg failed: " + command + "\n" + messages);
    return bytes;
}
} // namespace

std::vector<uint8_t> FfmpegWrite(const TFfmpegVideo& video, uint32_t seed)
{
    static std::mutex lock;
    static std::map<std::string, std::vector<uint8_t>> written;
    const std::string key = Command(video, seed, "");
    // Held while ffmpeg runs, so a second caller waits and finds the bytes. A failed run throws
    // before anything is stored, and the next call tries again.
    std::lock_guard<std::mutex> guard(lock);
    auto at = written.find(key);
    if (at == written.end()) at = written.emplace(key, Run(video, seed)).first;
    return at->second;
}
