// Placeholder until the drawing is built.
#include "HexEditor.h"

void THexEditor::DrawCell(int, int, const TRect&, TGridDrawState) {}
void THexEditor::WriteCellText(const TRect&, const std::string&, TColor, TColor) {}
void THexEditor::CreateCaretBitmap() {}
void THexEditor::WMSetFocus() {}
void THexEditor::WMKillFocus() {}
void THexEditor::WMVScroll() {}
void THexEditor::WMHScroll() {}
void THexEditor::CMFontChanged() { if (HandleAllocated()) AdjustMetrics(); }
void THexEditor::SetColors(const TColors& colors) { FColors->Assign(colors); }
void THexEditor::SetCaretStyle(TCaretStyle value) { FCaretStyle = value; }
void THexEditor::SetFocusFrame(bool value) { FFocusFrame = value; }
void THexEditor::SetOffsetSeparator(uint8_t value) { FOffsetSeparator = value; }
void THexEditor::SetSwapNibbles(bool value) { FSwapNibbles = value ? 1 : 0; }
void THexEditor::MoveCaretOffScreen() {}
