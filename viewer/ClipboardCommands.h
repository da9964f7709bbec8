#pragma once
// Kopieren, Ausschneiden and Einfügen between the editor and the clipboard.
// The bytes go as text: hex digits from and to the hex pane, characters of
// the shown set from and to the character pane. Every change is one edit of
// the control's own, so one Rückgängig takes it back. Failures raise an
// Exception with a German text.
#include <cstdint>
#include <vector>

#include <QString>

class THexEditor;

enum class TCopyFormat { Pane, CArray, HexString };

// "42 49 4B"
QString HexDigits(const std::vector<uint8_t>& bytes);
// "42494B"
QString HexString(const std::vector<uint8_t>& bytes);
// A C array definition of the bytes, sixteen to a line.
QString CArray(const std::vector<uint8_t>& bytes);

// The selection in the format; nothing is copied without a selection.
void CopySelection(THexEditor& editor, TCopyFormat format);
// Copies the selection as the pane shows it, then deletes it; insert mode only.
void CutSelection(THexEditor& editor);
// Puts the clipboard's text in at the cursor (or over the selection): an
// insertion in insert mode, an overwrite that keeps the size otherwise.
void PasteClipboard(THexEditor& editor);
