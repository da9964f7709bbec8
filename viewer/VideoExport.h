#pragma once
// "Video speichern unter…": a video's bytes as the document holds them now,
// edits included, written to a file of their own. The file appears under
// its name only when complete, as a Track file does.
#include <cstdint>
#include <string>

class TByteReader;

// Writes length bytes from offset; throws an Exception with a German text.
void SaveVideo(const TByteReader& document, int64_t offset, int64_t length, const std::string& fileName);
