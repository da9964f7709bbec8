#pragma once
// The decoding workers of a program: started on demand, reused for request
// after request, at most Size at once (the callers' threads); one that has
// ended is replaced by a fresh one for the next request.
#include "DecodeRequest.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class TDecoderProcess;

class TDecoderPool {
public:
    explicit TDecoderPool(int size = 1);
    ~TDecoderPool();

    // Runs request on a free worker, waiting for one when all are busy.
    // Throws TCarveError when no worker can be started.
    TDecodeOutcome Run(const TDecodeRequest& request);

private:
    std::mutex FLock;
    std::condition_variable FFreed;
    std::vector<std::unique_ptr<TDecoderProcess>> FIdle;
    int FSize;
    int FBusy = 0;
};
