#pragma once
#include <string>

// "Track" + the number padded with zeros to three digits + ".bik".
std::string TrackFileName(int number);
