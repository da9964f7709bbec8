#pragma once
// Copies each video found into its Track file beside the search: a job
// names the bytes and the folder, a worker preads them into a buffer of its
// own and writes them to a temporary file, which the caller names when it
// reports the video, in number order; the SHA-256 is taken from the same
// read. Without threads a job is copied at once on the calling thread.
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

class TSource;
class TTrackWriter;
class TWakeup;

struct TCopyJob {
    int64_t Start = 0, End = 0;
    std::string Folder; // of the Track file; empty: nothing is written
    bool Hash = false;
    // Written by the copier until Finished:
    std::unique_ptr<TTrackWriter> Writer; // the complete temporary file, closed
    std::string Sha256;
    std::exception_ptr Error; // a TTrackFailure, or the source's TCarveError
    std::atomic<int64_t> Copied{0}; // the bytes before Start + Copied are written
    std::atomic<bool> Finished{false};
    bool Taken = false;
    ~TCopyJob();
};

class TCopier {
public:
    // chunk bytes per read and write; threaded: jobs are copied on worker
    // threads, else at once in Add, calling pump between chunks.
    TCopier(const TSource& source, size_t chunk, bool threaded, TWakeup& wakeup, std::function<void()> pump);
    ~TCopier(); // workers stop between chunks; unfinished files go
    TCopier(const TCopier&) = delete;
    TCopier& operator=(const TCopier&) = delete;

    std::shared_ptr<TCopyJob> Add(int64_t start, int64_t end, const std::string& folder, bool hash);
    // One more thread copies (a search thread whose part is done). Any thread.
    void AddWorker();
    // The first byte of the run not yet written of the unfinished jobs;
    // the file's size when none is left.
    int64_t Front();

private:
    void Work();
    void Copy(TCopyJob& job, uint8_t* buffer, const std::function<void()>& betweenChunks);

    const TSource& FSource;
    size_t FChunk;
    bool FThreaded;
    TWakeup& FWakeup;
    std::function<void()> FPump;
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::vector<std::shared_ptr<TCopyJob>> FJobs; // added and not yet finished, in order
    std::atomic<bool> FStop{false}; // set under FMutex; read off it between chunks
    std::vector<std::thread> FWorkers;
};
