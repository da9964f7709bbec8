#pragma once
// The signatures a run looks for, found together in one pass over each
// window whatever their number, each with the format whose video it marks
// (none for the window's cut). A format with a weak signature says which
// bytes at one mark no candidate at all, so that noise costs no more than
// the search.
#include "Candidates.h"
#include "MultiSearch.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TVideoFormat;

class TSignatureSet {
public:
    // The window's cut: signatures of no format.
    explicit TSignatureSet(std::vector<std::string> signatures);
    // Every signature of each format, in the formats' order.
    explicit TSignatureSet(const std::vector<const TVideoFormat*>& formats);

    // The format the signature with this index marks, or nullptr.
    const TVideoFormat* Format(int signature) const { return FFormats[(size_t)signature]; }
    size_t Longest() const { return FSearch.Longest(); }

    // Appends the candidates that begin in window[0, limit), count bytes
    // read from position on, in file order. A candidate whose format sees
    // no video in its first bytes is left out where the window holds them.
    void Find(const uint8_t* window, size_t count, size_t limit, int64_t position,
              std::vector<TCandidate>& found) const;

private:
    std::vector<const TVideoFormat*> FFormats;
    TMultiSearch FSearch;
};
