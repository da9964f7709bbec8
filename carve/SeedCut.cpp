/*
 * Cuts the file at its "BIK" signatures, going from one boundary to the next. The first
 * signature's fourth byte fixes which later ones count; each boundary found closes the running
 * video and starts the next, and the end of the file closes the last. Start and cursor move
 * separately, so the search can pass a signature without ending the video.
 */
#include "SeedCut.h"

#include "BinkHeader.h"
#include "CarveError.h"
#include "Candidates.h"
#include "Carver.h"
#include "RunListener.h"
#include "Source.h"

#include <algorithm>

namespace {
constexpr int64_t BlockSize = 2048;

[[noreturn]] void MissingByte(const TSource& source, int64_t position)
{
    throw TCarveError("Signatur ohne folgendes Byte am Dateiende: " + source.Name() + " (Position " +
                      std::to_string(position) + ")");
}

uint8_t ByteAt(const TSource& source, int64_t position)
{
    uint8_t byte;
    source.Read(position, &byte, 1);
    return byte;
}

// The first "BIK" followed by version at or after from (any "BIK" when
// version is 0), or -1.
int64_t FindSignature(TCandidates& candidates, const TSource& source, int64_t from, uint8_t version)
{
    for (TCandidate c; candidates.Next(from, c); from = c.Offset + 1) {
        if (version == 0) return c.Offset;
        if (c.Offset + 4 > source.Size()) return -1; // the four bytes do not fit
        if (ByteAt(source, c.Offset + 3) == version) return c.Offset;
    }
    return -1;
}
} // namespace

int64_t SeedCutEnd(int64_t start, int64_t next, int64_t size)
{
    // A distance that is an exact multiple still gains a block: 2047 bytes give 2048, but 2048
    // give 4096.
    const int64_t blocks = (next - start) / BlockSize + 1;
    return std::min(start + blocks * BlockSize, size);
}

const std::vector<std::string>& SeedCutSignatures()
{
    static const std::vector<std::string> signatures = {"BIK"};
    return signatures;
}

TCutOutcome SeedCut(TCandidates& candidates, const TSource& source, TCarver& carver, TRunListener& listener)
{
    const int64_t size = source.Size();
    const int64_t first = FindSignature(candidates, source, 0, 0);
    if (first < 0) return TCutOutcome::Done;
    if (first + 3 >= size) MissingByte(source, first + 3);
    const uint8_t firstVersion = ByteAt(source, first + 3);
    const bool known = firstVersion == 'i' || firstVersion == 'h' || firstVersion == 'f';
    // Zero makes FindSignature accept any "BIK".
    const uint8_t version = known ? firstVersion : 0;
    int64_t start = first;
    // Each search begins on the last byte of the signature found before.
    int64_t cursor = first + 2;
    for (;;) {
        // Declining leaves the videos cut in earlier rounds as they are.
        if (!known && !listener.AskUnknownVersion()) return TCutOutcome::Declined;
        const int64_t found = FindSignature(candidates, source, cursor, version);
        int64_t end = size;
        if (found >= 0) {
            // The search vouches for four bytes at most, and the test for "e" needs a fifth.
            if (found + 4 >= size) MissingByte(source, found + 4);
            end = found;
            cursor = found + (known ? 3 : 2);
            // Start stays put, so the video runs on across this signature.
            if (ByteAt(source, found + 4) == 'e') continue;
        }
        carver.Cut(start, SeedCutEnd(start, end, size), ReadBinkHeader(source, start));
        if (found < 0) return TCutOutcome::Done;
        start = end;
    }
}
