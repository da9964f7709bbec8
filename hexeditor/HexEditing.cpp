// Placeholder until the edits are built.
#include "HexEditor.h"

bool THexEditor::CreateUndo(int, int, int, int) { return false; }
void THexEditor::RecordUndo(int, int, int, int) {}
void THexEditor::DropOldestUndo() {}
void THexEditor::ChangeByte(uint8_t, uint8_t, int, int) {}
void THexEditor::InsertBuffer(const uint8_t*, int, int) {}
void THexEditor::AppendBuffer(const uint8_t*, int) {}
void THexEditor::ReplaceSelection(const uint8_t*, int) {}
void THexEditor::DeleteSelection() {}
void THexEditor::DeleteOneByte(bool) {}
bool THexEditor::IsByteChanged(int) const { return false; }
void THexEditor::DeleteRange(int, int, int, int) {}
void THexEditor::GetDeleteRange(int&, int&, int&, int&) {}
void THexEditor::InsertData(const uint8_t*, int, int) {}
void THexEditor::AppendData(const uint8_t*, int) {}
