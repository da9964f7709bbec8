#include "HexDocument.h"

#include "CodePage.h"
#include "Exceptions.h"
#include "RunMove.h"
#include "SpanSearch.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include <unistd.h>

namespace {
constexpr int MoveChunk = 1 << 20; // bytes moved per step inside the working copy
constexpr int TailChunk = 4096;    // bytes of a long pattern compared per step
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

THexDocument::THexDocument() : FWorkFileName(MakeTempFileName()), FCache(WindowSize) {}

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
    if (FSizeCache == -1 || FCacheStart == -1)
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

namespace {
bool WindowHoldsLine(int windowStart, int pos, int lineLength)
{
    return windowStart != -1 && windowStart <= pos
           && (int64_t)pos + lineLength <= (int64_t)windowStart + THexDocument::WindowSize;
}
} // namespace

void THexDocument::LoadCache(int pos, int lineLength)
{
    if (WindowHoldsLine(FCacheStart, pos, lineLength)) return;
    FSizeCache = -1;
    // Half a window before the position, so a reader can move both ways.
    const int start = std::max(0, pos - WindowSize / 2);
    FWorkStream->Seek(start);
    FWorkStream->Read(FCache.data(), WindowSize);
    FCacheStart = start;
}

void THexDocument::UpdateCache(int pos, uint8_t b, int lineLength)
{
    if (WindowHoldsLine(FCacheStart, pos, lineLength)) FCache[pos - FCacheStart] = b;
}

void THexDocument::DropWindow()
{
    FSizeCache = -1;
    FCacheStart = -1;
}

void THexDocument::ForgetChangesFrom(int pos)
{
    if (FChangedBytes.Size() > pos) FChangedBytes.SetSize(pos);
}

int THexDocument::Find(const uint8_t* pattern, int count, int fromPos, int toPos, bool ignoreCase)
{
    // The window is searched for a prefix of at most half its size, so that
    // consecutive windows, which overlap by the prefix length less one, always
    // advance; the rest of a longer pattern is compared afterwards.
    const int prefix = std::min(count, WindowSize / 2);
    const int lastStart = toPos - count + 1;
    std::vector<uint8_t> folded(ignoreCase ? WindowSize : 0);

    auto restMatches = [&](int start) {
        uint8_t chunk[TailChunk];
        for (int i = prefix; i < count; i += TailChunk) {
            const int n = std::min(TailChunk, count - i);
            ReadBuffer(chunk, start + i, n);
            if (ignoreCase) CharLowerBuff(chunk, n);
            if (std::memcmp(chunk, pattern + i, (size_t)n) != 0) return false;
        }
        return true;
    };

    for (int p = fromPos; p <= lastStart;) {
        // The window is placed at the scan position, so each byte is read once;
        // it is always filled whole, as the drawing relies on it.
        FWorkStream->Seek(p);
        FWorkStream->Read(FCache.data(), WindowSize);
        FCacheStart = p;
        FSizeCache = -1;

        const int span = (int)std::min<int64_t>(WindowSize, (int64_t)toPos + 1 - p);
        const uint8_t* hay = FCache.data();
        if (ignoreCase) {
            std::memcpy(folded.data(), hay, (size_t)span);
            CharLowerBuff(folded.data(), span);
            hay = folded.data();
        }
        // Offsets in this window at which a match may begin with its prefix inside it.
        const int starts = std::min(lastStart - p, span - prefix) + 1;
        const int k = FindInSpan(hay, starts, pattern, prefix,
                                 [&](int at) { return prefix == count || restMatches(p + at); });
        if (k >= 0) return p + k;
        p += starts;
    }
    return -1;
}
