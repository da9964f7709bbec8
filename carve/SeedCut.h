#pragma once
// The window's cut: a video begins at the first "BIK", whose fourth byte
// gives its version (i, h or f); the next "BIK" with that version ends it,
// unless an "e" follows that signature. An unknown version asks whether to
// go on with every "BIK" as a boundary. Each video is written in whole
// 2048-byte blocks from its start, clipped at the end of the file, so it
// takes up to 2048 bytes of what follows it.
#include <cstdint>
#include <string>
#include <vector>

class TCandidates;
class TSource;
class TCarver;
class TRunListener;

enum class TCutOutcome { Done, Declined };

// Where the cut ends a video at start when the next signature is at next,
// in a file of size bytes.
int64_t SeedCutEnd(int64_t start, int64_t next, int64_t size);
// The signatures whose candidates the cut reads.
const std::vector<std::string>& SeedCutSignatures();
TCutOutcome SeedCut(TCandidates& candidates, const TSource& source, TCarver& carver, TRunListener& listener);
