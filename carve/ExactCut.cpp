#include "ExactCut.h"

#include "Candidates.h"
#include "Carver.h"
#include "Source.h"
#include "VideoFormat.h"

namespace {
// Every format's signatures, and for each the format it begins.
struct TSignatureTable {
    std::vector<std::string> Signatures;
    std::vector<const TVideoFormat*> Formats;
};

const TSignatureTable& Table()
{
    static const TSignatureTable table = [] {
        TSignatureTable t;
        for (const TVideoFormat* format : ExactFormats()) {
            for (const std::string& signature : format->Signatures()) {
                t.Signatures.push_back(signature);
                t.Formats.push_back(format);
            }
        }
        return t;
    }();
    return table;
}
} // namespace

const std::vector<std::string>& ExactCutSignatures()
{
    return Table().Signatures;
}

void ExactCut(TCandidates& candidates, const TSource& source, TCarver& carver)
{
    const std::vector<const TVideoFormat*>& formats = Table().Formats;
    int64_t from = 0;
    for (TCandidate c; candidates.Next(from, c);) {
        const TVideoFormat& format = *formats[(size_t)c.Signature];
        const TVideoHeader header = format.Check(source, c.Offset);
        if (!header.Valid) {
            carver.Skip(c.Offset, header);
            from = c.Offset + 1;
            continue;
        }
        carver.Cut(c.Offset, c.Offset + header.DeclaredSize, header, format.Extension());
        from = c.Offset + header.DeclaredSize;
    }
}
