#pragma once
// The candidates of a whole container, found on several cores: the file is
// cut into contiguous parts; the first is searched on the calling thread as
// the cut asks for it, each other one on a thread of its own, which queues
// what it finds (a bounded queue: memory stays small for any file). The cut
// gets them in file order.
#include "Candidates.h"
#include "PartReader.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TSignatureSet;
class TSource;
class TWakeup;

class TCandidateScan : public TCandidates {
public:
    // pump is called on the calling thread after each window it reads and
    // while it waits for a part's thread; it may throw to end the run.
    // partDone is called on a part's thread once its part is searched.
    // Each part feeds what it reads to the Track files prewrites begins.
    TCandidateScan(const TSource& source, const TSignatureSet& signatures, int parts, size_t windowSize,
                   TWakeup& wakeup, std::function<void()> pump, std::function<void()> partDone,
                   TPrewrites* prewrites = nullptr);
    ~TCandidateScan() override;
    TCandidateScan(const TCandidateScan&) = delete;
    TCandidateScan& operator=(const TCandidateScan&) = delete;

    bool Next(int64_t from, TCandidate& candidate) override;
    // Every candidate before this position has been handed out or is known.
    int64_t Front();

private:
    struct TPart {
        int64_t Begin = 0, End = 0;
        std::deque<TCandidate> Queue;
        int64_t Searched = 0; // the part's candidates before this are queued
        bool Done = false;
        std::exception_ptr Error;
    };
    void Search(TPart& part);
    bool NextOwn(int64_t from, TCandidate& candidate);
    bool NextQueued(TPart& part, int64_t from, TCandidate& candidate);

    const TSource& FSource;
    const TSignatureSet& FSignatures;
    size_t FWindowSize;
    TWakeup& FWakeup;
    std::function<void()> FPump, FPartDone;
    TPrewrites* FPrewrites;
    TPartReader FOwn; // the first part, read on the calling thread
    std::vector<TCandidate> FOwnFound;
    size_t FOwnNext = 0;
    std::vector<TPart> FParts; // the first one is FOwn's
    size_t FCurrent = 0;       // the part the cut is in
    std::mutex FMutex;
    std::condition_variable FRoom; // a queue has room again, or the run ends
    bool FQuit = false;
    std::vector<std::thread> FThreads;
};
