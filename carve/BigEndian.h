#pragma once
// The big-endian fields of video headers (IFF chunks, GameCube files).
#include <cstdint>

inline uint16_t BE16(const uint8_t* p)
{
    return (uint16_t)(p[0] << 8 | p[1]);
}

inline uint32_t BE32(const uint8_t* p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | (uint32_t)p[3];
}
