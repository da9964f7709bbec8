#pragma once
// What the user types into the viewer's dialogs, read as a document offset or
// as the bytes to search for. Bad input raises an Exception with a German text
// that says what is expected.
#include <cstdint>
#include <vector>

#include <QString>

// "0x" followed by hex digits, or decimal digits; surrounding blanks are
// ignored. The value must lie inside a document of size bytes.
int ParseOffset(const QString& text, int size);
// Two hex digits per byte, blanks between bytes allowed: "42 49 4B".
std::vector<uint8_t> ParseHexBytes(const QString& text);
// The text's characters in the ANSI code page, in which the editor's Find
// takes text before translating it to the document's character set.
std::vector<uint8_t> AnsiBytes(const QString& text);
