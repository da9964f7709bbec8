// The control's shell: construction, the working copy on disk or the document
// of pieces over a file, the display window, insert-mode rule, undo reset and
// the state-changed notification.
#include "HexEditor.h"
#include "HourGlass.h"

#include "Exceptions.h"

// Prepares the look and an empty undo history but creates no document: FDocName stays "---" until
// one is loaded or created. The colours are made first because the background is read from them at
// once.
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
    // Rows count from 0, so -1 stands for a marker that is not set.
    FMarkers.fill(-1);
    ResetUndo();
    SetDefaultColWidth(0);
    SetDefaultRowHeight(0);
    SetColCount(FLayout.ColCount());
    SetRowCount(1);
}

THexEditor::~THexEditor()
{
    FJournal.Reset();
}

void THexEditor::Loaded()
{
    TCustomGrid::Loaded();
    CreateEmptyFile("Untitled");
}

void THexEditor::CreateWnd()
{
    TCustomGrid::CreateWnd();
    // Only the initial name triggers this, so a document loaded before the window existed, or
    // shown when the window is created again, is kept.
    if (FDocName == "---") CreateEmptyFile("Untitled");
}

void THexEditor::LoadFromFile(const std::string& fileName)
{
    const auto refuse = [&](const std::string& reason) {
        return Exception("Datei kann nicht geladen werden: " + fileName + " (" + reason + ")");
    };
    // A file that is missing or cannot be read leaves the document as it is;
    // a pipe or a device is refused with its reason.
    std::unique_ptr<TReadFile> source;
    try {
        source = std::make_unique<TReadFile>(fileName);
    } catch (const ENotRegularFile& e) {
        throw refuse(e.Message);
    } catch (const EInOutError&) {
        return;
    }
    // Checked before FDocument is touched, so a refused file leaves the old document in place. A
    // size of exactly 2147483647 still passes.
    if (source->Size() > MaxDocumentSize)
        throw Exception("Datei zu groß: " + fileName + " (höchstens 2147483647 Bytes, 2 GiB - 1)");
    try {
        THourGlass hourGlass(this);
        // Only I/O errors are reworded; whatever else OnLoadProgress raises to cancel passes on
        // unchanged. Both reach the outer handler, which puts an empty document in place.
        try {
            FDocument.LoadFrom(*source, OnLoadProgress);
        } catch (const EInOutError&) {
            throw refuse("Arbeitskopie unvollständig");
        }
    } catch (...) {
        // The old document is gone: show an empty one rather than its stale size.
        CreateEmptyFile("Untitled");
        throw;
    }
    // Bytes() prefers the pieces while they exist, so they go before the grid is sized for the new
    // copy.
    FPieces.reset();
    ShowNewDocument(fileName);
}

// The new pieces are built before anything old is released, so a failure to open the file leaves
// the current document untouched. The window is dropped because it may hold bytes of the previous
// pieces.
void THexEditor::OpenDocument(const std::string& fileName)
{
    auto pieces = std::make_unique<TPieceDocument>(fileName);
    pieces->OnFileShortened = [this] { PiecesShortened(); };
    FDocument.FreeStorage();
    FPieces = std::move(pieces);
    FPieceWindow.Drop();
    ShowNewDocument(fileName);
    PostStateChanged();
}

void THexEditor::PiecesShortened()
{
    FPieceUndo.clear();
    FPieceRedo.clear();
    NotePieceDescription();
    FPieceWindow.Drop();
    if (HandleAllocated()) PostMessage(this, WM_DOCUMENTSHORTENED, 0, 0);
}

void THexEditor::FitShortenedDocument()
{
    // The message arrives later, when a working copy may already have replaced the pieces.
    if (!FPieces) return;
    FSelecting = false;
    // PlaceAfterDeletion falls back to the byte at size - 1, which does not exist at size 0, so an
    // empty document gets its cursor set directly.
    if (Size() > 0) {
        PlaceAfterDeletion(Col(), Row(), Size());
    } else {
        UpdateGridSize();
        ResetSelection(false);
        MoveColRow(TCellLayout::FirstHexCol, 0, true, true);
        Invalidate();
    }
    PostStateChanged();
}

// ResetUndo calls OnStateChanged at once, so the name is stored before it and a handler reads the
// new one.
void THexEditor::ShowNewDocument(const std::string& docName)
{
    FDocName = docName;
    ResetUndo();
    UpdateGridSize();
    FModified = false;
    FSelecting = false;
    FSelStart = FSelAnchor = FSelEnd = -1;
    MoveColRow(TCellLayout::FirstHexCol, 0, true, true);
}

// Dropping the pieces makes Bytes() fall back to the working copy, which is closed here and not
// reopened; EnsureStream opens a new one when an edit first needs it.
void THexEditor::CreateEmptyFile(const std::string& docName)
{
    FPieces.reset();
    FreeStorage();
    FDocName = docName;
    ResetUndo();
    FSelecting = false;
    FSelStart = FSelAnchor = FSelEnd = -1;
    PostStateChanged();
    FDocument.ForgetChangesFrom(0);
    UpdateGridSize();
    FModified = false;
    MoveColRow(TCellLayout::FirstHexCol, 0, true, true);
}

void THexEditor::FreeStorage()
{
    FDocument.FreeStorage();
}

void THexEditor::EnsureStream()
{
    FDocument.EnsureStream();
}

uint8_t THexEditor::GetMemory(int index)
{
    if (index < 0 || index >= DataSize()) throw Exception("Invalid GetMemory index");
    return ReadByte(index);
}

void THexEditor::LoadCache(int64_t pos)
{
    if (!FPieces) FDocument.LoadCache((int)pos, BytesPerLine());
    else if (!FPieceWindow.Holds(pos, BytesPerLine())) FPieceWindow.LoadAround(*FPieces, pos);
}

// Keeps the window in step with a byte already written, saving a new read. A window without the
// line is left alone, since LoadCache will fetch it again.
void THexEditor::UpdateCache(int64_t pos, uint8_t b)
{
    if (!FPieces) FDocument.UpdateCache((int)pos, b, BytesPerLine());
    else if (FPieceWindow.Holds(pos, BytesPerLine())) FPieceWindow.Patch(pos, b);
}

// The toggle counts only while both settings permit it; FInsertMode itself is kept, so insert mode
// returns when they do.
bool THexEditor::IsInsertMode() const
{
    return FInsertMode && !FNoSizeChange && FAllowInsertMode;
}

void THexEditor::SetAllowInsertMode(bool value)
{
    FAllowInsertMode = FNoSizeChange ? false : value;
    PostStateChanged();
}

// Passing the flag through SetAllowInsertMode clears it when sizes become fixed. Setting this back
// to false does not restore it; insert mode then has to be allowed again.
void THexEditor::SetNoSizeChange(bool value)
{
    FNoSizeChange = value;
    SetAllowInsertMode(FAllowInsertMode);
}

// Clears the histories of both kinds of document and notifies directly, so this works without a
// window handle too.
void THexEditor::ResetUndo()
{
    FJournal.Reset();
    FHistory.Reset();
    FRedo.Clear();
    FPieceUndo.clear();
    FPieceRedo.clear();
    NotePieceDescription();
    if (OnStateChanged) OnStateChanged(this);
}

// The notification is queued, so the handler runs after the current edit has finished. Without a
// handle it is dropped. WndProc checks for the 7.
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
    if (message.Msg == WM_DOCUMENTSHORTENED) {
        FitShortenedDocument();
        return;
    }
    TCustomGrid::WndProc(message);
}
