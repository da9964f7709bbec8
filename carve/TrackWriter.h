#pragma once
// One Track file being written: the bytes go to a fresh temporary file in the
// output folder, which takes the Track file's name only when complete. So a
// run that fails or is stopped leaves neither a short Track file nor the
// temporary one, and the rename replaces whatever entry had that name (a
// link included) without writing through it.
#include <cstddef>
#include <cstdint>
#include <string>

class TTrackWriter {
public:
    explicit TTrackWriter(const std::string& path);
    ~TTrackWriter();
    TTrackWriter(const TTrackWriter&) = delete;
    TTrackWriter& operator=(const TTrackWriter&) = delete;

    void Write(const uint8_t* data, size_t count);
    // Closes the complete file.
    void Close();
    // Gives the closed file the Track file's name.
    void Commit();
    const std::string& Path() const { return FPath; }

private:
    [[noreturn]] void Fail(const std::string& what, int err);

    std::string FPath;
    std::string FTempPath;
    int FFd = -1;
};
