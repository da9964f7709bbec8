/*
 * Takes each video's bytes through up to two passes, one that hashes them and one that writes the
 * Track file. With threads, Add and Release only change the job list under FMutex, and the loop in
 * Work claims a pass there and runs it outside the lock; without threads the two calls run the
 * passes themselves. A failed read or write is kept in the job's Error for the caller, and FWakeup
 * is notified whenever a threaded step ends.
 */
#include "Copier.h"

#include "CarveError.h"
#include "PageBuffer.h"
#include "Prewrites.h"
#include "QuietThread.h"
#include "Sha256.h"
#include "Source.h"
#include "TrackWriter.h"
#include "Wakeup.h"

#include <algorithm>
#include <cerrno>

// Rounds chunk down to whole pages, but to one at least: with pages of 4096 bytes, 10000 gives
// 8192 and 100 gives 4096.
TCopier::TCopier(const TSource& source, size_t chunk, bool threaded, TWakeup& wakeup, std::function<void()> pump,
                 TPrewrites* prewrites)
    : FSource(source), FChunk(std::max(PageSize(), chunk / PageSize() * PageSize())), FThreaded(threaded),
      FWakeup(wakeup), FPump(std::move(pump)), FPrewrites(prewrites)
{
}

TCopier::~TCopier()
{
    {
        std::lock_guard<std::mutex> lock(FMutex);
        // Set under the lock, so that a worker between testing its condition and going to sleep
        // can't miss the notification.
        FStop = true;
    }
    FChanged.notify_all();
    // Walked without the lock: AddWorker starts no thread once FStop is set.
    for (std::thread& t : FWorkers) t.join();
}

void TCopier::ReadChunks(TCopyJob& job, int64_t from, TPageBuffer& buffer, const std::function<void()>& betweenChunks,
                         const std::function<void(const uint8_t*, size_t)>& use)
{
    // Bytes taken over from a begun file count as copied. A write after a hash pass sets this
    // back, so Front can fall.
    job.Copied = from - job.Start;
    buffer.Reserve(FChunk);
    for (int64_t at = from; at < job.End;) {
        // Each chunk ends on a page of the Track file, so that the next write
        // begins on one; it is read onto the container's page grid.
        const int64_t toPage = (int64_t)((uint64_t)(at - job.Start) % PageSize());
        // With a chunk of 8192, pages of 4096 and from 1000 bytes after Start, the first read
        // takes 7192 bytes and ends 8192 after Start; the following ones are full until End cuts
        // the last.
        const size_t count = (size_t)std::min<int64_t>((int64_t)FChunk - toPage, job.End - at);
        uint8_t* const data = buffer.At(at);
        FSource.Read(at, data, count);
        use(data, count);
        at += (int64_t)count;
        job.Copied = at - job.Start;
        betweenChunks();
    }
}

void TCopier::HashPass(TCopyJob& job, TPageBuffer& buffer, const std::function<void()>& betweenChunks)
{
    TSha256 hash;
    ReadChunks(job, job.Start, buffer, betweenChunks,
               [&](const uint8_t* data, size_t count) { hash.Update(data, count); });
    job.Sha256 = hash.Final();
}

void TCopier::WritePass(TCopyJob& job, TPageBuffer& buffer, const std::function<void()>& betweenChunks)
{
    const std::string folder = job.Track.substr(0, job.Track.rfind('/') + 1);
    for (bool again = false;; again = true) {
        int64_t from = job.Start;
        std::vector<uint8_t> carry; // the begun file's bytes after its last whole page
        // Take may move from forward and fill carry; both must match the writer it returns.
        std::unique_ptr<TTrackWriter> writer = FPrewrites ? FPrewrites->Take(job.Start, from, carry) : nullptr;
        try {
            // A begun file that already reaches past End can't become this video, so writing
            // starts afresh at Start.
            if (!writer || from > job.End) {
                writer = std::make_unique<TTrackWriter>(folder);
                from = job.Start;
                carry.clear();
            }
            ReadChunks(job, from, buffer, betweenChunks, [&](const uint8_t* data, size_t count) {
                writer->Write(carry.data(), carry.size(), data, count);
                carry.clear();
            });
            // When from equals End no chunk is read, and the carried bytes are still to be
            // written.
            writer->Write(carry.data(), carry.size());
            writer->Commit(job.Track);
            return;
        } catch (const TTrackFailure& failure) {
            // Files the search began for later videos may hold the room this
            // one lacks: they go, and this video is written once more.
            const bool noRoom = failure.Error == ENOSPC || failure.Error == EDQUOT;
            // Only a lack of room is tried again, and only once; any other failure goes to the
            // caller.
            if (again || !noRoom || !FPrewrites) throw;
            FPrewrites->Drop();
        }
    }
}

std::shared_ptr<TCopyJob> TCopier::Add(int64_t start, int64_t end, bool hash)
{
    auto job = std::make_shared<TCopyJob>();
    job->Start = start;
    job->End = end;
    job->Hash = hash;
    // A job without a hash counts as hashed from the start, so nobody waits for it.
    job->Hashed = !hash;
    if (!FThreaded) {
        if (hash) {
            try {
                HashPass(*job, FOwnBuffer, FPump);
            } catch (const TCarveError&) {
                // Only source failures are kept in the job; whatever else the pump throws passes
                // through to the caller.
                job->Error = std::current_exception();
            }
            job->Hashed = true;
        }
        return job;
    }
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FJobs.push_back(job);
        // The first job starts the first worker, unless AddWorker has already done so.
        if (FWorkers.empty()) FWorkers.push_back(StartQuietThread([this] { Work(); }));
    }
    FChanged.notify_one();
    return job;
}

void TCopier::Release(const std::shared_ptr<TCopyJob>& job, const std::string& track)
{
    job->Track = track;
    if (!FThreaded) {
        if (!track.empty()) {
            try {
                WritePass(*job, FOwnBuffer, FPump);
            } catch (const TTrackFailure&) {
                job->Error = std::current_exception();
            } catch (const TCarveError&) {
                job->Error = std::current_exception();
            }
        }
        job->Finished = true;
        return;
    }
    {
        std::lock_guard<std::mutex> lock(FMutex);
        job->Released = true;
        // With nothing to write no worker would pick the job up, so it is finished here.
        if (track.empty()) Finish(*job);
    }
    if (track.empty()) FWakeup.Notify();
    else FChanged.notify_one();
}

void TCopier::Finish(TCopyJob& job)
{
    job.Finished = true;
    // The job must still be in the list, and the caller must hold its own reference, as erasing
    // drops the list's.
    FJobs.erase(std::find_if(FJobs.begin(), FJobs.end(), [&](const auto& j) { return j.get() == &job; }));
}

void TCopier::AddWorker()
{
    if (!FThreaded) return;
    std::lock_guard<std::mutex> lock(FMutex);
    if (!FStop) FWorkers.push_back(StartQuietThread([this] { Work(); }));
}

void TCopier::Work()
{
    TPageBuffer buffer;
    const auto stopped = [this] {
        if (FStop) throw std::exception(); // ends the job; its unfinished file goes with it
    };
    std::unique_lock<std::mutex> lock(FMutex);
    for (;;) {
        // The released job first: the cut's reports wait for it.
        std::shared_ptr<TCopyJob> job;
        bool writing = false;
        // Without a released job, the oldest one whose hash nobody has taken is chosen.
        FChanged.wait(lock, [&] {
            for (const auto& j : FJobs) {
                if (j->Released && !j->WriteTaken) {
                    job = j;
                    writing = true;
                    return true;
                }
            }
            const auto next = std::find_if(FJobs.begin(), FJobs.end(), [](const auto& j) { return j->Hash && !j->HashTaken; });
            if (next != FJobs.end()) job = *next;
            return FStop || job;
        });
        if (FStop) return;
        (writing ? job->WriteTaken : job->HashTaken) = true;
        // The pass was claimed under the lock, so no other worker can take it too.
        lock.unlock();
        try {
            if (writing) WritePass(*job, buffer, stopped);
            else HashPass(*job, buffer, stopped);
        } catch (...) {
            // Catches everything, the stop's exception included, since one leaving the thread
            // would end the process.
            job->Error = std::current_exception();
        }
        lock.lock();
        if (writing) Finish(*job);
        else job->Hashed = true;
        FWakeup.Notify();
    }
}

int64_t TCopier::Front()
{
    std::lock_guard<std::mutex> lock(FMutex);
    if (FJobs.empty()) return FSource.Size();
    // Only the oldest unfinished job counts: one starting at 100 with 40 bytes copied gives 140,
    // however far later jobs are.
    return FJobs.front()->Start + FJobs.front()->Copied;
}
