#pragma once
// A search for a byte pattern through the editor's document in slices, so
// that a window can stay responsive and show progress; the match is the one
// a single Find over the whole range gives.
#include <cstdint>
#include <vector>

class THexEditor;

class TDocumentSearch {
public:
    // Searches for the pattern (text in the editor's character set, or
    // bytes) from position from to the document's end.
    TDocumentSearch(THexEditor& editor, std::vector<uint8_t> pattern, bool isText, int64_t from);
    // Searches the next slice; false once the match is found or the end reached.
    bool Step();
    // The match's position, -1 while none is found.
    int64_t Hit() const { return FHit; }
    int Count() const { return (int)FPattern.size(); }
    // The share of the range searched, 0 to 1.
    double Done() const;

private:
    THexEditor& FEditor;
    std::vector<uint8_t> FPattern;
    bool FIsText;
    int64_t FFrom;
    int64_t FNext; // first start position of the next slice
    int64_t FHit = -1;
};
