#pragma once
// The byte 00 the editor appends, selected, once the last byte is typed in
// insert mode, so that typing can go on at the end. Until something is done
// with it, nobody typed it: the viewer neither counts nor saves it.
class THexEditor;

// Whether the document ends in that byte, untouched since it was appended.
bool EndsInPlaceholder(THexEditor& editor);
// The document's size without an untouched placeholder.
#include <cstdint>

int64_t TypedSize(THexEditor& editor);
