#pragma once
// The document of a hex editor: its bytes in a temporary working copy on disk,
// the one 64 KiB read window that drawing and search read through, the cached
// size, the marks of changed bytes, and the search over the whole document.
// No widget: it can be used and tested on its own.
#include "ByteModel.h"
#include "Classes.h"
#include "Files.h"

#include <memory>
#include <string>
#include <vector>

// The largest document: positions are signed 32-bit.
constexpr int64_t MaxDocumentSize = 2147483647;

// A fresh name in the temporary folder for a working copy: 8 hex digits and ".HEXW".
std::string MakeTempFileName();
// Whether the name is a regular file that can be opened for reading.
bool CheckFileAccess(const std::string& fileName);

class THexDocument : public TByteModel {
public:
    static constexpr int WindowSize = 65536;

    THexDocument();
    ~THexDocument() override;
    THexDocument(const THexDocument&) = delete;
    THexDocument& operator=(const THexDocument&) = delete;

    // Makes a full copy of the open file the document. On any failure,
    // progress raising included, the working copy is deleted, the document
    // is empty and the error passes on.
    void LoadFrom(const TReadFile& source, const TCopyProgress& progress);
    // Closes the working copy, emptied; the file stays on disk for reuse.
    void FreeStorage();
    // Opens a new empty working copy when none is open.
    void EnsureStream();
    const std::string& WorkFileName() const { return FWorkFileName; }
    // The open working copy, to copy it whole; -1 when none is open.
    int WorkHandle() const { return FWorkStream ? FWorkStream->Handle() : -1; }

    // The working copy never holds more than MaxDocumentSize bytes.
    int64_t DataSize() override;
    void SetDataSize(int64_t size) override;
    void ReadBuffer(void* buffer, int64_t pos, int64_t count) override;
    void WriteBuffer(const void* buffer, int64_t pos, int64_t count) override;
    void MoveData(int64_t source, int64_t target, int64_t count) override;
    void Reserve(int64_t pos, int64_t count) override { FWorkStream->Reserve(pos, count); }

    // Makes the window cover pos and the lineLength - 1 bytes after it.
    void LoadCache(int pos, int lineLength);
    // Patches the window after a one-byte write when it holds the line at pos.
    void UpdateCache(int pos, uint8_t b, int lineLength);
    // A byte inside the window loaded last.
    uint8_t WindowByte(int pos) const { return FCache[pos - FCacheStart]; }
    int CacheStart() const { return FCacheStart; }
    // Forgets the window and with it the cached size.
    void DropWindow();

    const TBits& ChangedBytes() const { return FChangedBytes; }
    void MarkChanged(int pos) { FChangedBytes.Set(pos, true); }
    void ClearChanged(int pos)
    {
        if (pos < FChangedBytes.Size()) FChangedBytes.Set(pos, false);
    }
    // Edits at pos keep only the marks before it.
    void ForgetChangesFrom(int pos);

    // Position of the first occurrence of pattern starting in fromPos ..
    // toPos - count + 1, or -1. With ignoreCase the document's bytes are
    // compared ANSI lower-cased, so the pattern must already be. The range
    // lies inside the document. The window ends up at the last place searched.
    int Find(const uint8_t* pattern, int count, int fromPos, int toPos, bool ignoreCase);

private:
    void CreateWorkStream();
    bool OwnsFileUnderName() const;

    std::unique_ptr<TFileStream> FWorkStream;
    std::string FWorkFileName;
    TFileId FWorkFileId; // the file this document made under FWorkFileName
    std::vector<uint8_t> FCache;
    int FCacheStart = -1;
    int FSizeCache = -1;
    TBits FChangedBytes;
};
