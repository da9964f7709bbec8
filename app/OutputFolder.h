#pragma once
// Where the Track files go. A copy run from a folder writes them beside the
// program, as it always has; an installed program cannot write there, so it
// writes them to the user's video folder instead.
#include <string>

// programFolder (ending in a separator) while it can be written; otherwise
// the folder "Reeltrawl" in the user's video folder, created if missing.
// The result ends in a separator.
std::string TrackFolder(const std::string& programFolder);

// True while another run, of this program or of the command line, holds the
// folder's lock (an advisory lock on the folder's own descriptor); false
// when it is free or cannot be opened.
bool OutputFolderBusy(const std::string& folder);
