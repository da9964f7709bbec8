#pragma once
// The system's single-byte code pages: ANSI is Windows-1252, OEM is code page
// 850, the pair of a German system. Unmappable characters become '?'.
#include <cstdint>
#include <QChar>

// Zero-terminated semantics per character: 0 converts to 0.
uint8_t OemToAnsiByte(uint8_t oem);
uint8_t AnsiToOemByte(uint8_t ansi);
// Converts a counted buffer in place or into dest (may be the same buffer).
void CharToOemBuff(const uint8_t* source, uint8_t* dest, int count);
// ANSI lower-case mapping of a single character and of a counted buffer.
uint8_t AnsiLower(uint8_t c);
void CharLowerBuff(uint8_t* buf, int count);
// ANSI byte to the Unicode character drawn for it, and back (0 when the
// character has no ANSI code).
QChar AnsiToUnicode(uint8_t ansi);
uint8_t UnicodeToAnsi(QChar c);
