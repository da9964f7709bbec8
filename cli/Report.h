#pragma once
// What was found, for the user: the table of --list and the document of
// --json.
#include "Video.h"

#include <string>
#include <vector>

// The column heads of the table, one line; hash adds the SHA-256 column.
std::string ListHeading(bool hash);
// One line of the table.
std::string ListRow(const TVideo& video, bool hash);
// One JSON array, an object per video, indented, ending in a newline; hash
// adds "sha256", unique "duplicate_of" to each.
std::string JsonDocument(const std::vector<TVideo>& videos, bool hash, bool unique);
