#include "ExactCut.h"

#include "BinkHeader.h"
#include "Carver.h"
#include "Pass.h"
#include "Source.h"

void ExactCut(TPass& pass, const TSource& source, TCarver& carver)
{
    int64_t from = 0;
    for (int64_t found; (found = pass.Find({"BIK", "KB2"}, from, 0)) >= 0;) {
        const TVideoHeader header = ReadBinkHeader(source, found);
        if (!header.Valid) {
            carver.Skip(found, header);
            from = found + 1;
            continue;
        }
        carver.Begin(found);
        carver.Finish(found + header.DeclaredSize, header);
        from = found + header.DeclaredSize;
    }
}
