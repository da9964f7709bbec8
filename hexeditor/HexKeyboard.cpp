// Placeholder until the keyboard is built.
#include "HexEditor.h"

void THexEditor::WMChar(uint8_t ch) { TCustomGrid::WMChar(ch); }
void THexEditor::KeyDown(uint16_t& key, TShiftState shift) { TCustomGrid::KeyDown(key, shift); }
void THexEditor::KeyUp(uint16_t& key, TShiftState shift) { TCustomGrid::KeyUp(key, shift); }
bool THexEditor::HandleNavigationKey(TShiftState, uint8_t) { return false; }
int THexEditor::WMGetDlgCode() { return TCustomGrid::WMGetDlgCode(); }
void THexEditor::SetWantTabs(bool value) { FWantTabs = value; }
void THexEditor::SetReadOnlyView(bool value) { FReadOnlyView = value; }
void THexEditor::SetAutoCaretMode(bool value) { FAutoCaretMode = value; }
