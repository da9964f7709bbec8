#pragma once
// A file without a name in the temporary folder, for bytes that should not be
// held in memory. It is gone as soon as it is closed, also after a crash.
#include <cstdint>

class TScratchFile {
public:
    TScratchFile(); // raises EInOutError
    ~TScratchFile();
    TScratchFile(const TScratchFile&) = delete;
    TScratchFile& operator=(const TScratchFile&) = delete;

    // Both raise EInOutError unless all count bytes were moved.
    void Write(int64_t at, const void* buffer, int count);
    void Read(int64_t at, void* buffer, int count) const;
    void SetSize(int64_t size);
    // Takes the room for count bytes from at on; raises EInOutError.
    void Reserve(int64_t at, int count);

private:
    int FFd = -1;
};
