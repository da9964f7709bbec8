#pragma once
#include <string>

namespace carve {
// "Track" + the number padded with zeros to three digits + ".bik".
std::string TrackFileName(int number);
} // namespace carve
