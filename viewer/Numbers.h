#pragma once
// How the viewer writes offsets and counts of bytes.
#include <cstdint>

#include <QString>

// "0x1F40"
QString HexOffset(int64_t value);
// "1 Byte", "2 Bytes"
QString ByteCount(int64_t count);
