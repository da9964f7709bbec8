#pragma once
// The decoding module as a program loads it with dlopen: one entry point
// and plain C types, so that neither exceptions nor C++ objects cross
// between the program and the module, which may each carry their own C++
// library.
#include <cstddef>
#include <cstdint>

extern "C" {

// What a call returns.
enum TDecodeStatus {
    DecodeDone = 0,    // the result holds the verdict
    DecodeFailed = 1,  // the file cannot be read or written: the result's Error says why
    DecodeStopped = 2, // progress asked to stop
};

struct TDecodeResult {
    int Verdict; // a TDecodeVerdict
    int64_t DecodedFrames;
    int64_t Frames;
    char Error[512]; // German, UTF-8: the verdict's reason, or the failure's
};

// Told the frames decoded of the frames the video lists; nonzero stops.
typedef int (*TDecodeProgressCall)(void* context, int64_t done, int64_t total);

// Each call reads only the length bytes at offset of the file at path.
struct TDecodeModule {
    int Version;
    // Decodes every frame.
    int (*Check)(const char* path, int64_t offset, int64_t length, TDecodeProgressCall progress, void* context,
                 TDecodeResult* result);
    // Writes the first frame to png; the verdict says Playable when it did.
    int (*Thumbnail)(const char* path, int64_t offset, int64_t length, const char* png, TDecodeResult* result);
    // Writes the whole video to target in format ("mp4"), when it plays.
    int (*Convert)(const char* path, int64_t offset, int64_t length, const char* format, const char* target,
                   TDecodeProgressCall progress, void* context, TDecodeResult* result);
};

typedef const TDecodeModule* (*TDecodeModuleEntry)(void);
const TDecodeModule* ReeltrawlDecodeModule(void);
}

// The entry's name for dlsym, and the version of TDecodeModule it returns.
constexpr const char* DecodeModuleEntryName = "ReeltrawlDecodeModule";
constexpr int DecodeModuleVersion = 1;
