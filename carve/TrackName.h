#pragma once
#include <string>

namespace carve {
// The highest Track number: the numbering stops there rather than wrap.
constexpr int LastTrackNumber = 2147483647;

// "Track" + the number padded with zeros to three digits + the extension.
std::string TrackFileName(int number, const std::string& extension = ".bik");
} // namespace carve
