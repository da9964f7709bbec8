#include "ExactCut.h"

#include "Candidates.h"
#include "Carver.h"
#include "SignatureSet.h"
#include "Source.h"
#include "VideoFormat.h"

#include <algorithm>
#include <functional>

namespace {
// The source as the header checks read it, with the pump called every
// PumpBytes read.
class TPumpedSource : public TByteReader {
public:
    TPumpedSource(const TSource& source, const std::function<void()>& pump) : FSource(source), FPump(pump) {}
    int64_t Size() const override { return FSource.Size(); }
    void Read(int64_t offset, uint8_t* data, size_t count) const override
    {
        FSource.Read(offset, data, count);
        FSinceLast += count;
        if (FSinceLast < PumpBytes) return;
        FSinceLast = 0;
        FPump();
    }

private:
    // A fraction of a millisecond from the page cache, a few from a disk.
    static constexpr size_t PumpBytes = 256 * 1024;
    const TSource& FSource;
    const std::function<void()>& FPump;
    mutable size_t FSinceLast = 0;
};
} // namespace

void ExactCut(TCandidates& candidates, const TSignatureSet& signatures, const TSource& source, TCarver& carver,
              const std::function<void()>& pump)
{
    const TPumpedSource checked(source, pump);
    int64_t from = 0;
    int64_t end = 0; // of the last video cut
    for (TCandidate c; candidates.Next(from, c);) {
        const TVideoFormat& format = *signatures.Format(c.Signature);
        from = c.Offset + 1;
        // A signature inside the last video, or one whose video would begin
        // inside it or before the file, marks no video of its own.
        const int64_t start = c.Offset - format.SignatureOffset();
        if (start < end) continue;
        // The search judged the start only where its window held it.
        if (!MayBeginAt(format, source, start)) continue;
        const TVideoHeader header = format.Check(checked, start);
        if (!header.Valid) {
            if (!header.Chance) carver.Skip(start, header);
            from = std::max(from, start + header.RefusedSpan);
            continue;
        }
        carver.Cut(start, start + header.DeclaredSize, header, format.Extension());
        end = start + header.DeclaredSize;
        from = std::max(from, end);
    }
}
