/*
 * Assembles integers byte by byte, lowest first, so neither the host's byte order nor the
 * pointer's alignment matters.
 */
#pragma once
// The little-endian fields of video headers.
#include <cstdint>

inline uint16_t U16(const uint8_t* p)
{
    return (uint16_t)(p[0] | p[1] << 8);
}

inline uint32_t U32(const uint8_t* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

inline uint64_t U64(const uint8_t* p)
{
    return (uint64_t)U32(p) | (uint64_t)U32(p + 4) << 32;
}
