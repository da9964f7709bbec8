#pragma once
// THexEditor: a grid control that shows and edits one document of bytes kept
// in a temporary working copy on disk (LoadFromFile, 32-bit positions), or in
// a document of pieces over the file itself (OpenDocument, any size). Its
// core counts positions and rows in 64 bits; the properties of the working
// copy's interface (DataSize, GetSelStart ...) are 32-bit views of it.
// It owns plain parts that need no widget:
// the document (HexDocument.h, PieceDocument.h), the undo journal (UndoJournal.h) with what
// undo and redo keep beside it (EditHistory.h, RedoList.h), the column scheme
// (CellLayout.h) and the character sets (CharCodec.h). The control's own
// members are split by concern: HexEditor.cpp (shell, loading, notification),
// HexLayout.cpp, HexSelection.cpp, HexFind.cpp, Translation.cpp,
// HexEditing.cpp, HexUndo.cpp, HexUndoPlayback.cpp, HexSave.cpp,
// HexKeyboard.cpp and HexDrawing.cpp.
#include "CellLayout.h"
#include "CharCodec.h"
#include "Classes.h"
#include "Colors.h"
#include "EditHistory.h"
#include "Grid.h"
#include "HexDocument.h"
#include "PieceDocument.h"
#include "ReadWindow.h"
#include "RedoList.h"
#include "UndoJournal.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum TCaretStyle : uint8_t { csFull, csLeftLine, csBottomLine };
enum TOffsetDisplayStyle : uint8_t { odHex, odDec, odOctal, odNone };

// The private message that carries the state-changed notification.
constexpr uint32_t WM_STATECHANGED = WM_USER + 2;
// The private message that fits the view to a document whose file was cut short.
constexpr uint32_t WM_DOCUMENTSHORTENED = WM_USER + 3;

class THexEditor : public TCustomGrid {
    Q_OBJECT
public:
    explicit THexEditor(QWidget* owner = nullptr);
    ~THexEditor() override;

    void Loaded() override;

    // ---- document store ----
    void LoadFromFile(const std::string& fileName);
    // Shows the file through a document of pieces over it (PieceDocument.h):
    // any size, at once, with no copy; edits, undo and saving work on the
    // pieces. Raises EInOutError when the file cannot be read, the document
    // staying as it was.
    void OpenDocument(const std::string& fileName);
    // The document of pieces shown, or null while the working copy is.
    TPieceDocument* Pieces() const { return FPieces.get(); }
    void CreateEmptyFile(const std::string& docName);
    void FreeStorage();
    void EnsureStream();
    int64_t Size() { return Bytes().DataSize(); }
    int DataSize() { return (int)Size(); }
    uint8_t GetMemory(int index);
    uint8_t ReadByte(int64_t pos) { return Bytes().ReadByte(pos); }
    void WriteByte(int64_t pos, uint8_t b) { Bytes().WriteByte(pos, b); }
    void ReadBuffer(void* buffer, int64_t pos, int64_t count) { Bytes().ReadBuffer(buffer, pos, count); }
    void WriteBuffer(const void* buffer, int64_t pos, int64_t count) { Bytes().WriteBuffer(buffer, pos, count); }
    void MoveData(int64_t source, int64_t target, int64_t count) { Bytes().MoveData(source, target, count); }
    void LoadCache(int64_t pos);
    void UpdateCache(int64_t pos, uint8_t b);
    const std::string& DocName() const { return FDocName; }
    const std::string& WorkFileName() const { return FDocument.WorkFileName(); }
    // Told the bytes copied so far while a file is loaded; it may raise to cancel the load.
    std::function<void(int64_t done, int64_t total)> OnLoadProgress;

    bool IsInsertMode() const;
    bool AllowInsertMode() const { return FAllowInsertMode; }
    void SetAllowInsertMode(bool value);
    bool NoSizeChange() const { return FNoSizeChange; }
    void SetNoSizeChange(bool value);
    void ResetUndo();
    void PostStateChanged();
    TNotifyEvent OnStateChanged;

    // ---- layout and position mapping ----
    // The position a cell shows; notes the cell's pane in FInCharPane.
    int64_t PositionAtCell(int col, int64_t row);
    int64_t LineOfPosition(int64_t pos) const;
    TCell CellAt(int64_t pos, bool inCharPane) const;
    // The same for the working copy's 32-bit positions: X = column, Y = row.
    TPoint CellOfPosition(int pos, bool inCharPane) const
    {
        const TCell cell = CellAt(pos, inCharPane);
        return {cell.Col, (int)cell.Row};
    }
    int CounterpartColumn(int col, bool& inCharPane) const;
    int64_t LineStart(int64_t row) const;
    int GetLineLength(int64_t row) const;
    void UpdateGridSize();
    void AdjustMetrics();
    void CalcOffsetWidth();
    int BytesPerLine() const { return FLayout.BytesPerLine(); }
    void SetBytesPerLine(int value);
    int BytesPerColumn() const { return FNibblesPerGroup / 2; }
    void SetBytesPerColumn(int value);
    bool ShowMarkerColumn() const { return FShowMarkerColumn; }
    void SetShowMarkerColumn(bool value);
    TOffsetDisplayStyle OffsetDisplay() const { return FOffsetDisplay; }
    void SetOffsetDisplay(TOffsetDisplayStyle value);

    // ---- cursor, selection and markers ----
    bool SelectCell(int col, int64_t row) override;
    bool CheckCellMove(int col, int64_t row);
    void ResetSelection(bool repaint);
    void ExtendSelection(int oldCol, int64_t oldRow, int newCol, int64_t newRow);
    void RepaintRange(int64_t a, int64_t b);
    bool IsSelected(int64_t pos) const;
    // The selection and the cursor in 64 bits ...
    int64_t SelectionStart();
    int64_t SelectionEnd();
    int64_t SelectedCount() const;
    void SelectFrom(int64_t pos);
    void SelectTo(int64_t pos);
    int64_t CursorPosition();
    bool MoveCursor(int64_t offset, int origin, bool stopAtBounds);
    // ... and as the working copy's 32-bit properties.
    int GetSelStart() { return (int)SelectionStart(); }
    int GetSelEnd() { return (int)SelectionEnd(); }
    int SelCount() const { return (int)SelectedCount(); }
    void SetSelStart(int64_t pos) { SelectFrom(pos); }
    void SetSelEnd(int64_t pos) { SelectTo(pos); }
    int GetCursorPos() { return (int)CursorPosition(); }
    bool SeekCursor(int offset, int origin, bool stopAtBounds) { return MoveCursor(offset, origin, stopAtBounds); }
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    int MarkerOfRow(int64_t row) const;
    void SetMarker(uint8_t index, int64_t row);
    int64_t GetMarker(uint8_t index) const;

    // ---- find ----
    // The first match starting in fromPos .. toPos - count + 1, or -1.
    int64_t FindBytes(uint8_t* data, int count, int64_t fromPos, int64_t toPos, bool ignoreCase, bool isText);
    int Find(uint8_t* data, int count, int fromPos, int toPos, bool ignoreCase, bool isText)
    {
        return (int)FindBytes(data, count, fromPos, toPos, ignoreCase, isText);
    }

    // ---- character sets ----
    uint8_t CharForDisplay(uint8_t b) const;
    uint8_t CharToDocument(uint8_t c) const;
    TTranslationType Translation() const { return FTranslation; }
    void SetTranslation(TTranslationType value);
    bool MaskWhiteSpaces() const { return FMaskWhiteSpaces; }
    void SetMaskWhiteSpaces(bool value);
    uint8_t MaskChar() const { return FMaskChar; }
    void SetMaskChar(uint8_t value);

    // ---- editing and undo journal ----
    // An edit that cannot complete (a full disk) raises EInOutError and
    // changes nothing: bytes, size, cursor, selection, marks, journal, redo
    // list and modified flag stay as they were.
    bool CreateUndo(int kind, int pos, int first, int second);
    void RecordUndo(int kind, int pos, int first, int second);
    void ChangeByte(uint8_t oldByte, uint8_t newByte, int64_t pos, int64_t row);
    void InsertBuffer(const uint8_t* data, int count, int64_t pos);
    void AppendBuffer(const uint8_t* data, int count);
    void ReplaceSelection(const uint8_t* data, int count);
    void DeleteSelection();
    void DeleteOneByte(bool backwards);
    bool IsByteChanged(int64_t pos) const;
    // The description of the newest entry's kind, "No Undo" when there is none.
    const std::string& UndoDescription() const { return FPieces ? FPieceDescription : FJournal.Description(); }
    bool Modified() const { return FPieces ? FPieces->Modified() : FModified; }
    int UndoRecordCount() const { return FJournal.Count(); }
    const TMemoryStream* UndoStream() const { return FJournal.Stream(); }
    const TBits& ChangedBytes() const { return FDocument.ChangedBytes(); }

    // ---- undo and redo ----
    // Undo plays the newest journal entry back: bytes, size, cursor,
    // selection, marks and modified flag return to their state before the
    // edit, and the entry goes to the redo list, which the next edit empties.
    // Either raises and changes nothing when it cannot complete.
    bool CanUndo() const;
    void Undo();
    bool CanRedo() const { return FPieces ? !FPieceRedo.empty() : !FRedo.Empty(); }
    void Redo();

    // ---- saving ----
    // Writes the document to the file, which keeps its permissions, owner,
    // group and hard links (FileReplacement.h); raises an Exception naming
    // the file and the reason when it cannot. A document of pieces saved to
    // its own file writes only its changed runs when its size is unchanged.
    void SaveToFile(const std::string& name) { SaveToFile(name, Size()); }
    // Writes only the first length bytes (a viewer leaves out a placeholder byte of its own).
    void SaveToFile(const std::string& name, int64_t length);

    // ---- keyboard ----
    void WMChar(uint8_t ch) override;
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void KeyUp(uint16_t& key, TShiftState shift) override;
    bool HandleNavigationKey(TShiftState shift, uint8_t key);
    int WMGetDlgCode() override;
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool value);
    bool ReadOnlyView() const { return FReadOnlyView; }
    void SetReadOnlyView(bool value);
    bool AutoCaretMode() const { return FAutoCaretMode; }
    void SetAutoCaretMode(bool value);
    bool InsertToggle() const { return FInsertMode; }

    // ---- drawing, colours and caret ----
    void DrawCell(int col, int64_t row, const TRect& rect, TGridDrawState state) override;
    void CreateCaretBitmap();
    void WMSetFocus() override;
    void WMKillFocus() override;
    void WMVScroll() override;
    void WMHScroll() override;
    void CMFontChanged() override;
    TColors* Colors() const { return FColors.get(); }
    // Takes over the values of another set; the editor keeps owning its own.
    void SetColors(const TColors& colors);
    TCaretStyle CaretStyle() const { return FCaretStyle; }
    void SetCaretStyle(TCaretStyle value);
    bool FocusFrame() const { return FFocusFrame; }
    void SetFocusFrame(bool value);
    uint8_t OffsetSeparator() const { return FOffsetSeparator; }
    void SetOffsetSeparator(uint8_t value);
    bool SwapNibbles() const { return FSwapNibbles != 0; }
    void SetSwapNibbles(bool value);
    const TBitmap& CaretBitmap() const { return FCaretBitmap; }

    void WndProc(TMessage& message) override;

    // State read by tests and by the parts of the control.
    int CharWidth() const { return FCharWidth; }
    int RowHeight() const { return FRowHeight; }
    int OffsetChars() const { return FOffsetChars; }
    int HexColumnCount() const { return FLayout.HexColumnCount(); }
    int NibblesPerGroup() const { return FNibblesPerGroup; }
    bool InCharPane() const { return FInCharPane; }
    int CacheStart() const { return FDocument.CacheStart(); }
    int64_t SelAnchorField() const { return FSelAnchor; }
    int64_t SelStartField() const { return FSelStart; }
    int64_t SelEndField() const { return FSelEnd; }
    bool Selecting() const { return FSelecting; }

protected:
    void CreateWnd() override;

private:
    friend class TColors;
    // Records the edit and runs change, which makes its change of the bytes;
    // when change raises, the entry goes again and the error passes on.
    // Then the entry is kept beside the journal and the document is
    // modified. False, with nothing done, when the edit is not permitted.
    bool MakeEdit(TUndoKind kind, int64_t pos, int64_t first, int64_t second, const std::function<void()>& change);
    // The same for a document of pieces, whose own steps are the undo history.
    bool MakePieceEdit(TUndoKind kind, int64_t pos, int64_t first, int64_t second,
                       const std::function<void()>& change);
    // The bytes being edited: the document of pieces or the working copy.
    TByteModel& Bytes() { return FPieces ? static_cast<TByteModel&>(*FPieces) : FDocument; }
    // Puts count bytes of data in place of the oldCount bytes at pos, whole or not at all.
    void ReplaceBytes(int64_t pos, int64_t oldCount, const uint8_t* data, int count);
    // Removes first .. end - 1 as one edit; false when it is not permitted.
    bool DeleteRange(int64_t first, int64_t end, int col, int64_t row);
    // The cursor after a deletion: on (col, row), or on the last byte when
    // that cell lies past the sizeLeft bytes left; the selection goes.
    void PlaceAfterDeletion(int col, int64_t row, int64_t sizeLeft);
    void GetDeleteRange(int64_t& first, int64_t& end, int& col, int64_t& row);
    void SelectNewBytes(int64_t pos, int count);
    TUndoState CurrentUndoState();
    void KeepBesideJournal(TUndoKind kind, int64_t pos);
    void UndoPieces();
    void RedoPieces();
    void NotePieceDescription();
    // Shows a document just loaded, created or opened: nothing to undo, cursor on the first byte.
    void ShowNewDocument(const std::string& docName);
    // The document of pieces lost the end of its file: its steps to undo go
    // at once; the view fits the new size once the read that found it is over.
    void PiecesShortened();
    void FitShortenedDocument();
    void RestoreUndoState(const TUndoState& state, const TMarkSnapshot& marks);
    // Notes in FInCharPane whether the column is in the character pane.
    void NotePane(int col) { FInCharPane = FLayout.InCharPane(col); }
    void WriteCellText(const TRect& rect, const std::string& text, TColor textColor, TColor background);
    void MoveCaretOffScreen();
    // Stores a display setting and repaints; an unchanged value does nothing.
    template <class T>
    void SetDisplaySetting(T& field, T value)
    {
        if (field == value) return;
        field = value;
        Invalidate();
    }

    int FCharWidth = -1;
    int FRowHeight = 0;
    bool FInsertMode = false;
    TBitmap FCaretBitmap;
    std::unique_ptr<TColors> FColors;
    TCellLayout FLayout; // the column scheme for BytesPerLine
    int FOffsetChars = -1;
    int FSwapNibbles = 0;
    bool FFocusFrame = true;
    int FNibblesPerGroup = 4;
    bool FInCharPane = false;
    THexDocument FDocument;
    THexUndoJournal FJournal;
    TEditHistory FHistory; // beside the journal's entries
    TRedoList FRedo;
    std::unique_ptr<TPieceDocument> FPieces;
    TReadWindow FPieceWindow;  // the drawing's window over the document of pieces
    // Each step of the document of pieces: its kind and the editor's state
    // before it, and after it for a step undone.
    struct TPieceStep {
        TUndoKind Kind;
        TUndoState Before, After;
    };
    std::vector<TPieceStep> FPieceUndo, FPieceRedo;
    std::string FPieceDescription = "No Undo"; // of the newest step
    std::string FDocName = "---";
    std::array<int64_t, 10> FMarkers;
    int64_t FSelStart = -1;
    int64_t FSelAnchor = -1;
    int64_t FSelEnd = -1;
    bool FSelecting = false;
    TTranslationType FTranslation = ttAnsi;
    bool FModified = false;
    TOffsetDisplayStyle FOffsetDisplay = odHex;
    uint8_t FOffsetSeparator = ':';
    TCaretStyle FCaretStyle = csFull;
    bool FShowMarkerColumn = true;
    bool FAltReleased = false;
    bool FMaskWhiteSpaces = true;
    uint8_t FMaskChar = '.';
    bool FNoSizeChange = false;
    bool FAllowInsertMode = false;
    bool FAutoCaretMode = true;
    bool FWantTabs = true;
    bool FReadOnlyView = false;
};

// Unit-level helpers.
std::string OctalString(int64_t value);
std::string PadLeft(char fill, const std::string& text, int length);
// Shared by all editors: guards CheckCellMove against its own re-entry.
extern bool CellCheckEnabled;
// Whether a key or mouse button is held down.
bool KeyIsDown(int vk);
