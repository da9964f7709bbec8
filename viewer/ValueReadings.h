#pragma once
// The value of the bytes at a position read as each plain type: integers of
// 8 to 64 bits with and without sign in both byte orders, floating point,
// the byte in binary and as a character. No widget.
#include "CharCodec.h"

#include <cstdint>
#include <vector>

#include <QString>

struct TValueReading {
    QString Type;
    QString Little; // little-endian, or the one value where byte order does not matter
    QString Big;    // big-endian; empty where byte order does not matter
};

// The values of the count bytes at data (any count: a type wider than them
// shows "–"), the character in the character set set.
std::vector<TValueReading> ReadValues(const uint8_t* data, int count, TTranslationType set);
