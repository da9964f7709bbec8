// The control's shell: construction, the working copy on disk, the display
// window, insert-mode rule, undo reset and the state-changed notification.
#include "HexEditor.h"
#include "HourGlass.h"

#include "Exceptions.h"
#include "Files.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr int CacheSize = 65536;
constexpr int MoveChunk = 1 << 20; // bytes moved per step inside the working copy
} // namespace

std::string MakeTempFileName()
{
    // Names handed out to editors of this process that have no file on disk yet.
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
    if (!FileExists(fileName)) return false;
    int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

THexEditor::THexEditor(QWidget* owner) : TCustomGrid(owner)
{
    FColors = std::make_unique<TColors>(this);
    SetColor(FColors->Background());
    TFont font;
    font.Name = "Courier";
    font.Size = 12;
    SetFont(font);
    SetBorderStyle(bsSingle);
    WantTabKey = true;
    GridLineWidth = 0;
    SetControlCursor(crIBeam);
    FMarkers.fill(-1);
    ResetUndo();
    SetDefaultColWidth(0);
    SetDefaultRowHeight(0);
    SetColCount(3 * FBytesPerLine + 3);
    SetRowCount(1);
    FWorkFileName = MakeTempFileName();
    FCache.resize(CacheSize);
    FHexColumnCount = 2 * FBytesPerLine;
}

THexEditor::~THexEditor()
{
    FreeStorage();
    FUndoStream.reset();
    if (PathExists(FWorkFileName) && FileIdOf(FWorkFileName) == FWorkFileId) DeleteFile(FWorkFileName);
}

void THexEditor::Loaded()
{
    TCustomGrid::Loaded();
    CreateEmptyFile("Untitled");
}

void THexEditor::CreateWnd()
{
    TCustomGrid::CreateWnd();
    if (FDocName == "---") CreateEmptyFile("Untitled");
}

void THexEditor::LoadFromFile(const std::string& fileName)
{
    if (!CheckFileAccess(fileName)) return;
    if (FileSizeOf(fileName) > MaxDocumentSize)
        throw Exception("Datei zu groß: " + fileName + " (höchstens 2147483647 Bytes, 2 GiB - 1)");
    FreeStorage();
    try {
        THourGlass hourGlass(this);
        CreateWorkStream();
        FWorkStream->CopyFrom(fileName);
    } catch (...) {
        // The old document is gone: show an empty one rather than its stale size.
        CreateEmptyFile("Untitled");
        throw;
    }
    FWorkStream->Seek(0);
    FDocName = fileName;
    ResetUndo();
    FChangedBytes.SetSize(0);
    UpdateGridSize();
    FModified = false;
    FSelecting = false;
    MoveColRow(2, 0, true, true);
}

void THexEditor::CreateEmptyFile(const std::string& docName)
{
    FreeStorage();
    FDocName = docName;
    ResetUndo();
    FSelecting = false;
    FSelStart = FSelAnchor = FSelEnd = -1;
    PostStateChanged();
    FChangedBytes.SetSize(0);
    UpdateGridSize();
    FModified = false;
    MoveColRow(2, 0, true, true);
}

void THexEditor::FreeStorage()
{
    if (!FWorkStream) return;
    FWorkStream->SetSize(0);
    FWorkStream.reset();
}

void THexEditor::CreateWorkStream()
{
    // Our own emptied copy of an earlier document is replaced by a new file.
    // Anything else under the name (another program took the same tick, or
    // placed a file there) is left alone, and a fresh name is taken instead.
    if (PathExists(FWorkFileName) && FileIdOf(FWorkFileName) == FWorkFileId) DeleteFile(FWorkFileName);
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

void THexEditor::EnsureStream()
{
    if (FWorkStream) return;
    CreateWorkStream();
    FWorkStream->Seek(0);
    FChangedBytes.SetSize(0);
}

int THexEditor::DataSize()
{
    if (FSizeCache == -1 || FCacheStart == -1)
        FSizeCache = FWorkStream ? (int)std::min<int64_t>(FWorkStream->Size(), MaxDocumentSize) : 0;
    return FSizeCache;
}

uint8_t THexEditor::GetMemory(int index)
{
    if (index < 0 || index >= DataSize()) throw Exception("Invalid GetMemory index");
    return ReadByte(index);
}

uint8_t THexEditor::ReadByte(int pos)
{
    uint8_t b = 0;
    FWorkStream->Seek(pos);
    FWorkStream->Read(&b, 1);
    return b;
}

void THexEditor::WriteByte(int pos, uint8_t b)
{
    FWorkStream->Seek(pos);
    FWorkStream->Write(&b, 1);
}

void THexEditor::ReadBuffer(void* buffer, int pos, int count)
{
    FWorkStream->Seek(pos);
    FWorkStream->Read(buffer, count);
}

void THexEditor::WriteBuffer(const void* buffer, int pos, int count)
{
    FWorkStream->Seek(pos);
    FWorkStream->Write(buffer, count);
}

void THexEditor::MoveData(int source, int target, int count)
{
    // Moves in bounded chunks, in the direction that never overwrites bytes
    // still to be read, so memory stays flat for any run length.
    if (count <= 0 || source == target) return;
    std::vector<uint8_t> buffer((size_t)std::min(count, MoveChunk));
    int done = 0;
    while (done < count) {
        int n = std::min(count - done, MoveChunk);
        int offset = target < source ? done : count - done - n;
        ReadBuffer(buffer.data(), source + offset, n);
        WriteBuffer(buffer.data(), target + offset, n);
        done += n;
    }
}

void THexEditor::LoadCache(int pos)
{
    if (FCacheStart != -1 && FCacheStart <= pos && (int64_t)pos + FBytesPerLine <= (int64_t)FCacheStart + CacheSize)
        return;
    FSizeCache = -1;
    int start = std::max(0, pos - CacheSize / 2);
    FWorkStream->Seek(start);
    FWorkStream->Read(FCache.data(), CacheSize);
    FCacheStart = start;
}

void THexEditor::UpdateCache(int pos, uint8_t b)
{
    if (FCacheStart != -1 && FCacheStart <= pos && (int64_t)pos + FBytesPerLine <= (int64_t)FCacheStart + CacheSize)
        FCache[pos - FCacheStart] = b;
}

bool THexEditor::IsInsertMode() const
{
    return FInsertMode && !FNoSizeChange && FAllowInsertMode;
}

void THexEditor::SetAllowInsertMode(bool value)
{
    FAllowInsertMode = FNoSizeChange ? false : value;
    PostStateChanged();
}

void THexEditor::SetNoSizeChange(bool value)
{
    FNoSizeChange = value;
    SetAllowInsertMode(FAllowInsertMode);
}

void THexEditor::ResetUndo()
{
    FUndoFlag = false;
    FUndoDescription = "No Undo";
    FUndoCount = 0;
    FUndoStream.reset();
    if (OnStateChanged) OnStateChanged(this);
}

void THexEditor::PostStateChanged()
{
    if (HandleAllocated()) PostMessage(this, WM_STATECHANGED, 7, 7);
}

void THexEditor::WndProc(TMessage& message)
{
    if (message.Msg == WM_STATECHANGED) {
        if (message.WParam == 7 && OnStateChanged) OnStateChanged(this);
        return;
    }
    TCustomGrid::WndProc(message);
}
