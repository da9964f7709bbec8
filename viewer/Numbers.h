#pragma once
// The viewer's way to the program's one number format (FactText.h), as Qt text.
#include <cstdint>

#include <QString>

// "0x1F40"
QString HexOffset(int64_t value);
// "1 Byte", "8.000 Bytes"
QString ByteCount(int64_t count);
