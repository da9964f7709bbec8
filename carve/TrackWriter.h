#pragma once
// One Track file being written: the bytes go to a fresh temporary file in the
// output folder, which takes the Track file's name only when complete. So a
// run that fails or is stopped leaves neither a short Track file nor the
// temporary one, and the rename replaces whatever entry had that name (a
// link included) without writing through it.
#include "Pass.h"

#include <string>

class TSource;

class TTrackWriter : public TByteSink {
public:
    // Refuses a Track file that is the chosen file itself under another name.
    TTrackWriter(const std::string& path, const TSource& source);
    ~TTrackWriter() override;
    TTrackWriter(const TTrackWriter&) = delete;
    TTrackWriter& operator=(const TTrackWriter&) = delete;

    void Write(const uint8_t* data, size_t count) override;
    // Closes the file and gives it the Track file's name.
    void Commit();
    const std::string& Path() const { return FPath; }

private:
    [[noreturn]] void Fail(const std::string& what, int err);

    std::string FPath;
    std::string FTempPath;
    int FFd = -1;
};
