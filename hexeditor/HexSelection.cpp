// Placeholder until the cursor and selection are built.
#include "HexEditor.h"

bool CellCheckEnabled = true;
bool KeyIsDown(int vk) { return GetKeyDown(vk); }
bool THexEditor::SelectCell(int col, int row) { return DataSize() <= 0 ? (col == 2 && row == 0) : CheckCellMove(col, row); }
bool THexEditor::CheckCellMove(int, int) { return true; }
void THexEditor::ResetSelection(bool) { FSelecting = false; FSelStart = FSelAnchor = FSelEnd = -1; PostStateChanged(); }
void THexEditor::ExtendSelection(int, int, int, int) {}
void THexEditor::RepaintRange(int, int) {}
bool THexEditor::IsSelected(int pos) const { return FSelAnchor != -1 && FSelStart <= pos && pos <= FSelEnd; }
int THexEditor::GetSelStart() { return FSelAnchor; }
int THexEditor::GetSelEnd() { return FSelEnd; }
int THexEditor::SelCount() const { return 0; }
void THexEditor::SetSelStart(int) {}
void THexEditor::SetSelEnd(int) {}
int THexEditor::GetCursorPos() { return PositionAtCell(Col(), Row()); }
bool THexEditor::SeekCursor(int, int, bool) { return false; }
void THexEditor::MouseDown(TMouseButton button, TShiftState shift, int x, int y) { TCustomGrid::MouseDown(button, shift, x, y); }
int THexEditor::MarkerOfRow(int) const { return -1; }
void THexEditor::SetMarker(uint8_t, int) {}
int THexEditor::GetMarker(uint8_t) const { return -1; }
