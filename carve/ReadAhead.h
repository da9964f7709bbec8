#pragma once
// One read at a time on a thread of its own, so that the next part of the
// container arrives while the pass searches and writes the current one:
// copying out of the page cache and searching then take the time of one.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>

class TSource;

class TReadAhead {
public:
    explicit TReadAhead(const TSource& source);
    ~TReadAhead();
    TReadAhead(const TReadAhead&) = delete;
    TReadAhead& operator=(const TReadAhead&) = delete;

    // Starts reading count bytes at offset into data; no read may be pending.
    void Start(int64_t offset, uint8_t* data, size_t count);
    // Waits for the read started last, if any; rethrows its error when
    // rethrow is set, else drops it.
    void Wait(bool rethrow = true);
    bool Pending() const { return FPending; }
    int64_t Offset() const { return FOffset; }
    size_t Count() const { return FCount; }

private:
    void Work();

    const TSource& FSource;
    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FPending = false; // started and not yet waited for
    bool FQueued = false;  // started and not yet taken by the thread
    bool FBusy = false;    // being read
    bool FQuit = false;
    int64_t FOffset = 0;
    uint8_t* FData = nullptr;
    size_t FCount = 0;
    std::exception_ptr FError;
    std::thread FThread;
};
