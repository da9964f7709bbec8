#pragma once
// How the helper threads of a run wake the calling thread: each change they
// make counts up, and the calling thread waits until the count moves on from
// what it saw before it looked, so that no change is missed between a look
// and a wait.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class TWakeup {
public:
    uint64_t Seen()
    {
        std::lock_guard<std::mutex> lock(FMutex);
        return FCount;
    }
    void Notify()
    {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            ++FCount;
        }
        FChanged.notify_all();
    }
    // Returns when the count is past seen, or after a short while, so that
    // the calling thread can show progress and hear a stop.
    void WaitPast(uint64_t seen)
    {
        std::unique_lock<std::mutex> lock(FMutex);
        FChanged.wait_for(lock, std::chrono::milliseconds(20), [&] { return FCount != seen; });
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    uint64_t FCount = 0;
};
