#include "RunMove.h"

#include <algorithm>
#include <vector>

void MoveRun(TByteModel& bytes, int64_t source, int64_t target, int64_t count, int chunk)
{
    if (count <= 0 || source == target) return;
    const bool down = target < source;
    std::vector<uint8_t> buffer((size_t)std::min<int64_t>(count, chunk));
    for (int64_t done = 0; done < count;) {
        const int n = (int)std::min<int64_t>(count - done, chunk);
        const int64_t offset = down ? done : count - done - n;
        bytes.ReadBuffer(buffer.data(), source + offset, n);
        try {
            bytes.WriteBuffer(buffer.data(), target + offset, n);
        } catch (...) {
            // A write that stopped part way may have reached this chunk's own
            // source, whose bytes are still in the buffer; the chunks done
            // hold the rest of the source that later chunks overwrote.
            bytes.WriteBuffer(buffer.data(), source + offset, n);
            const int64_t doneAt = down ? 0 : count - done;
            MoveRun(bytes, target + doneAt, source + doneAt, done, chunk);
            throw;
        }
        done += n;
    }
}
