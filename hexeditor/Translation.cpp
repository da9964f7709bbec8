// Placeholder until the character sets are built.
#include "HexEditor.h"

uint8_t THexEditor::CharForDisplay(uint8_t b) const { return b; }
uint8_t THexEditor::CharToDocument(uint8_t c) const { return c; }
void THexEditor::SetTranslation(TTranslationType value) { FTranslation = value; }
void THexEditor::SetMaskWhiteSpaces(bool value) { FMaskWhiteSpaces = value; }
void THexEditor::SetMaskChar(uint8_t value) { FMaskChar = value; }
