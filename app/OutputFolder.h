#pragma once
// Where the Track files go. A copy run from a folder writes them beside the
// program, as it always has; an installed program cannot write there, so it
// writes them to the user's video folder instead.
#include <string>

// programFolder (ending in a separator) while it can be written; otherwise
// the folder "Reeltrawl" in the user's video folder, created if missing.
// The result ends in a separator.
std::string TrackFolder(const std::string& programFolder);

