#pragma once
// One Track file being written: the bytes go to an unnamed file in the output
// folder (O_TMPFILE), which is linked under the Track file's name only when
// complete. So a run that fails, is stopped or is killed leaves neither a
// short Track file nor anything else; a Track file already there (a link
// included) is replaced by a rename, never written through. A file system
// without unnamed files gets a hidden name of this process instead
// (".reeltrawl.PID.N.tmp"), which the next run that holds the folder's lock
// removes should this process die before it is renamed.
#include <cstddef>
#include <cstdint>
#include <string>

// A Track file that could not be made or written; the message names it.
struct TTrackFailure {
    std::string What; // "erstellt", "geschrieben"
    int Error;        // errno
    std::string Message(const std::string& path) const;
};

class TTrackWriter {
public:
    // In folder (empty or ending in '/'); throws TTrackFailure.
    explicit TTrackWriter(const std::string& folder);
    ~TTrackWriter(); // an uncommitted file goes
    TTrackWriter(const TTrackWriter&) = delete;
    TTrackWriter& operator=(const TTrackWriter&) = delete;

    // These throw TTrackFailure. A write of a page or more begins on a page
    // of the file (PageBuffer.h).
    void Write(const uint8_t* data, size_t count);
    // head, then data, in one write.
    void Write(const uint8_t* head, size_t headCount, const uint8_t* data, size_t count);
    // Gives the complete file the Track file's name path and closes it; a
    // file already at path is replaced only when replace says so (else
    // TTrackFailure with EEXIST).
    void Commit(const std::string& path, bool replace = true);
    // The file's descriptor, for writes at offsets of its own (a converted
    // video's index is written last and its sizes patched at its start).
    int Fd() const { return FFd; }

    // Whether name is a hidden file this writer makes, and of which process.
    static bool IsTemporaryName(const char* name, long& pid);

private:
    int Link(const std::string& path) const; // 0 or errno
    void Close();

    std::string FFolder;
    std::string FTempPath; // the hidden name, while the file has one
    int FFd = -1;
    int64_t FSize = 0; // written so far
};
