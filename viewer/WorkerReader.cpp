/*
 * Size and Read wrap their work in a lambda for OnOwnersThread, which queues it to the owner's
 * event loop and sleeps until it has run or Stop was called.
 */
#include "WorkerReader.h"

#include "DecodeError.h"

#include <QObject>
#include <QThread>

int64_t TWorkerReader::Size() const
{
    int64_t size = 0;
    OnOwnersThread([&] { size = FDocument.Size(); });
    return size;
}

void TWorkerReader::Read(int64_t offset, uint8_t* data, size_t count) const
{
    OnOwnersThread([&] { FDocument.Read(offset, data, count); });
}

void TWorkerReader::Stop()
{
    const std::lock_guard<std::mutex> lock(FMutex);
    FStopped = true;
    FDone.notify_all();
}

void TWorkerReader::OnOwnersThread(const std::function<void()>& work) const
{
    // A call queued to the very thread that waits here would never run, so the owner does its
    // reads directly.
    if (QThread::currentThread() == FOwner.thread()) return work();
    std::unique_lock<std::mutex> lock(FMutex);
    bool done = false;
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        &FOwner,
        [&, this] {
            const std::lock_guard<std::mutex> lock(FMutex);
            // Once stopped, the worker has stopped waiting and its locals are gone.
            if (FStopped) return;
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
            done = true;
            FDone.notify_all();
        },
        Qt::QueuedConnection);
    FDone.wait(lock, [&] { return done || FStopped; });
    // done is tested before error, so a read that finished just before Stop still delivers its
    // data or its exception.
    if (!done) throw TDecodeStopped();
    if (error) std::rethrow_exception(error);
}
