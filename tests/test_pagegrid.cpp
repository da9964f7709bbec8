// Every read and write of the engine and of the document of pieces lands on
// the file's page grid, whatever offsets its videos, windows, parts and
// edits have: the places that call the kernel count each transfer off it.
#include "BinkMaker.h"
#include "CarveFiles.h"
#include "CarveRecorder.h"
#include "DecoderPool.h"
#include "Extractor.h"
#include "PageBuffer.h"
#include "PieceDocument.h"
#include "ReadWindow.h"
#include "SmackerMaker.h"
#include "Source.h"
#include "TrackWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace fs = std::filesystem;

// The count itself: a read off the grid, and a write that begins off a
// page of its file, are counted; smaller ones and those on it are not.
TEST(PageGridTest, CountsTransfersOffTheGrid)
{
    TempDir dir;
    const size_t page = PageSize();
    const TSource source(dir.Write("file.bin", Bytes(4 * page, 'x')));
    TPageBuffer buffer(2 * page);
    const uint64_t before = TransfersOffGrid();
    source.Read(7, buffer.At(7), 2 * page);
    source.Read(0, buffer.Data() + 1, page - 1);
    TTrackWriter writer(dir.Path() + "/");
    writer.Write(buffer.Data() + 3, 2 * page);
    writer.Write(buffer.Data(), 5);
    EXPECT_EQ(TransfersOffGrid(), before);
    source.Read(0, buffer.Data() + 1, page);
    writer.Write(buffer.Data(), page);
    EXPECT_EQ(TransfersOffGrid(), before + 2);
}

// Bink and Smacker videos at odd offsets, with frame tables longer than a
// page, through the window's cut (the search begins the Track files) and
// the exact cut (hashed), in windows of odd and usual sizes on 1 to 3 threads.
TEST(PageGridTest, EngineReadsAndWritesOnTheGrid)
{
    TempDir dir;
    TBinkSpec bink;
    bink.Frames = 3000;
    bink.FrameBytes = 40;
    TSmackerSpec smacker;
    smacker.Frames = 2500;
    smacker.FrameBytes = 30;
    const Bytes data = Concat({WithSignatures(3001, {}), MakeBink(bink), WithSignatures(777, {}), MakeSmacker(smacker),
                               WithSignatures(5, {}), MakeBink({}), WithSignatures(9000, {})});
    const std::string file = dir.Write("container.bin", data);
    const uint64_t before = TransfersOffGrid();
    for (const bool exact : {false, true}) {
        for (const int threads : {1, 2, 3}) {
            for (const size_t window : {size_t(6007), size_t(256 * 1024)}) {
                SCOPED_TRACE(std::to_string(exact) + " " + std::to_string(threads) + " " + std::to_string(window));
                const std::string out = dir.File("out");
                fs::remove_all(out);
                fs::create_directory(out);
                TExtractOptions options;
                options.Exact = options.Hash = exact;
                options.OutputFolder = out + "/";
                options.Threads = threads;
                options.MinPartSize = 1;
                options.ReadSize = options.CopySize = options.FeedSize = window;
                TCarveRecorder recorder;
                TExtractor(options, recorder).Run(file);
                ASSERT_EQ(recorder.Videos.size(), exact ? 3u : 2u);
                for (const TVideo& v : recorder.Videos)
                    EXPECT_EQ(ReadAll(v.Track), FileSlice(file, v.Offset, v.Length)) << v.Track;
            }
        }
    }
    EXPECT_EQ(TransfersOffGrid(), before);
}

// The bytes a decoding worker asks for, of a video at an odd offset, are
// read onto the grid as well.
TEST(PageGridTest, DecodingReadsOnTheGrid)
{
    TempDir dir;
    TBinkSpec bink;
    bink.Frames = 400;
    const Bytes video = MakeBink(bink);
    const TSource source(dir.Write("container.bin", Concat({WithSignatures(3001, {}), video})));
    TDecodeRequest request;
    request.Reader = &source;
    request.Offset = 3001;
    request.Length = (int64_t)video.size();
    request.Continue = [](int64_t, int64_t) { return true; };
    const uint64_t before = TransfersOffGrid();
    TDecoderPool pool;
    EXPECT_NE(pool.Run(request).Check.Verdict, TDecodeVerdict::Unjudged);
    EXPECT_EQ(TransfersOffGrid(), before);
}

// Reads into buffers of every alignment, at positions an insertion has moved
// off the file's own, and through the read window: the bytes are right and
// every read of the file lies on its grid.
TEST(PageGridTest, PieceDocumentReadsOnTheGrid)
{
    TempDir dir;
    Bytes bytes(300000);
    std::mt19937 rng(7);
    for (uint8_t& b : bytes) b = (uint8_t)rng();
    TPieceDocument document(dir.Write("file.bin", bytes));
    const uint8_t added[3] = {1, 2, 3};
    document.Replace(1000, 0, added, 3);
    bytes.insert(bytes.begin() + 1000, added, added + 3);
    const uint64_t before = TransfersOffGrid();
    Bytes out(200000 + 64);
    for (const int64_t pos : {0, 5, 4095, 70001})
        for (const size_t shift : {0, 1, 16})
            for (const int64_t count : {100, 65536, 200000}) {
                document.ReadBuffer(out.data() + shift, pos, count);
                ASSERT_TRUE(std::equal(out.begin() + shift, out.begin() + shift + count, bytes.begin() + pos))
                    << pos << " " << shift << " " << count;
            }
    TReadWindow window;
    for (const int64_t start : {0, 3, 123457}) {
        window.LoadAt(document, start);
        EXPECT_TRUE(std::equal(window.Data(), window.Data() + TReadWindow::Size, bytes.begin() + start));
    }
    EXPECT_EQ(TransfersOffGrid(), before);
}
