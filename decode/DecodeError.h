#pragma once
// Why decoding failed, in German words: FFmpeg's own reason where its
// decoders name one, else the meaning of its error code.
#include <stdexcept>
#include <string>

// The video cannot be decoded or written at all; what() is German.
class TDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The caller's progress asked to stop.
class TDecodeStopped : public std::exception {
public:
    const char* what() const noexcept override { return "gestoppt"; }
};

// Collects what FFmpeg's libraries report as errors on this thread while it
// lives; nothing of theirs reaches stderr. One per call that decodes.
class TFFmpegLog {
public:
    TFFmpegLog();
    ~TFFmpegLog();
    TFFmpegLog(const TFFmpegLog&) = delete;
    TFFmpegLog& operator=(const TFFmpegLog&) = delete;

    // Forgets what was reported so far, before the next step.
    void Clear() { FFirst.clear(); }
    // The reason for code in German: the first error reported since Clear
    // where it is known, else code's meaning.
    std::string Reason(int code) const;
    // Whether the first error reported since Clear says english.
    bool Reported(const char* english) const { return FFirst.find(english) != std::string::npos; }

    // Called from FFmpeg's log with one line.
    void Note(const std::string& line);

private:
    std::string FFirst;
    TFFmpegLog* FOuter;
};
