#pragma once
// What the user types into the viewer's dialogs and command line, read as a
// document offset or length, as hex bytes or as text in a character set. Bad
// input raises an Exception with a German text that says what is expected.
#include "CharCodec.h"

#include <cstdint>
#include <vector>

#include <QStringList>

// "0x" followed by hex digits, or decimal digits; surrounding blanks are
// ignored. noun names the value in the message: "kein Offset", "keine Länge".
qulonglong ParseNumber(const QString& text, const char* noun);
// A number as ParseNumber reads it that lies inside a document of size bytes.
int64_t ParseOffset(const QString& text, int64_t size);
// Two hex digits per byte, the pairs written together or apart: "42 49 4B",
// "42494B"; a digit without its partner ("4 2") is refused.
std::vector<uint8_t> ParseHexBytes(const QString& text);
// The text's characters in the ANSI code page, in which the editor takes
// typed and searched characters. Refused, as typing refuses it, is a
// character the set cannot hold.
std::vector<uint8_t> TextBytes(const QString& text, TTranslationType set);
// The names of the character sets in the order of TTranslationType.
QStringList CharacterSetNames();
