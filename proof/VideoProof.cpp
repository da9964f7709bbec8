#include "VideoProof.h"

#include "ByteReader.h"
#include "CheckText.h"
#include "FramePicture.h"

#include <new>

#include <sys/resource.h>
#include <unistd.h>

namespace {
// The worker gives way to any other work, the run's above all, yet moves on
// on a machine that is never idle (where an idle-class thread would wait for
// good). On Linux a thread's nice value is its own.
void GiveWay() { setpriority(PRIO_PROCESS, (id_t)gettid(), 19); }

QString Words(const std::string& text) { return QString::fromStdString(text); }

// Why a video could not be read at all, in German.
QString Failure(const std::exception& e)
{
    return dynamic_cast<const std::bad_alloc*>(&e) ? "zu wenig Speicher" : Words(e.what());
}
} // namespace

TVideoProof::TVideoProof(QObject* parent) : QObject(parent)
{
    FPool.setMaxThreadCount(1);
}

TVideoProof::~TVideoProof()
{
    Clear();
    FPool.waitForDone();
}

void TVideoProof::Add(TJob job)
{
    ++FPending;
    const int generation = FGeneration;
    FPool.start([this, job = std::move(job), generation] {
        GiveWay();
        Prove(job, generation);
        Post(generation, [this] { --FPending; });
    });
}

void TVideoProof::Clear()
{
    ++FGeneration;
    FPool.clear();
    FPending = 0;
}

void TVideoProof::Post(int generation, std::function<void()> tell)
{
    QMetaObject::invokeMethod(
        this,
        [this, generation, tell = std::move(tell)] {
            if (generation == FGeneration) tell();
        },
        Qt::QueuedConnection);
}

void TVideoProof::Prove(const TJob& job, int generation)
{
    const auto wanted = [&] { return generation == FGeneration; };
    if (!wanted()) return;
    const int key = job.Key;
    const bool check = job.Check;
    bool picture = !job.PictureBox.isEmpty(); // and not yet told
    try {
        const std::shared_ptr<const TByteReader> reader = job.Open();
        TDecodeRequest request;
        request.Reader = reader.get();
        request.Offset = job.Offset;
        request.Length = job.Length < 0 ? reader->Size() - job.Offset : job.Length;
        request.Continue = [&](int64_t, int64_t) { return wanted(); };
        if (picture) {
            request.Kind = TJobKind::Picture;
            const TDecodeOutcome first = FWorkers.Run(request);
            if (first.Stopped) return;
            if (first.Check.Verdict == TDecodeVerdict::TooLarge) {
                // Too large for a picture in colours, which takes more than
                // checking: no verdict on the video yet.
                const QString why = Words(first.Check.Error);
                Post(generation, [=] { emit Pictured(key, {}, why); });
            } else if (first.Check.Verdict != TDecodeVerdict::Playable) {
                // Where the first frame fails, so does the whole video, and for the same reason.
                const QString why = Words(CheckText(first.Check));
                Post(generation, [=] {
                    emit Pictured(key, {}, why);
                    if (check) emit Checked(key, why);
                });
                return;
            } else {
                const QImage image = FramePicture(first.Picture, job.PictureBox);
                Post(generation, [=] { emit Pictured(key, image, {}); });
            }
            picture = false;
        }
        if (!check) return;
        request.Kind = TJobKind::Check;
        const TDecodeOutcome all = FWorkers.Run(request);
        if (all.Stopped) return;
        const QString text = Words(CheckText(all.Check));
        Post(generation, [=] { emit Checked(key, text); });
    } catch (const std::exception& e) {
        const QString why = Failure(e);
        Post(generation, [=] {
            if (picture) emit Pictured(key, {}, why);
            if (check) emit Checked(key, why);
        });
    }
}
