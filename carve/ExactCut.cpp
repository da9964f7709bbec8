#include "ExactCut.h"

#include "BinkHeader.h"
#include "Candidates.h"
#include "Carver.h"
#include "Source.h"

const std::vector<std::string>& ExactCutSignatures()
{
    static const std::vector<std::string> signatures = {"BIK", "KB2"};
    return signatures;
}

void ExactCut(TCandidates& candidates, const TSource& source, TCarver& carver)
{
    int64_t from = 0;
    for (TCandidate c; candidates.Next(from, c);) {
        const TVideoHeader header = ReadBinkHeader(source, c.Offset);
        if (!header.Valid) {
            carver.Skip(c.Offset, header);
            from = c.Offset + 1;
            continue;
        }
        carver.Cut(c.Offset, c.Offset + header.DeclaredSize, header);
        from = c.Offset + header.DeclaredSize;
    }
}
