/*
 * Searches a window for all signatures at once and turns the hits into candidates with file
 * positions, dropping those whose format rejects the bytes there. A hit's pattern index also picks
 * its format, so the two lists must keep the same order.
 */
#include "SignatureSet.h"

#include "VideoFormat.h"

namespace {
std::vector<std::string> SignaturesOf(const std::vector<const TVideoFormat*>& formats)
{
    std::vector<std::string> signatures;
    for (const TVideoFormat* format : formats)
        signatures.insert(signatures.end(), format->Signatures().begin(), format->Signatures().end());
    return signatures;
}

std::vector<const TVideoFormat*> FormatOfEach(const std::vector<const TVideoFormat*>& formats)
{
    std::vector<const TVideoFormat*> formatOf;
    // A format is repeated once per signature, so one with three fills three entries, in step with
    // SignaturesOf.
    for (const TVideoFormat* format : formats) formatOf.insert(formatOf.end(), format->Signatures().size(), format);
    return formatOf;
}

// Hits handed on at a time: a window full of one weak signature takes
// little memory.
constexpr size_t HitsAtATime = 1024;
} // namespace

TSignatureSet::TSignatureSet(std::vector<std::string> signatures)
    : FFormats(signatures.size(), nullptr), FSearch(std::move(signatures))
{
}

TSignatureSet::TSignatureSet(const std::vector<const TVideoFormat*>& formats)
    : FFormats(FormatOfEach(formats)), FSearch(SignaturesOf(formats))
{
}

void TSignatureSet::Find(const uint8_t* window, size_t count, size_t limit, int64_t position,
                         std::vector<TCandidate>& found) const
{
    std::vector<TPatternHit> hits;
    hits.reserve(HitsAtATime);
    for (size_t at = 0; at < limit;) {
        hits.clear();
        // Each round resumes where the last one stopped.
        at = FSearch.Find(window, count, at, limit, hits, HitsAtATime);
        for (const TPatternHit& hit : hits) {
            const TVideoFormat* format = FFormats[(size_t)hit.Pattern];
            const size_t before = format ? (size_t)format->SignatureOffset() : 0;
            // A start whose first bytes the window does not hold is judged by
            // the cut, which reads them.
            if (format && hit.Position >= before && hit.Position - before + SignatureSpan <= count &&
                !format->MayBegin(window + hit.Position - before, SignatureSpan))
                continue;
            // The position kept is the signature's, not the video's start.
            found.push_back({position + (int64_t)hit.Position, hit.Pattern});
        }
    }
}
