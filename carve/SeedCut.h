#pragma once
// The window's cut: a video begins at the first "BIK", whose fourth byte
// gives its version (i, h or f); the next "BIK" with that version ends it,
// unless an "e" follows that signature. An unknown version asks whether to
// go on with every "BIK" as a boundary. Each video is written in whole
// 2048-byte blocks from its start, clipped at the end of the file, so it
// takes up to 2048 bytes of what follows it.
class TPass;
class TSource;
class TCarver;
class TRunListener;

enum class TCutOutcome { Done, Declined };

TCutOutcome SeedCut(TPass& pass, const TSource& source, TCarver& carver, TRunListener& listener);
