#pragma once
// Selecting a range of bytes the same way from every panel of the viewer.
class THexEditor;

// Puts the cursor on first and selects count bytes from there (none for 0),
// scrolling them into view near the top. In insert mode a selection ends before the byte
// it is extended to, so the end goes one further where there is one.
#include <cstdint>

void SelectBytes(THexEditor& editor, int64_t first, int64_t count);
