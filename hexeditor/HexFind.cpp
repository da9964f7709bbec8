// Placeholder until the search is built.
#include "HexEditor.h"

int THexEditor::Find(uint8_t*, int, int, int, bool, bool) { return -1; }
