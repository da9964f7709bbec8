#pragma once
// THexEditor: a grid control that shows and edits one document of bytes kept
// in a temporary working copy on disk. It owns plain parts that need no widget:
// the document (HexDocument.h), the undo journal (UndoJournal.h) with what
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

class THexEditor : public TCustomGrid {
    Q_OBJECT
public:
    explicit THexEditor(QWidget* owner = nullptr);
    ~THexEditor() override;

    void Loaded() override;

    // ---- document store ----
    void LoadFromFile(const std::string& fileName);
    void CreateEmptyFile(const std::string& docName);
    void FreeStorage();
    void EnsureStream();
    int DataSize() { return (int)FDocument.DataSize(); }
    uint8_t GetMemory(int index);
    uint8_t ReadByte(int pos) { return FDocument.ReadByte(pos); }
    void WriteByte(int pos, uint8_t b) { FDocument.WriteByte(pos, b); }
    void ReadBuffer(void* buffer, int pos, int count) { FDocument.ReadBuffer(buffer, pos, count); }
    void WriteBuffer(const void* buffer, int pos, int count) { FDocument.WriteBuffer(buffer, pos, count); }
    void MoveData(int source, int target, int count) { FDocument.MoveData(source, target, count); }
    void LoadCache(int pos) { FDocument.LoadCache(pos, BytesPerLine()); }
    void UpdateCache(int pos, uint8_t b) { FDocument.UpdateCache(pos, b, BytesPerLine()); }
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
    int PositionAtCell(int col, int row);
    int LineOfPosition(int pos) const;
    TPoint CellOfPosition(int pos, bool inCharPane) const; // X = column, Y = row
    int CounterpartColumn(int col, bool& inCharPane) const;
    int LineStart(int row) const;
    int GetLineLength(int row) const;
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
    bool SelectCell(int col, int row) override;
    bool CheckCellMove(int col, int row);
    void ResetSelection(bool repaint);
    void ExtendSelection(int oldCol, int oldRow, int newCol, int newRow);
    void RepaintRange(int a, int b);
    bool IsSelected(int pos) const;
    int GetSelStart();
    int GetSelEnd();
    int SelCount() const;
    void SetSelStart(int pos);
    void SetSelEnd(int pos);
    int GetCursorPos();
    bool SeekCursor(int offset, int origin, bool stopAtBounds);
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    int MarkerOfRow(int row) const;
    void SetMarker(uint8_t index, int row);
    int GetMarker(uint8_t index) const;

    // ---- find ----
    int Find(uint8_t* data, int count, int fromPos, int toPos, bool ignoreCase, bool isText);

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
    void ChangeByte(uint8_t oldByte, uint8_t newByte, int pos, int row);
    void InsertBuffer(const uint8_t* data, int count, int pos);
    void AppendBuffer(const uint8_t* data, int count);
    void ReplaceSelection(const uint8_t* data, int count);
    void DeleteSelection();
    void DeleteOneByte(bool backwards);
    bool IsByteChanged(int pos) const;
    // The description of the newest entry's kind, "No Undo" when there is none.
    const std::string& UndoDescription() const { return FJournal.Description(); }
    bool Modified() const { return FModified; }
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
    bool CanRedo() const { return !FRedo.Empty(); }
    void Redo();

    // ---- saving ----
    // Writes the document to the file, which keeps its permissions, owner,
    // group and hard links (FileReplacement.h); raises an Exception naming
    // the file and the reason when it cannot.
    void SaveToFile(const std::string& name);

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
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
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
    int SelAnchorField() const { return FSelAnchor; }
    int SelStartField() const { return FSelStart; }
    int SelEndField() const { return FSelEnd; }
    bool Selecting() const { return FSelecting; }

protected:
    void CreateWnd() override;

private:
    friend class TColors;
    // Records the edit and runs change, which makes its change of the bytes;
    // when change raises, the entry goes again and the error passes on.
    // Then the entry is kept beside the journal and the document is
    // modified. False, with nothing done, when the edit is not permitted.
    bool MakeEdit(TUndoKind kind, int pos, int first, int second, const std::function<void()>& change);
    // Puts count bytes of data in place of the oldCount bytes at pos, whole or not at all.
    void ReplaceBytes(int pos, int oldCount, const uint8_t* data, int count);
    // Removes first .. end - 1 as one edit; false when it is not permitted.
    bool DeleteRange(int first, int end, int col, int row);
    // The cursor after a deletion: on (col, row), or on the last byte when
    // that cell lies past the sizeLeft bytes left; the selection goes.
    void PlaceAfterDeletion(int col, int row, int sizeLeft);
    void GetDeleteRange(int& first, int& end, int& col, int& row);
    void SelectNewBytes(int pos, int count);
    TUndoState CurrentUndoState();
    void KeepBesideJournal(TUndoKind kind, int pos);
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
    std::string FDocName = "---";
    std::array<int, 10> FMarkers;
    int FSelStart = -1;
    int FSelAnchor = -1;
    int FSelEnd = -1;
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
std::string OctalString(int value);
std::string PadLeft(char fill, const std::string& text, int length);
// Shared by all editors: guards CheckCellMove against its own re-entry.
extern bool CellCheckEnabled;
// Whether a key or mouse button is held down.
bool KeyIsDown(int vk);
