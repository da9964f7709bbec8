#pragma once
// A document of pieces over a file opened for reading only: the file's bytes
// stay where they are, the bytes edits put in are kept in memory, and the
// piece table (PieceTable.h) says which run comes from where. Opening costs
// nothing per byte of the file, and no disk is used for a copy.
#include "ByteModel.h"
#include "Exceptions.h"
#include "Files.h"
#include "PageBuffer.h"
#include "PatchJournal.h"
#include "PieceTable.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A read found the file shorter than the document took it to be: another
// program cut it. The document has already dropped what it no longer has.
class EFileShortened : public Exception {
public:
    using Exception::Exception;
};

// What stat says of a file, to tell whether another program changed it.
struct TDiskState {
    int64_t Size = -1, ModifiedNs = -1, ChangedNs = -1;
    TFileId Id;
    bool operator==(const TDiskState& o) const
    {
        return Size == o.Size && ModifiedNs == o.ModifiedNs && ChangedNs == o.ChangedNs && Id == o.Id;
    }
};

class TPieceDocument : public TByteModel {
public:
    // Opens the file; raises as TReadFile does.
    explicit TPieceDocument(const std::string& fileName);

    const std::string& FileName() const { return FFileName; }

    int64_t DataSize() override { return FTable.Size(); }
    void SetDataSize(int64_t size) override;
    void ReadBuffer(void* buffer, int64_t pos, int64_t count) override;
    void WriteBuffer(const void* buffer, int64_t pos, int64_t count) override;
    void MoveData(int64_t source, int64_t target, int64_t count) override;

    // Puts count bytes of data in place of the oldCount bytes at pos, as one step to undo.
    void Replace(int64_t pos, int64_t oldCount, const uint8_t* data, int64_t count);
    bool CanUndo() const { return FTable.CanUndo(); }
    bool CanRedo() const { return FTable.CanRedo(); }
    TPieceChange Undo() { return FTable.Undo(); }
    TPieceChange Redo() { return FTable.Redo(); }
    // The document differs from the file as last opened or saved.
    bool Modified() const { return FTable.State() != FSavedState; }
    // Whether the byte at pos is not the file's byte at that place: put in
    // by an edit, or moved there.
    bool IsChanged(int64_t pos) const;

    const TPieceTable& Table() const { return FTable; }

    // Told when the file turned out shorter than it was: the document's runs
    // of the file past its new end are gone, the bytes edits put in stay,
    // and so do the steps to undo go, as they may hold what is gone. The read
    // that found it raises EFileShortened; saving then writes the file anew.
    std::function<void()> OnFileShortened;

    // Saving (PieceSave.cpp). Writes the document's first length bytes to
    // its file: with the size unchanged only the changed runs, in place and
    // journalled (PatchJournal.h); else the file anew (FileReplacement.h),
    // after which the document is the new file, with nothing to undo, and
    // the bytes past length. Raises EInOutError; the document stays as it was.
    void Save(int64_t length);
    void Save() { Save(DataSize()); }
    // The same to another file, or to its own; the document then shows that file.
    void SaveAs(const std::string& fileName, int64_t length);
    // Whether another program changed the file since it was opened or last
    // saved: its size, modification or change time, device or inode differs.
    bool ChangedOnDisk() const;
    // Learns a file cut shorter since it was read: raises EFileShortened
    // when it is, as a read past its new end would.
    void CheckFileSize();

private:
    // The runs before length where the document's bytes are not the file's,
    // at most limit bytes in all; false when there are more.
    bool ChangedRuns(int64_t length, int64_t limit, std::vector<TPatchRun>& runs);
    // Writes the file anew and shows it followed by the bytes past length.
    void Rewrite(const std::string& fileName, int64_t length);
    void WriteWhole(const std::string& fileName, int64_t length);
    // Shows the file as it is now followed by the tail, with nothing to undo.
    void Reopen(const std::string& fileName, const std::vector<uint8_t>& tail);
    void NoteFileState();
    // Appends bytes to the added buffer and returns the piece that reads them.
    TPiece Add(const void* data, int64_t count);
    void ReadPiece(const TPiece& piece, int64_t offset, uint8_t* out, int64_t count);
    // The count bytes of the file at at; the one place the document reads it.
    void ReadFile(int64_t at, uint8_t* out, int64_t count);
    // Drops the runs of the file past its end of now, and raises EFileShortened.
    [[noreturn]] void LoseFileEnd(int64_t fileSize);

    std::string FFileName;
    std::unique_ptr<TReadFile> FFile;
    std::vector<uint8_t> FAdded;
    mutable TPageBuffer FBounce; // file bytes on their way to a buffer off the page grid
    TPieceTable FTable;
    uint64_t FSavedState = 0;
    int64_t FFileSize = 0;    // as the document reads the file
    bool FFileShortened = false; // the file lost bytes the document still had
    TDiskState FDiskState; // the file under the name when opened or last saved
};
