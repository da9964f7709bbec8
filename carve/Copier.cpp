#include "Copier.h"

#include "QuietThread.h"
#include "Sha256.h"
#include "Source.h"
#include "TrackWriter.h"
#include "Wakeup.h"

#include <algorithm>

TCopyJob::~TCopyJob() = default;

TCopier::TCopier(const TSource& source, size_t chunk, bool threaded, TWakeup& wakeup, std::function<void()> pump)
    : FSource(source), FChunk(chunk), FThreaded(threaded), FWakeup(wakeup), FPump(std::move(pump))
{
}

TCopier::~TCopier()
{
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FStop = true;
    }
    FChanged.notify_all();
    for (std::thread& t : FWorkers) t.join();
}

void TCopier::Copy(TCopyJob& job, uint8_t* buffer, const std::function<void()>& betweenChunks)
{
    std::unique_ptr<TTrackWriter> writer;
    if (!job.Folder.empty()) writer = std::make_unique<TTrackWriter>(job.Folder);
    std::unique_ptr<TSha256> hash;
    if (job.Hash) hash = std::make_unique<TSha256>();
    for (int64_t at = job.Start; at < job.End;) {
        const size_t count = (size_t)std::min<int64_t>((int64_t)FChunk, job.End - at);
        FSource.Read(at, buffer, count);
        if (writer) writer->Write(buffer, count);
        if (hash) hash->Update(buffer, count);
        at += (int64_t)count;
        job.Copied = at - job.Start;
        betweenChunks();
    }
    if (writer) writer->Close();
    job.Writer = std::move(writer);
    if (hash) job.Sha256 = hash->Final();
}

std::shared_ptr<TCopyJob> TCopier::Add(int64_t start, int64_t end, const std::string& folder, bool hash)
{
    auto job = std::make_shared<TCopyJob>();
    job->Start = start;
    job->End = end;
    job->Folder = folder;
    job->Hash = hash;
    if (!FThreaded) {
        std::unique_ptr<uint8_t[]> buffer(new uint8_t[FChunk]);
        try {
            Copy(*job, buffer.get(), FPump);
        } catch (const TTrackFailure&) {
            job->Error = std::current_exception();
        }
        job->Finished = true;
        return job;
    }
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FJobs.push_back(job);
        if (FWorkers.empty()) FWorkers.push_back(StartQuietThread([this] { Work(); }));
    }
    FChanged.notify_one();
    return job;
}

void TCopier::AddWorker()
{
    if (!FThreaded) return;
    std::lock_guard<std::mutex> lock(FMutex);
    if (!FStop) FWorkers.push_back(StartQuietThread([this] { Work(); }));
}

void TCopier::Work()
{
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[FChunk]);
    const auto stopped = [this] {
        if (FStop) throw std::exception(); // ends the job; its temporary file goes with it
    };
    std::unique_lock<std::mutex> lock(FMutex);
    for (;;) {
        std::shared_ptr<TCopyJob> job;
        FChanged.wait(lock, [&] {
            const auto next = std::find_if(FJobs.begin(), FJobs.end(), [](const auto& j) { return !j->Taken; });
            if (next != FJobs.end()) job = *next;
            return FStop || job;
        });
        if (FStop) return;
        job->Taken = true;
        lock.unlock();
        try {
            Copy(*job, buffer.get(), stopped);
        } catch (...) {
            job->Error = std::current_exception();
        }
        lock.lock();
        job->Finished = true;
        FJobs.erase(std::find(FJobs.begin(), FJobs.end(), job));
        FWakeup.Notify();
    }
}

int64_t TCopier::Front()
{
    std::lock_guard<std::mutex> lock(FMutex);
    if (FJobs.empty()) return FSource.Size();
    return FJobs.front()->Start + FJobs.front()->Copied;
}
