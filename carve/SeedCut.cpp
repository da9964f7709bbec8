#include "SeedCut.h"

#include "BinkHeader.h"
#include "CarveError.h"
#include "Carver.h"
#include "Pass.h"
#include "RunListener.h"
#include "Source.h"

#include <algorithm>

namespace {
constexpr int64_t BlockSize = 2048;
// The search keeps the bytes a cut can take after a found signature in the window.
constexpr size_t Lookahead = BlockSize;

[[noreturn]] void MissingByte(const TSource& source, int64_t position)
{
    throw TCarveError("Signatur ohne folgendes Byte am Dateiende: " + source.Name() + " (Position " +
                      std::to_string(position) + ")");
}

std::string VersionPattern(uint8_t version)
{
    return version == 'i' || version == 'h' || version == 'f' ? std::string("BIK") + (char)version : std::string();
}
} // namespace

TCutOutcome SeedCut(TPass& pass, const TSource& source, TCarver& carver, TRunListener& listener)
{
    const int64_t size = source.Size();
    const int64_t first = pass.Find({"BIK"}, 0, Lookahead);
    if (first < 0) return TCutOutcome::Done;
    if (first + 3 >= size) MissingByte(source, first + 3);
    const std::string versionPattern = VersionPattern(pass.At(first + 3));
    int64_t start = first;
    // Each search begins on the last byte of the signature found before.
    int64_t cursor = first + 2;
    carver.Begin(start);
    for (;;) {
        std::string pattern = versionPattern;
        if (pattern.empty()) {
            if (!listener.AskUnknownVersion()) return TCutOutcome::Declined;
            pattern = "BIK";
        }
        const int64_t found = pass.Find({pattern}, cursor, Lookahead);
        int64_t end = size;
        if (found >= 0) {
            if (found + 4 >= size) MissingByte(source, found + 4);
            end = found;
            cursor = found + (int64_t)pattern.size() - 1;
            if (pass.At(found + 4) == 'e') continue;
        }
        const int64_t blocks = (end - start) / BlockSize + 1;
        carver.Finish(std::min(start + blocks * BlockSize, size), ReadBinkHeader(source, start));
        if (found < 0) return TCutOutcome::Done;
        start = end;
        carver.Begin(start);
    }
}
