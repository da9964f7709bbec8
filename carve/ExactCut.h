#pragma once
// The header's cut: every signature of a format (Bink's "BIK" and "KB2",
// Smacker's "SMK2" and "SMK4") with a valid header is a video of exactly the
// length its header gives, written with its format's extension; signatures
// inside it are part of it, invalid candidates are skipped and reported.
#include <functional>
#include <string>
#include <vector>

class TCandidates;
class TSource;
class TCarver;

// The signatures whose candidates the cut reads: every format's.
const std::vector<std::string>& ExactCutSignatures();
// pump is called every few hundred KiB a header check reads, so that a check
// of a long table hears a stop and the progress moves; it may throw.
void ExactCut(TCandidates& candidates, const TSource& source, TCarver& carver, const std::function<void()>& pump);
