#pragma once
#include <string>

namespace carve {
// "Track" + the number padded with zeros to three digits + the extension.
std::string TrackFileName(int number, const std::string& extension = ".bik");
} // namespace carve
