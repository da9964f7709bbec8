/*
 * Shares the search for signatures between the caller and one thread for each further part, and
 * joins the results by working through the parts in order. Next takes from FOwn first and then
 * from the queues; FCurrent only moves forward, so nothing needs sorting. FMutex guards the
 * queues, Searched, Done, Error and FQuit. FOwn and FCurrent have no lock, so Next and Front
 * belong on the calling thread. FWakeup tells that thread of progress, FRoom tells the others of
 * free room.
 */
#include "CandidateScan.h"

#include "QuietThread.h"
#include "Source.h"
#include "Wakeup.h"

#include <algorithm>

namespace {
// Candidates a part's thread may queue ahead of the cut.
constexpr size_t MaxQueued = 8192;

// Dividing first leaves the remainder to the last part: 10 bytes in 3 parts begin at 0, 3 and 6,
// and the last part ends at 10.
int64_t PartBegin(int64_t size, int parts, int index)
{
    return size / parts * index;
}
} // namespace

TCandidateScan::TCandidateScan(const TSource& source, const TSignatureSet& signatures, int parts,
                               size_t windowSize, TWakeup& wakeup, std::function<void()> pump,
                               std::function<void()> partDone, TPrewrites* prewrites)
    : FSource(source), FSignatures(signatures), FWindowSize(windowSize), FWakeup(wakeup),
      FPump(std::move(pump)), FPartDone(std::move(partDone)), FPrewrites(prewrites),
      FOwn(source, FSignatures, 0, parts > 1 ? PartBegin(source.Size(), parts, 1) : source.Size(), windowSize,
           prewrites),
      FParts((size_t)parts)
{
    for (int i = 0; i < parts; ++i) {
        FParts[i].Begin = FParts[i].Searched = PartBegin(source.Size(), parts, i);
        FParts[i].End = i + 1 < parts ? PartBegin(source.Size(), parts, i + 1) : source.Size();
    }
    // Started once all parts have their bounds. The threads hold references into FParts, so it
    // must not be resized from here on.
    for (size_t i = 1; i < FParts.size(); ++i) FThreads.push_back(StartQuietThread([this, i] { Search(FParts[i]); }));
}

// The flag is set under the lock so that a thread about to wait for room cannot miss it. The
// threads are joined before the members they use are destroyed.
TCandidateScan::~TCandidateScan()
{
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FQuit = true;
    }
    FRoom.notify_all();
    for (std::thread& t : FThreads) t.join();
}

void TCandidateScan::Search(TPart& part)
{
    TPartReader reader(FSource, FSignatures, part.Begin, part.End, FWindowSize, FPrewrites);
    std::vector<TCandidate> found;
    for (bool more = true; more;) {
        found.clear();
        std::exception_ptr error;
        try {
            more = reader.Step(found);
        } catch (...) {
            error = std::current_exception();
            more = false;
        }
        {
            std::unique_lock<std::mutex> lock(FMutex);
            for (const TCandidate& c : found) {
                FRoom.wait(lock, [&] { return FQuit || part.Queue.size() < MaxQueued; });
                if (FQuit) return;
                part.Queue.push_back(c);
            }
            if (FQuit) return;
            part.Searched = reader.Position();
            part.Error = error;
            part.Done = !more;
        }
        FWakeup.Notify();
    }
    // Not reached when the scan is being destroyed, as Search has returned early by then.
    FPartDone();
}

bool TCandidateScan::NextOwn(int64_t from, TCandidate& candidate)
{
    for (;;) {
        while (FOwnNext < FOwnFound.size() && FOwnFound[FOwnNext].Offset < from) ++FOwnNext;
        if (FOwnNext < FOwnFound.size()) {
            candidate = FOwnFound[FOwnNext];
            return true;
        }
        FOwnFound.clear();
        FOwnNext = 0;
        FOwn.SkipTo(from);
        if (!FOwn.Step(FOwnFound)) return false;
        FPump();
    }
}

bool TCandidateScan::NextQueued(TPart& part, int64_t from, TCandidate& candidate)
{
    for (;;) {
        // Taken before the look at the queue, so a Notify between that look and the wait is not
        // slept through.
        const uint64_t seen = FWakeup.Seen();
        {
            std::lock_guard<std::mutex> lock(FMutex);
            size_t dropped = 0;
            for (; !part.Queue.empty() && part.Queue.front().Offset < from; ++dropped) part.Queue.pop_front();
            if (dropped > 0) FRoom.notify_all();
            if (!part.Queue.empty()) {
                // Only copied: it leaves the queue when a later call asks from a position beyond
                // it.
                candidate = part.Queue.front();
                return true;
            }
            // Looked at only when the queue is empty, so candidates queued before the failure are
            // still handed out.
            if (part.Error) std::rethrow_exception(part.Error);
            if (part.Done) return false;
        }
        FWakeup.WaitPast(seen);
        FPump();
    }
}

bool TCandidateScan::Next(int64_t from, TCandidate& candidate)
{
    for (; FCurrent < FParts.size(); ++FCurrent) {
        if (FCurrent == 0 ? NextOwn(from, candidate) : NextQueued(FParts[FCurrent], from, candidate)) return true;
    }
    return false;
}

int64_t TCandidateScan::Front()
{
    if (FCurrent == 0) return FOwn.Position();
    if (FCurrent == FParts.size()) return FSource.Size();
    std::lock_guard<std::mutex> lock(FMutex);
    return FParts[FCurrent].Searched;
}
