#pragma once
// The one fast byte search, shared by the hex editor's Find and the command
// line's engine. Standard C++ only.
#include <cstddef>
#include <cstdint>

// Offset of the first occurrence of needle (m >= 1 bytes) in hay (n bytes),
// or -1: exactly what a plain left-to-right scan gives, at about the speed of
// a plain read.
long FirstOccurrence(const uint8_t* hay, size_t n, const uint8_t* needle, size_t m);
