#pragma once
// The header's cut: every signature of a chosen format with a valid header
// is a video of exactly the length its header gives, written with its
// format's extension; signatures inside it are part of it, invalid
// candidates are skipped and reported.
#include <functional>

class TCandidates;
class TSignatureSet;
class TSource;
class TCarver;

// candidates are those of signatures, whose formats' videos it cuts. pump
// is called every few hundred KiB a header check reads, so that a check of
// a long table hears a stop and the progress moves; it may throw.
void ExactCut(TCandidates& candidates, const TSignatureSet& signatures, const TSource& source, TCarver& carver,
              const std::function<void()>& pump);
