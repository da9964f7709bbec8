#pragma once
// Reads the videos found beside the search: their SHA-256, when asked, and
// their Track files. A job names the bytes of one video. Its hash is taken
// ahead by any free worker, jobs in parallel. Its Track file is written once
// the caller releases the job with the file's name; the caller releases one
// job at a time, in number order, so the files after a run, and where a full
// disk stops it, are the same with any number of threads, and a video found
// to be a duplicate by its hash takes no room. Without threads each step
// runs at once on the calling thread. A Track file the search has begun is
// taken over and only what it lacks is read.
#include "PageBuffer.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TPrewrites;
class TSource;
class TWakeup;

struct TCopyJob {
    int64_t Start = 0, End = 0;
    bool Hash = false;
    std::string Track; // given by Release; empty: nothing is written
    // Written by the copier:
    std::string Sha256;
    std::exception_ptr Error; // a TTrackFailure, or the source's TCarveError
    std::atomic<int64_t> Copied{0};    // the bytes before Start + Copied are read by the pass under way
    std::atomic<bool> Hashed{false};   // the hash, when asked, is taken, or Error is set
    std::atomic<bool> Finished{false}; // released, and the Track file written, or Error is set
    // The copier's own, under its lock:
    bool HashTaken = false, Released = false, WriteTaken = false;
};

class TCopier {
public:
    // chunk bytes per read and write, in whole pages; threaded: jobs are done on worker
    // threads, else at once in Add and Release, calling pump between chunks.
    TCopier(const TSource& source, size_t chunk, bool threaded, TWakeup& wakeup, std::function<void()> pump,
            TPrewrites* prewrites = nullptr);
    ~TCopier(); // workers stop between chunks; unfinished files go
    TCopier(const TCopier&) = delete;
    TCopier& operator=(const TCopier&) = delete;

    // A video from start to before end; its hash is taken when hash.
    std::shared_ptr<TCopyJob> Add(int64_t start, int64_t end, bool hash);
    // Once the job is hashed: writes it to the Track file track, or nothing
    // when track is empty. The job before it is finished.
    void Release(const std::shared_ptr<TCopyJob>& job, const std::string& track);
    // One more thread works (a search thread whose part is done). Any thread.
    void AddWorker();
    // The first byte of the run not yet done by the unfinished jobs; the
    // file's size when none is left.
    int64_t Front();

private:
    void Work();
    // Reads the job's bytes from from on chunk by chunk into buffer and hands
    // each to use.
    void ReadChunks(TCopyJob& job, int64_t from, TPageBuffer& buffer, const std::function<void()>& betweenChunks,
                    const std::function<void(const uint8_t*, size_t)>& use);
    void HashPass(TCopyJob& job, TPageBuffer& buffer, const std::function<void()>& betweenChunks);
    void WritePass(TCopyJob& job, TPageBuffer& buffer, const std::function<void()>& betweenChunks);
    void Finish(TCopyJob& job); // under FMutex, once released

    const TSource& FSource;
    size_t FChunk;
    bool FThreaded;
    TWakeup& FWakeup;
    std::function<void()> FPump;
    TPrewrites* FPrewrites;
    TPageBuffer FOwnBuffer; // the calling thread's, without threads
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::vector<std::shared_ptr<TCopyJob>> FJobs; // added and not yet finished, in order
    std::atomic<bool> FStop{false}; // set under FMutex; read off it between chunks
    std::vector<std::thread> FWorkers;
};
