#pragma once
// The search inside one span of bytes, with no document around it.
#include <cstdint>
#include <functional>

// The first offset k in 0 .. starts-1 at which prefix (prefixLength >= 1
// bytes) stands in hay and accept(k) holds, or -1. hay holds
// starts + prefixLength - 1 bytes. accept checks what lies beyond the prefix.
int FindInSpan(const uint8_t* hay, int starts, const uint8_t* prefix, int prefixLength,
               const std::function<bool(int)>& accept);
