#pragma once
// Videos decoded one after another on a thread of their own, at the lowest
// priority, by a decoding worker process: each one's first frame as a
// picture, then, where asked, whether every frame decodes. The results come
// back as signals on the owner's thread, so the window stays responsive and
// a run beside it is not slowed; a worker that crashes or hangs costs one
// verdict, never the window.
#include "DecoderPool.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class TByteReader;

// What a list shows of a video until its verdict comes.
inline const QString ProofPending = "wird geprüft …";

class TVideoProof : public QObject {
    Q_OBJECT
public:
    // Opens the bytes on the worker thread; throws with a German reason.
    using TOpen = std::function<std::shared_ptr<const TByteReader>()>;
    struct TJob {
        int Key = 0; // what the results name, a row
        TOpen Open;
        int64_t Offset = 0;
        int64_t Length = -1;  // -1: up to the end of what Open gives
        QSize PictureBox;     // the first frame fitted into it; empty for none
        bool Check = true;    // decode every frame
    };

    explicit TVideoProof(QObject* parent = nullptr);
    // Stops the video under way and waits for it; reads that wait on the
    // owner's thread must be released before (TWorkerReader::Stop).
    ~TVideoProof() override;

    void Add(TJob job);
    // Drops the videos not yet begun and stops the one under way: nothing
    // more is reported of any of them.
    void Clear();
    // Whether results are still to come.
    bool Busy() const { return FPending > 0; }

signals:
    // The first frame fitted into the job's box, or a null picture and why
    // it did not decode.
    void Pictured(int key, const QImage& picture, const QString& why);
    // The verdict on every frame in the list's words, or why the video could
    // not be read.
    void Checked(int key, const QString& text);

private:
    void Prove(const TJob& job, int generation);
    // Runs tell on the owner's thread unless the videos were cleared since.
    void Post(int generation, std::function<void()> tell);

    TDecoderPool FWorkers; // one, as the pool has one thread
    QThreadPool FPool;
    std::atomic<int> FGeneration{0}; // counts Clear calls
    int FPending = 0;                // jobs added and not yet finished, on the owner's thread
};
