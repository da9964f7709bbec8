#pragma once
// What was found, for the user: the table of --list and the document of
// --json.
#include "Video.h"
#include "VideoDecoding.h"

#include <string>
#include <vector>

// The column heads of the table, one line; hash adds the SHA-256 column,
// check decoding's "Prüfung".
std::string ListHeading(bool hash, bool check = false);
// One line of the table; with findings (given exactly when the heading has
// "Prüfung") their check.
std::string ListRow(const TVideo& video, bool hash, const TDecodeFindings* findings = nullptr);
// One JSON array, an object per video, indented, ending in a newline; hash
// adds "sha256", unique "duplicate_of" to each, findings (one per video, or
// none) what decoding found.
std::string JsonDocument(const std::vector<TVideo>& videos, bool hash, bool unique,
                         const std::vector<TDecodeFindings>& findings = {});
