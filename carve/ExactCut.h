#pragma once
// The header's cut: every "BIK" or "KB2" with a valid header is a video of
// exactly its declared size; signatures inside it are part of it, invalid
// candidates are skipped and reported.
class TPass;
class TSource;
class TCarver;

void ExactCut(TPass& pass, const TSource& source, TCarver& carver);
