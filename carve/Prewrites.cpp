#include "Prewrites.h"

#include "Candidates.h"
#include "PageBuffer.h"
#include "TrackWriter.h"

#include <algorithm>
#include <cstring>
#include <sys/resource.h>

struct TPrewrites::TFile {
    std::mutex Mutex;                     // the feed writes under it; Take and Drop end the feeding
    std::unique_ptr<TTrackWriter> Writer; // null once taken or dropped
    int64_t Start = 0;
    int64_t Fed = 0;  // the bytes before this are in the file or in Carry
    int64_t End = -1; // where the feed stops; -1 until the next signature is seen (the feed's own)
    // The bytes after the file's last whole page: each write ends on a page
    // of the file, as a write of part of a page costs the file system that
    // page again.
    std::vector<uint8_t> Carry;
};

namespace {
// Begun files each hold a descriptor: half of what the limit leaves beside
// those a run holds anyway, so that a low limit never fails the run itself.
size_t MostOpen()
{
    rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    if (limit.rlim_cur == RLIM_INFINITY) return 4096;
    return limit.rlim_cur > 128 ? (size_t)std::min<rlim_t>((limit.rlim_cur - 64) / 2, 4096) : 0;
}

void Close(TPrewrites::TFile& file)
{
    std::lock_guard<std::mutex> lock(file.Mutex);
    file.Writer.reset();
}
} // namespace

TPrewrites::TPrewrites(std::string folder, std::function<int64_t(int64_t, int64_t)> end, size_t windowSize)
    : FFolder(std::move(folder)), FEnd(std::move(end)), FWindowSize(windowSize), FMostOpen(MostOpen())
{
}

TPrewrites::~TPrewrites() = default;

std::shared_ptr<TPrewrites::TFile> TPrewrites::Begin(int64_t start)
{
    std::lock_guard<std::mutex> lock(FMutex);
    if (FDropped || FFiles.size() >= FMostOpen) return nullptr;
    auto file = std::make_shared<TFile>();
    try {
        file->Writer = std::make_unique<TTrackWriter>(FFolder);
    } catch (const TTrackFailure&) {
        return nullptr; // the copier makes the file as it would without this
    }
    file->Start = file->Fed = start;
    FFiles.emplace(start, file);
    return file;
}

std::unique_ptr<TTrackWriter> TPrewrites::Take(int64_t start, int64_t& written, std::vector<uint8_t>& carry)
{
    std::vector<std::shared_ptr<TFile>> passed;
    std::shared_ptr<TFile> file;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        auto it = FFiles.begin();
        for (; it != FFiles.end() && it->first < start; ++it) passed.push_back(it->second);
        if (it != FFiles.end() && it->first == start) file = (it++)->second;
        FFiles.erase(FFiles.begin(), it);
        // Signatures the cut passes over (another version, an "e" after
        // them) cost a file each, written for nothing: where they are the
        // most, no more files are begun.
        FPassed += passed.size();
        FTaken += file ? 1 : 0;
        if (FPassed > 64 && FPassed > FTaken) FDropped = true;
    }
    for (const auto& p : passed) Close(*p);
    if (!file) return nullptr;
    std::lock_guard<std::mutex> lock(file->Mutex);
    if (!file->Writer) return nullptr;
    carry = std::move(file->Carry);
    written = file->Fed;
    return std::move(file->Writer);
}

void TPrewrites::Drop()
{
    // Under the lock, so that a second caller returns only once the room is free.
    std::lock_guard<std::mutex> lock(FMutex);
    FDropped = true;
    for (const auto& f : FFiles) Close(*f.second);
    FFiles.clear();
}

void TPrewriteFeed::Feed(TPrewrites::TFile& file, const uint8_t* data, size_t count)
{
    file.Fed += (int64_t)count;
    const size_t keep = (size_t)(file.Fed - file.Start) % PageSize();
    const size_t pending = file.Carry.size() + count;
    if (pending > keep) {
        // pending - keep is whole pages.
        const size_t fromData = pending - keep - file.Carry.size();
        file.Writer->Write(file.Carry.data(), file.Carry.size(), data, fromData);
        file.Carry.assign(data + fromData, data + count);
    } else {
        file.Carry.insert(file.Carry.end(), data, data + count);
    }
}

void TPrewriteFeed::Window(int64_t at, const uint8_t* data, size_t count, const TCandidate* found, size_t candidates)
{
    for (size_t i = 0; i < candidates; ++i) {
        const int64_t next = found[i].Offset;
        if (!FFed.empty() && FFed.back()->End < 0) FFed.back()->End = FPrewrites.FEnd(FFed.back()->Start, next);
        if (auto file = FPrewrites.Begin(next)) FFed.push_back(std::move(file));
    }
    const int64_t windowEnd = at + (int64_t)count;
    bool failed = false;
    for (auto it = FFed.begin(); it != FFed.end();) {
        TPrewrites::TFile& file = **it;
        bool done;
        {
            std::lock_guard<std::mutex> lock(file.Mutex);
            done = !file.Writer || file.Fed < at; // taken, dropped, or a gap in what was read
            const int64_t stop = file.End < 0 ? windowEnd : std::min(file.End, windowEnd);
            if (!done && stop > file.Fed) {
                try {
                    Feed(file, data + (file.Fed - at), (size_t)(stop - file.Fed));
                } catch (const TTrackFailure&) {
                    file.Writer.reset();
                    failed = true;
                }
            }
            done = done || !file.Writer || file.Fed == file.End;
        }
        it = done ? FFed.erase(it) : it + 1;
    }
    if (failed) FPrewrites.Drop();
}
