#pragma once
// What was found, for the user: the table of --list and the document of
// --json.
#include "Video.h"

#include <string>
#include <vector>

// The column heads of the table, one line.
std::string ListHeading();
// One line of the table.
std::string ListRow(const TVideo& video);
// One JSON array, an object per video, indented, ending in a newline.
std::string JsonDocument(const std::vector<TVideo>& videos);
