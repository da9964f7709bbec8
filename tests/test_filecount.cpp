// A call over many files costs the same per file however many there are:
// the walk, the list of inputs and the Track numbering over N and 4N small
// files take about four times the work, counted in the allocations they make
// (a list copied once per file, as before, made them grow sixteenfold).
#include "BinkMaker.h"
#include "CarveRecorder.h"
#include "Extractor.h"
#include "FolderWalk.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

namespace {
std::atomic<uint64_t> Allocations{0};
} // namespace

void* operator new(size_t size)
{
    ++Allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The library's temporary buffers come from the nothrow form and go back
// through plain delete: both ends must be ours, or they would not match.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    ++Allocations;
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

namespace {
// Walks a folder of count files, each a small video between other bytes,
// and runs the engine over every one, writing Track files as a call does.
uint64_t AllocationsForFiles(int count)
{
    TempDir dir;
    const std::string folder = dir.File("game");
    const std::string out = dir.File("out");
    std::filesystem::create_directory(folder);
    std::filesystem::create_directory(out);
    Bytes data = WithSignatures(200, {});
    const Bytes video = MakeBink({});
    data.insert(data.begin() + 100, video.begin(), video.end());
    for (int i = 0; i < count; ++i) WriteAll(folder + "/piece-of-a-longer-name-" + std::to_string(i), data);

    const uint64_t before = Allocations;
    std::set<TFileIdentity> seen;
    const TFolderWalk walk = WalkFolders({folder}, seen);
    const auto inputs = std::make_shared<std::vector<std::string>>(walk.Paths);
    TExtractOptions options;
    options.OutputFolder = out + "/";
    options.Inputs = inputs;
    TCarveRecorder recorder;
    TExtractor extractor(options, recorder);
    for (const std::string& file : *inputs) extractor.Run(file);
    const uint64_t made = Allocations - before;
    EXPECT_EQ(recorder.Videos.size(), (size_t)count);
    EXPECT_TRUE(std::filesystem::exists(out + "/Track" + std::to_string(count) + ".bik"));
    return made;
}
} // namespace

TEST(FileCountTest, WorkGrowsWithTheNumberOfFiles)
{
    const uint64_t few = AllocationsForFiles(150);
    const uint64_t many = AllocationsForFiles(600);
    EXPECT_LT(many, 6 * few) << few << " allocations for 150 files, " << many << " for 600";
}
