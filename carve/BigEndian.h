#pragma once
// The big-endian fields of video headers (MPEG, Sega FILM) and of containers
// (QuickTime, Matroska, FLV, Theora).
#include <cstdint>

inline uint16_t B16(const uint8_t* p)
{
    return (uint16_t)(p[0] << 8 | p[1]);
}

inline uint32_t B32(const uint8_t* p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | (uint32_t)p[3];
}

inline uint32_t B24(const uint8_t* p)
{
    return (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
}

inline uint64_t B64(const uint8_t* p)
{
    return (uint64_t)B32(p) << 32 | B32(p + 4);
}
