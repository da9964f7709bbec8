#pragma once
// One Track file being written: the bytes go to a fresh temporary file in the
// output folder, which takes the Track file's name only when complete. So a
// run that fails or is stopped leaves neither a short Track file nor the
// temporary one, and the rename replaces whatever entry had that name (a
// link included) without writing through it. The name is given last, as the
// videos are numbered in the order they are reported.
#include <cstddef>
#include <cstdint>
#include <string>

// A temporary file that could not be made or written; the message names the
// Track file, once its name is known.
struct TTrackFailure {
    std::string What; // "erstellt", "geschrieben"
    int Error;        // errno
    std::string Message(const std::string& path) const;
};

class TTrackWriter {
public:
    // In folder (empty or ending in '/'); throws TTrackFailure.
    explicit TTrackWriter(const std::string& folder);
    ~TTrackWriter();
    TTrackWriter(const TTrackWriter&) = delete;
    TTrackWriter& operator=(const TTrackWriter&) = delete;

    // These throw TTrackFailure.
    void Write(const uint8_t* data, size_t count);
    // Closes the complete file.
    void Close();
    // Gives the closed file the Track file's name path.
    void Commit(const std::string& path);

private:
    std::string FTempPath;
    int FFd = -1;
};
