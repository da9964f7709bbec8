// Saving the document of pieces: an unchanged size writes only the changed
// runs into the file, journalled, so saving one byte of a huge file costs
// milliseconds; a changed size, or more changed bytes than are worth holding
// in memory, writes the file anew.
#include "PieceDocument.h"

#include "Exceptions.h"
#include "FileReplacement.h"
#include "ScratchFile.h"

#include <algorithm>
#include <cerrno>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int64_t InPlaceLimit = 8 << 20; // changed bytes held in memory, twice, to be journalled
constexpr int CopyChunk = 1 << 20;

int64_t Nanoseconds(const timespec& t)
{
    return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

// What tells a file changed: a copy with the old times kept (cp -p, rsync -t,
// a backup restored) differs in its identity or its change time, which no
// program can set back.
TDiskState DiskStateOf(const std::string& fileName)
{
    struct stat st;
    if (::stat(fileName.c_str(), &st) != 0) return {};
    return {(int64_t)st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim), {st.st_dev, st.st_ino}};
}

void WriteAt(int fd, const uint8_t* data, int count, int64_t pos)
{
    while (count > 0) {
        const ssize_t n = ::pwrite(fd, data, (size_t)count, pos);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw SaveErrorFromErrno(n < 0 ? errno : ENOSPC);
        data += n;
        count -= (int)n;
        pos += n;
    }
}
} // namespace

void TPieceDocument::NoteFileState()
{
    FDiskState = DiskStateOf(FFileName);
}

bool TPieceDocument::ChangedOnDisk() const
{
    return !(DiskStateOf(FFileName) == FDiskState);
}

bool TPieceDocument::ChangedRuns(int64_t length, int64_t limit, std::vector<TPatchRun>& runs)
{
    int64_t total = 0;
    for (int i = 0; i < FTable.PieceCount() && FTable.PieceStart(i) < length; ++i) {
        const int64_t pos = FTable.PieceStart(i);
        TPiece piece = FTable.Piece(i);
        piece.Length = std::min(piece.Length, length - pos);
        if (piece.Source == TPieceSource::File && piece.Start == pos) continue;
        total += piece.Length;
        if (total > limit) return false;
        if (runs.empty() || runs.back().Pos + (int64_t)runs.back().New.size() != pos) runs.push_back({pos, {}, {}});
        std::vector<uint8_t>& bytes = runs.back().New;
        bytes.resize(bytes.size() + (size_t)piece.Length);
        ReadPiece(piece, 0, bytes.data() + bytes.size() - piece.Length, piece.Length);
    }
    for (TPatchRun& run : runs) {
        run.Old.resize(run.New.size());
        ReadPiece({TPieceSource::File, run.Pos, (int64_t)run.Old.size()}, 0, run.Old.data(), (int64_t)run.Old.size());
    }
    return true;
}

void TPieceDocument::Save(int64_t length)
{
    CheckFileSize();
    std::vector<TPatchRun> runs;
    if (FFileShortened || length != FFileSize || !ChangedRuns(length, InPlaceLimit, runs)) {
        Rewrite(FFileName, length);
        return;
    }
    if (!runs.empty()) PatchFile(FFileName, runs);
    // The file's old bytes there are now only in memory: whatever still reads
    // them (moved runs, the steps to undo) reads them there, and the document
    // reads its new bytes from the file again.
    for (const TPatchRun& run : runs) {
        const TPiece old = Add(run.Old.data(), (int64_t)run.Old.size());
        FTable.MoveFileRun(run.Pos, old.Length, old.Start);
    }
    for (const TPatchRun& run : runs) FTable.ReadFromFile(run.Pos, (int64_t)run.New.size());
    FSavedState = FTable.State();
    NoteFileState();
}

void TPieceDocument::SaveAs(const std::string& fileName, int64_t length)
{
    struct stat ours, theirs;
    if (::fstat(FFile->Handle(), &ours) == 0 && ::stat(fileName.c_str(), &theirs) == 0 && ours.st_dev == theirs.st_dev
        && ours.st_ino == theirs.st_ino) {
        Save(length);
        return;
    }
    Rewrite(fileName, length);
}

void TPieceDocument::Rewrite(const std::string& fileName, int64_t length)
{
    // Read first: the file written may be the one the document reads from.
    std::vector<uint8_t> tail((size_t)(DataSize() - length));
    ReadBuffer(tail.data(), length, (int64_t)tail.size());
    WriteWhole(fileName, length);
    Reopen(fileName, tail);
}

void TPieceDocument::WriteWhole(const std::string& fileName, int64_t size)
{
    TFileReplacement file(fileName, size);
    std::vector<uint8_t> buffer((size_t)std::min<int64_t>(size, CopyChunk));
    const auto copy = [&](const std::function<void(int64_t, int)>& read, const std::function<void(int64_t, int)>& write) {
        for (int64_t pos = 0; pos < size; pos += CopyChunk) {
            const int n = (int)std::min<int64_t>(CopyChunk, size - pos);
            read(pos, n);
            write(pos, n);
        }
    };
    const auto fromDocument = [&](int64_t pos, int n) { ReadBuffer(buffer.data(), pos, n); };
    const auto toFile = [&](int64_t pos, int n) { WriteAt(file.Handle(), buffer.data(), n, pos); };
    if (file.Overwrites()) {
        // The file itself is written, and the document may read from it: the
        // new version is put together aside first.
        TScratchFile scratch;
        copy(fromDocument, [&](int64_t pos, int n) { scratch.Write(pos, buffer.data(), n); });
        copy([&](int64_t pos, int n) { scratch.Read(pos, buffer.data(), n); }, toFile);
    } else {
        copy(fromDocument, toFile);
    }
    file.Commit();
}

void TPieceDocument::Reopen(const std::string& fileName, const std::vector<uint8_t>& tail)
{
    FFile = std::make_unique<TReadFile>(fileName);
    FFileName = fileName;
    FFileSize = FFile->Size();
    FFileShortened = false;
    FAdded.clear();
    FAdded.shrink_to_fit();
    std::vector<TPiece> tailPieces;
    if (!tail.empty()) tailPieces.push_back(Add(tail.data(), (int64_t)tail.size()));
    FTable.Reset(FFile->Size(), tailPieces);
    FSavedState = FTable.State();
    NoteFileState();
}
