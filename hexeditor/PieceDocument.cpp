/*
 * Shows a file as a row of pieces: edits change only the piece table, and the bytes they put in
 * are appended to FAdded. ReadBuffer walks the pieces from a position, and ReadPiece fills each
 * stretch with zeros, added bytes or, through ReadFile, bytes of the file. When the file turns out
 * to be cut short, LoseFileEnd rebuilds the table from what is left and throws.
 */
#include "PieceDocument.h"

#include "Exceptions.h"
#include "PageBuffer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

TPieceDocument::TPieceDocument(const std::string& fileName)
    : FFileName(fileName), FFile(std::make_unique<TReadFile>(fileName)), FFileSize(FFile->Size())
{
    // A table just reset is in state 0, which FSavedState holds from the start, so a newly opened
    // document is not modified.
    FTable.Reset(FFileSize);
    NoteFileState();
}

// Pieces and undo steps hold offsets into FAdded, so it may reallocate, but an edit taken back
// must leave its bytes there. The data must not lie in FAdded itself.
TPiece TPieceDocument::Add(const void* data, int64_t count)
{
    const int64_t start = (int64_t)FAdded.size();
    const auto* bytes = static_cast<const uint8_t*>(data);
    FAdded.insert(FAdded.end(), bytes, bytes + count);
    return {TPieceSource::Added, start, count};
}

void TPieceDocument::Replace(int64_t pos, int64_t oldCount, const uint8_t* data, int64_t count)
{
    std::vector<TPiece> pieces;
    if (count > 0) pieces.push_back(Add(data, count));
    FTable.Replace(pos, oldCount, std::move(pieces));
}

void TPieceDocument::SetDataSize(int64_t size)
{
    const int64_t old = FTable.Size();
    if (size > old) FTable.Replace(old, 0, {{TPieceSource::Zeros, 0, size - old}});
    else if (size < old) FTable.Replace(size, old - size, {});
}

void TPieceDocument::WriteBuffer(const void* buffer, int64_t pos, int64_t count)
{
    Replace(pos, count, static_cast<const uint8_t*>(buffer), count);
}

// Only descriptions of pieces are copied, no bytes. The slice is taken before the target is
// replaced, so the two ranges may overlap.
void TPieceDocument::MoveData(int64_t source, int64_t target, int64_t count)
{
    if (count <= 0 || source == target) return;
    FTable.Replace(target, count, FTable.Slice(source, count));
}

void TPieceDocument::ReadPiece(const TPiece& piece, int64_t offset, uint8_t* out, int64_t count)
{
    switch (piece.Source) {
    case TPieceSource::Zeros: std::memset(out, 0, (size_t)count); return;
    case TPieceSource::Added: std::memcpy(out, FAdded.data() + piece.Start + offset, (size_t)count); return;
    case TPieceSource::File: break;
    }
    const int64_t at = piece.Start + offset;
    if (count < (int64_t)PageSize() || OnPageGrid(out, at)) {
        ReadFile(at, out, count);
        return;
    }
    // Off the file's page grid the kernel copies slowly on some machines: the
    // bytes come through the document's own buffer, which is on it.
    constexpr int64_t BounceSize = 64 * 1024;
    FBounce.Reserve((size_t)BounceSize);
    for (int64_t done = 0; done < count;) {
        const int64_t n = std::min(count - done, BounceSize);
        uint8_t* const bytes = FBounce.At(at + done);
        ReadFile(at + done, bytes, n);
        std::memcpy(out + done, bytes, (size_t)n);
        done += n;
    }
}

void TPieceDocument::ReadFile(int64_t at, uint8_t* out, int64_t count)
{
    NoteRead(out, at, (size_t)count);
    for (int64_t done = 0; done < count;) {
        const ssize_t n = ::pread(FFile->Handle(), out + done, (size_t)(count - done), at + done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EInOutError(InOutCodeFromErrno(errno));
        // The file ended early: if it is no shorter than FFileSize this is a read error, otherwise
        // LoseFileEnd throws, so the loop goes on only with n above 0.
        if (n == 0) {
            struct stat st;
            if (::fstat(FFile->Handle(), &st) != 0 || st.st_size >= FFileSize) throw EInOutError(100);
            LoseFileEnd(st.st_size);
        }
        done += n;
    }
}

void TPieceDocument::CheckFileSize()
{
    struct stat st;
    if (::fstat(FFile->Handle(), &st) == 0 && st.st_size < FFileSize) LoseFileEnd(st.st_size);
}

void TPieceDocument::LoseFileEnd(int64_t fileSize)
{
    std::vector<TPiece> kept;
    int64_t size = 0;
    bool asTheFile = true; // whether the document is now just the file
    for (int i = 0; i < FTable.PieceCount(); ++i) {
        TPiece piece = FTable.Piece(i);
        if (piece.Source == TPieceSource::File) {
            // With the file cut to 60 bytes, a piece from 50 of length 30 keeps 10 and one from 70
            // goes; the pieces behind move up.
            if (piece.Start >= fileSize) continue;
            piece.Length = std::min(piece.Length, fileSize - piece.Start);
        }
        // Here size is still the piece's place in the new document, so this asks whether it lies
        // where the file has it.
        asTheFile = asTheFile && piece.Source == TPieceSource::File && piece.Start == size;
        kept.push_back(piece);
        size += piece.Length;
    }
    asTheFile = asTheFile && size == fileSize;
    FTable.Reset(0, kept);
    FFileSize = fileSize;
    FFileShortened = !asTheFile;
    // Nothing saved equals what is left, unless it is the file as it is.
    FSavedState = asTheFile ? FTable.State() : UINT64_MAX;
    NoteFileState();
    if (OnFileShortened) OnFileShortened();
    // The status bar shows the size left; the message says what happened.
    throw EFileShortened("Ein anderes Programm hat „" + FFileName.substr(FFileName.rfind('/') + 1) +
                         "“ gekürzt; was hinter dem neuen Ende lag, fehlt nun auch hier. " +
                         (asTheFile ? std::string("Es gab keine Änderungen")
                                    : "Die Änderungen bleiben, Speichern schreibt die Datei neu, und was vorher "
                                      "geschah, lässt sich nicht mehr rückgängig machen"));
}

void TPieceDocument::ReadBuffer(void* buffer, int64_t pos, int64_t count)
{
    if (count <= 0) return;
    auto* out = static_cast<uint8_t*>(buffer);
    // Past the end there is nothing to read; a reader of whole windows gets zeros there.
    const int64_t inside = std::max<int64_t>(0, std::min(count, FTable.Size() - pos));
    // Of 5 bytes asked for at 8 in a document of 10, inside is 2 and the last 3 become zeros.
    std::memset(out + inside, 0, (size_t)(count - inside));
    int64_t left = inside;
    for (int i = left > 0 ? FTable.PieceAt(pos) : 0; left > 0; ++i) {
        const int64_t offset = pos - FTable.PieceStart(i);
        const int64_t n = std::min(FTable.Piece(i).Length - offset, left);
        ReadPiece(FTable.Piece(i), offset, out, n);
        out += n;
        pos += n;
        left -= n;
    }
}

// Compares places, not values: after one byte is removed at the front, the file's byte 100 stands
// at 99 and counts as changed.
bool TPieceDocument::IsChanged(int64_t pos) const
{
    if (pos < 0 || pos >= FTable.Size()) return false;
    const int i = FTable.PieceAt(pos);
    const TPiece& piece = FTable.Piece(i);
    return piece.Source != TPieceSource::File || piece.Start != FTable.PieceStart(i);
}
