/*
 * Hands one read at a time to a worker thread that lives as long as the object. Start posts a
 * request and Wait collects its end or its error, through flags guarded by one mutex and one
 * condition variable that wakes both sides.
 */
#include "ReadAhead.h"

#include "Source.h"

#include <csignal>
#include <pthread.h>

TReadAhead::TReadAhead(const TSource& source) : FSource(source)
{
    // The thread takes no signals: they go to the main thread, where a
    // waiting question can see them.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    FThread = std::thread([this] { Work(); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

TReadAhead::~TReadAhead()
{
    {
        std::lock_guard<std::mutex> lock(FMutex);
        // Work tests this flag before FQueued, so a read not yet taken is dropped, while one under
        // way is finished before the join.
        FQuit = true;
    }
    FChanged.notify_all();
    FThread.join();
}

void TReadAhead::Start(int64_t offset, uint8_t* data, size_t count)
{
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FOffset = offset;
        FData = data;
        FCount = count;
        FError = nullptr;
        FQueued = FPending = true;
    }
    FChanged.notify_all();
}

void TReadAhead::Wait(bool rethrow)
{
    // Needs no lock, as the worker never touches FPending.
    if (!FPending) return;
    std::unique_lock<std::mutex> lock(FMutex);
    FChanged.wait(lock, [this] { return !FQueued && !FBusy; });
    FPending = false;
    if (FError && rethrow) std::rethrow_exception(FError);
}

void TReadAhead::Work()
{
    std::unique_lock<std::mutex> lock(FMutex);
    for (;;) {
        FChanged.wait(lock, [this] { return FQuit || FQueued; });
        if (FQuit) return;
        FQueued = false;
        // Keeps Wait blocked while the lock is released for the read.
        FBusy = true;
        lock.unlock();
        std::exception_ptr error;
        try {
            FSource.Read(FOffset, FData, FCount);
        } catch (...) {
            // An exception leaving the thread function would end the process, so it is carried
            // over to Wait.
            error = std::current_exception();
        }
        lock.lock();
        FError = error;
        FBusy = false;
        FChanged.notify_all();
    }
}
