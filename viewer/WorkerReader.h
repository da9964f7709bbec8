#pragma once
// The document read from a worker thread: each read is done on the window's
// thread between its events and handed over, so that a worker never reads
// while an edit is under way, and a long decode never holds the window up.
#include "ByteReader.h"

#include <condition_variable>
#include <functional>
#include <mutex>

class QObject;

class TWorkerReader : public TByteReader {
public:
    // document is read on owner's thread, where reads are posted to.
    TWorkerReader(const TByteReader& document, QObject& owner) : FDocument(document), FOwner(owner) {}
    int64_t Size() const override;
    void Read(int64_t offset, uint8_t* data, size_t count) const override;
    // Lets every worker waiting for a read go, and fails reads from then on
    // with TDecodeStopped: call it on the owner's thread before waiting for
    // the workers, which would otherwise wait for each other.
    void Stop();

private:
    // Runs work on the owner's thread and waits for it; throws what it throws.
    void OnOwnersThread(const std::function<void()>& work) const;

    const TByteReader& FDocument;
    QObject& FOwner;
    mutable std::mutex FMutex;
    mutable std::condition_variable FDone;
    bool FStopped = false;
};
