/*
 * Run takes a slot, reuses an idle worker or starts one, and releases the slot whether the request
 * succeeds or throws. FLock guards FIdle and FBusy but is not held while a request runs.
 */
#include "DecoderPool.h"

#include "DecoderProcess.h"

// With a size below 1, Run would wait forever.
TDecoderPool::TDecoderPool(int size) : FSize(size < 1 ? 1 : size) {}

TDecoderPool::~TDecoderPool() = default;

TDecodeOutcome TDecoderPool::Run(const TDecodeRequest& request)
{
    std::unique_ptr<TDecoderProcess> worker;
    {
        std::unique_lock<std::mutex> lock(FLock);
        FFreed.wait(lock, [this] { return FBusy < FSize; });
        ++FBusy;
        if (!FIdle.empty()) {
            worker = std::move(FIdle.back());
            FIdle.pop_back();
        }
    }
    const auto release = [this, &worker] {
        std::lock_guard<std::mutex> lock(FLock);
        // An ended worker stays in Run's local pointer and is destroyed there.
        if (worker && worker->Alive()) FIdle.push_back(std::move(worker));
        --FBusy;
        FFreed.notify_one();
    };
    try {
        if (!worker) worker = std::make_unique<TDecoderProcess>();
        TDecodeOutcome outcome = worker->Run(request);
        release();
        return outcome;
    } catch (...) {
        release();
        throw;
    }
}
