#include "UtfTable.h"

#include "BigEndian.h"

#include <cstring>

namespace {
constexpr size_t TableHead = 8 + 24; // "@UTF", its size, then the offsets and counts
constexpr uint8_t StoredOnce = 0x30, StoredPerRow = 0x50;

// Bytes a value of the column's kind takes (the low four bits of its type);
// a string is an offset into the string pool, data an offset and a size.
size_t KindSize(uint8_t kind)
{
    static const size_t sizes[16] = {1, 1, 2, 2, 4, 4, 8, 8, 4, 8, 4, 8, 0, 0, 0, 0};
    return sizes[kind & 0x0F];
}

bool IsInteger(uint8_t kind) { return (kind & 0x0F) <= 7; }

int64_t Integer(const uint8_t* p, uint8_t kind)
{
    switch (kind & 0x0F) {
    case 0: return p[0];
    case 1: return (int8_t)p[0];
    case 2: return B16(p);
    case 3: return (int16_t)B16(p);
    case 4: return B32(p);
    case 5: return (int32_t)B32(p);
    default: return (int64_t)((uint64_t)B32(p) << 32 | B32(p + 4));
    }
}
} // namespace

bool ReadUtfNumbers(const uint8_t* bytes, size_t size, std::map<std::string, TUtfNumber>& numbers)
{
    if (size < TableHead || std::memcmp(bytes, "@UTF", 4) != 0) return false;
    const size_t tableSize = B32(bytes + 4);
    if (tableSize < TableHead - 8 || tableSize > size - 8) return false;
    const uint8_t* table = bytes + 8; // every offset counts from here
    const size_t rows = B16(table + 2); // the first two bytes are no part of the offset
    const size_t strings = B32(table + 4);
    const size_t columns = B16(table + 16);
    const size_t rowCount = B32(table + 20);
    if (strings > tableSize) return false;
    size_t column = 24, inRow = rows;
    for (size_t c = 0; c < columns; ++c) {
        if (column + 5 > tableSize) return false;
        const uint8_t type = table[column];
        const size_t nameAt = strings + B32(table + column + 1);
        column += 5;
        const uint8_t storage = type & 0xF0;
        const size_t width = KindSize(type);
        const uint8_t* value = nullptr;
        if (storage == StoredOnce) {
            if (column + width > tableSize) return false;
            value = table + column;
            column += width;
        } else if (storage == StoredPerRow) {
            if (rowCount == 0) continue;
            if (inRow + width > tableSize) return false;
            value = table + inRow;
            inRow += width;
        }
        if (!value || !IsInteger(type) || nameAt >= tableSize) continue;
        const auto* name = static_cast<const uint8_t*>(std::memchr(table + nameAt, 0, tableSize - nameAt));
        if (!name) return false;
        numbers[std::string((const char*)table + nameAt, (size_t)(name - (table + nameAt)))] =
            {Integer(value, type), (size_t)(value - bytes), width};
    }
    return true;
}
