#pragma once
// CRI's @UTF tables, the headers inside a USM file: named, typed columns,
// each stored once for the table or once per row. Only what a header check
// needs is read: the numbers of the first row.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

struct TUtfNumber {
    int64_t Value = 0;
    size_t At = 0, Size = 0; // where it lies, from the table's "@UTF"
};

// The numbers of the first row of the table that begins with "@UTF" at
// bytes, by column name; false when the bytes hold no whole table.
bool ReadUtfNumbers(const uint8_t* bytes, size_t size, std::map<std::string, TUtfNumber>& numbers);
