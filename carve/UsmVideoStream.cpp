/*
 * Maps offsets in the joined picture stream to places in the USM file. The constructor records one
 * run for each data chunk of the first picture channel, and Read finds the run that holds its
 * offset and copies on from run to run. The source is kept by reference and must outlive the
 * stream.
 */
#include "UsmVideoStream.h"

#include "ForwardReader.h"
#include "UsmChunks.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

TUsmVideoStream::TUsmVideoStream(const TByteReader& source, int64_t offset, int64_t length) : FSource(source)
{
    TForwardReader reader(source, offset, offset + length);
    TUsmChunk chunk;
    for (int64_t at = offset; ReadUsmChunk(reader, at, at == offset, chunk); at += chunk.Size) {
        if (std::strcmp(chunk.Tag, "@SFV") != 0 || chunk.Channel != 0 || chunk.Kind != UsmData) continue;
        // FSize before the addition is where this run begins, so the runs are sorted by Stream, as
        // the search in Read needs.
        FRuns.push_back({FSize, chunk.Payload, chunk.PayloadSize});
        FSize += chunk.PayloadSize;
    }
}

void TUsmVideoStream::Read(int64_t offset, uint8_t* data, size_t count) const
{
    if (offset < 0 || offset + (int64_t)count > FSize) throw std::out_of_range("read outside the video stream");
    // An empty stream has no runs, and the step back from the search result below would leave the
    // vector.
    if (count == 0) return;
    auto run = std::upper_bound(FRuns.begin(), FRuns.end(), offset,
                                [](int64_t at, const TRun& r) { return at < r.Stream; });
    // The search gives the first run behind offset, so the one before it holds the offset. With
    // runs of 100 and 50 bytes, 30 bytes from offset 90 are 10 from the first and 20 from the
    // second.
    for (--run; count > 0; ++run) {
        const int64_t within = offset - run->Stream;
        const size_t piece = (size_t)std::min<int64_t>((int64_t)count, run->Length - within);
        FSource.Read(run->Source + within, data, piece);
        data += piece;
        offset += (int64_t)piece;
        count -= piece;
    }
}
