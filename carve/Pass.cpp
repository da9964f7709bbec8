#include "Pass.h"

#include "ByteSearch.h"
#include "Source.h"

#include <algorithm>
#include <cstring>

TPass::TPass(const TSource& source, size_t readSize, std::function<void(int64_t)> onRead)
    : FSource(source), FOnRead(std::move(onRead)), FReadSize(readSize),
      FBuffers{std::vector<uint8_t>(Carry + readSize), std::vector<uint8_t>(Carry + readSize)},
      FData(FBuffers[0].data() + Carry), FReadAhead(source)
{
}

uint8_t TPass::At(int64_t position) const
{
    return FData[position - FBegin];
}

void TPass::Follow(TByteSink& sink, int64_t position)
{
    FSink = &sink;
    FSinkPos = position;
}

void TPass::Deliver(int64_t end)
{
    while (FSinkPos < end) {
        if (FSinkPos == FEnd) Slide(FEnd);
        const int64_t upTo = std::min(end, FEnd);
        FSink->Write(FData + (FSinkPos - FBegin), (size_t)(upTo - FSinkPos));
        FSinkPos = upTo;
    }
}

void TPass::Slide(int64_t begin)
{
    if (FSink && FSinkPos < begin) {
        const int64_t upTo = std::min(begin, FEnd);
        FSink->Write(FData + (FSinkPos - FBegin), (size_t)(upTo - FSinkPos));
        FSinkPos = begin;
    }
    const int64_t kept = std::max<int64_t>(0, FEnd - begin);
    const int64_t readAt = std::max(begin, FEnd);
    uint8_t* next = FBuffers[1 - FCurrent].data();
    int64_t count;
    if (FReadAhead.Pending() && FReadAhead.Offset() == readAt) {
        FReadAhead.Wait();
        count = (int64_t)FReadAhead.Count();
    } else {
        FReadAhead.Wait(false); // read ahead for a position the pass has jumped over
        // Searching alone, small reads keep the window in the core's cache,
        // which a hand-over from the reading thread would not.
        const size_t step = FSink ? FReadSize : std::min(FReadSize, ScanReadSize);
        count = std::min<int64_t>((int64_t)step, FSource.Size() - readAt);
        if (count > 0) FSource.Read(readAt, next + Carry, (size_t)count);
    }
    std::memcpy(next + Carry - kept, FData + (FEnd - kept - FBegin), (size_t)kept);
    FCurrent = 1 - FCurrent;
    FData = next + Carry - kept;
    FBegin = readAt - kept;
    FEnd = readAt + count;
    // Copying, the next read overlaps the writes of this window.
    if (FSink && FEnd < FSource.Size())
        FReadAhead.Start(FEnd, FBuffers[1 - FCurrent].data() + Carry,
                         (size_t)std::min<int64_t>((int64_t)FReadSize, FSource.Size() - FEnd));
    ++FGeneration;
    if (FOnRead) FOnRead(FEnd);
}

int64_t TPass::FindOne(const std::string& pattern, size_t index, int64_t from, int64_t hayEnd)
{
    // A dense run of one pattern must not make every search of another
    // pattern cover the whole window again.
    TCached& c = FCache[index];
    const bool stillAnswers = c.Pattern == pattern && c.Generation == FGeneration && c.HayEnd == hayEnd &&
                              from >= c.From && (c.Result < 0 || c.Result >= from);
    if (stillAnswers) return c.Result;
    long r = -1;
    if (hayEnd - from >= (int64_t)pattern.size())
        r = FirstOccurrence(FData + (from - FBegin), (size_t)(hayEnd - from),
                            reinterpret_cast<const uint8_t*>(pattern.data()), pattern.size());
    c = {pattern, FGeneration, from, hayEnd, r < 0 ? -1 : from + r};
    return c.Result;
}

int64_t TPass::Find(const std::vector<std::string>& patterns, int64_t from, size_t lookahead)
{
    FCache.resize(patterns.size());
    size_t longest = 0;
    for (const std::string& p : patterns) longest = std::max(longest, p.size());
    // Bytes that a match near the window's end needs after its start.
    const int64_t keep = (int64_t)std::max(lookahead, longest);
    const int64_t size = FSource.Size();
    if (from >= FEnd) Slide(from);
    for (;;) {
        const bool atEnd = FEnd == size;
        int64_t best = -1;
        for (size_t i = 0; i < patterns.size(); ++i) {
            // Matches may begin up to FEnd - keep, or anywhere they fit at the file's end.
            const int64_t hayEnd = atEnd ? size : std::max(from, FEnd - keep + (int64_t)patterns[i].size());
            const int64_t r = FindOne(patterns[i], i, from, hayEnd);
            if (r >= 0 && (best < 0 || r < best)) best = r;
        }
        if (best >= 0 || atEnd) return best;
        from = std::max(from, FEnd - keep + 1);
        Slide(from);
    }
}
