#include "HexDocument.h"

#include "Exceptions.h"
#include "RunMove.h"
#include "WindowFind.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include <unistd.h>

namespace {
constexpr int MoveChunk = 1 << 20; // bytes moved per step inside the working copy
} // namespace

std::string MakeTempFileName()
{
    // Names handed out to documents of this process that have no file on disk yet.
    static std::set<std::string> handedOut;
    const std::string folder = GetTempPath();
    std::string name;
    do {
        // The process number is mixed into the tick count: programs started
        // together would otherwise keep picking the same names.
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08X", GetTickCount() ^ ((uint32_t)::getpid() << 16));
        name = folder + digits + ".HEXW";
    } while (PathExists(name) || handedOut.count(name));
    handedOut.insert(name);
    return name;
}

bool CheckFileAccess(const std::string& fileName)
{
    try {
        TReadFile file(fileName);
        return true;
    } catch (const EInOutError&) {
        return false;
    }
}

THexDocument::THexDocument() : FWorkFileName(MakeTempFileName()) {}

THexDocument::~THexDocument()
{
    FreeStorage();
    if (OwnsFileUnderName()) DeleteFile(FWorkFileName);
}

bool THexDocument::OwnsFileUnderName() const
{
    return PathExists(FWorkFileName) && FileIdOf(FWorkFileName) == FWorkFileId;
}

void THexDocument::LoadFrom(const TReadFile& source, const TCopyProgress& progress)
{
    FreeStorage();
    try {
        CreateWorkStream();
        FWorkStream->CopyFrom(source, progress);
    } catch (...) {
        FWorkStream.reset();
        if (OwnsFileUnderName()) DeleteFile(FWorkFileName);
        DropWindow();
        throw;
    }
    FWorkStream->Seek(0);
    FChangedBytes.SetSize(0);
}

void THexDocument::FreeStorage()
{
    if (!FWorkStream) return;
    FWorkStream->SetSize(0);
    FWorkStream.reset();
}

void THexDocument::CreateWorkStream()
{
    // Our own emptied copy of an earlier document is replaced by a new file.
    // Anything else under the name (another program took the same tick, or
    // placed a file there) is left alone, and a fresh name is taken instead.
    if (OwnsFileUnderName()) DeleteFile(FWorkFileName);
    for (int attempt = 1;; ++attempt) {
        try {
            FWorkStream = std::make_unique<TFileStream>(FWorkFileName);
            FWorkFileId = FWorkStream->Id();
            return;
        } catch (const EFCreateError&) {
            if (attempt == 10 || !PathExists(FWorkFileName)) throw;
            FWorkFileName = MakeTempFileName();
        }
    }
}

void THexDocument::EnsureStream()
{
    if (FWorkStream) return;
    CreateWorkStream();
    FWorkStream->Seek(0);
    FChangedBytes.SetSize(0);
}

int64_t THexDocument::DataSize()
{
    // The size is cached only while a window is loaded.
    if (FSizeCache == -1 || FWindow.Start() == -1)
        FSizeCache = FWorkStream ? (int)std::min<int64_t>(FWorkStream->Size(), MaxDocumentSize) : 0;
    return FSizeCache;
}

void THexDocument::SetDataSize(int64_t size)
{
    FWorkStream->SetSize(size);
    FSizeCache = -1;
}

void THexDocument::ReadBuffer(void* buffer, int64_t pos, int64_t count)
{
    FWorkStream->Seek(pos);
    FWorkStream->Read(buffer, (int)count);
}

void THexDocument::WriteBuffer(const void* buffer, int64_t pos, int64_t count)
{
    FWorkStream->Seek(pos);
    // A short write (a full disk) would leave the edit half done without a word.
    if (FWorkStream->Write(buffer, (int)count) != count) throw EInOutError(InOutCodeFromErrno(errno));
}

void THexDocument::MoveData(int64_t source, int64_t target, int64_t count)
{
    MoveRun(*this, source, target, count, MoveChunk);
}

void THexDocument::LoadCache(int pos, int lineLength)
{
    if (FWindow.Holds(pos, lineLength)) return;
    FSizeCache = -1;
    FWindow.LoadAround(*this, pos);
}

void THexDocument::UpdateCache(int pos, uint8_t b, int lineLength)
{
    if (FWindow.Holds(pos, lineLength)) FWindow.Patch(pos, b);
}

void THexDocument::DropWindow()
{
    FSizeCache = -1;
    FWindow.Drop();
}

void THexDocument::ForgetChangesFrom(int64_t pos)
{
    if (FChangedBytes.Size() > pos) FChangedBytes.SetSize(pos);
}

int THexDocument::Find(const uint8_t* pattern, int count, int fromPos, int toPos, bool ignoreCase)
{
    FSizeCache = -1;
    return (int)FindThroughWindow(*this, FWindow, pattern, count, fromPos, toPos, ignoreCase);
}
