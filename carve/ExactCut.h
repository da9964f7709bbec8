#pragma once
// The header's cut: every "BIK" or "KB2" with a valid header is a video of
// exactly its declared size; signatures inside it are part of it, invalid
// candidates are skipped and reported.
#include <string>
#include <vector>

class TCandidates;
class TSource;
class TCarver;

// The signatures whose candidates the cut reads.
const std::vector<std::string>& ExactCutSignatures();
void ExactCut(TCandidates& candidates, const TSource& source, TCarver& carver);
