#pragma once
// A Track file a run wrote, known by its file identity and size when the run
// reported it: decoded only while it is still that file, so that a file
// replaced since never lends its picture and verdict to the row.
#include "VideoProof.h"

#include <string>

// "Die Track-Datei gibt es nicht mehr (seit dem Lauf gelöscht oder
// verschoben): track".
std::string TrackGoneText(const std::string& track);

// Takes the file's identity now; the opener throws TCarveError saying the
// file is gone or another one when it no longer is the file of length bytes.
TVideoProof::TOpen OpenWrittenTrack(const std::string& track, int64_t length);
