// The document's bytes, the same through the working copy on disk, the
// document of pieces over the file and a plain vector; loading, and what is
// refused; the search inside one span.
#include "Exceptions.h"
#include "HexDocument.h"
#include "MemoryBytes.h"
#include "PieceDocument.h"
#include "SpanSearch.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Puts the same edits through each kind of byte model and through a plain vector and compares the
// bytes, then covers the window, short writes, failed loads, refused special files and the search
// in a span. The makers hide how a model is built, so the parameterised tests work on TByteModel
// alone and read the result back through Contents. The generators have fixed seeds, so a failing
// step or round repeats with the same bytes. Each test declares its TempDir before the model, so
// the model is destroyed before the folder it may lie in.
Bytes Random(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = (uint8_t)(rng() % 4); // few values: many overlaps and matches
    return b;
}

// A model holding the bytes, as made by one implementation.
struct TModelMaker {
    // Becomes the end of the test's name, so it must be unique in the suite and hold nothing but
    // letters, digits and underscores.
    const char* Name;
    std::function<std::unique_ptr<TByteModel>(const TempDir&, const Bytes&)> Make;
};

std::unique_ptr<TByteModel> FileBacked(const TempDir& dir, const Bytes& data)
{
    auto document = std::make_unique<THexDocument>();
    document->LoadFrom(TReadFile(dir.Write("doc.bin", data)), {});
    return document;
}

std::unique_ptr<TByteModel> Pieces(const TempDir& dir, const Bytes& data)
{
    return std::make_unique<TPieceDocument>(dir.Write("doc.bin", data));
}

std::unique_ptr<TByteModel> InMemory(const TempDir&, const Bytes& data)
{
    auto model = std::make_unique<TMemoryBytes>();
    model->Bytes = data;
    return model;
}

Bytes Contents(TByteModel& model)
{
    Bytes b((size_t)model.DataSize());
    // An empty vector may give a null pointer, so an empty model is not read at all.
    if (!b.empty()) model.ReadBuffer(b.data(), 0, (int)b.size());
    return b;
}

class ByteModelTest : public ::testing::TestWithParam<TModelMaker> {};
} // namespace

// Sizes are compared after each step, the whole contents once at the end, so a wrong byte may stem
// from any step before.
TEST_P(ByteModelTest, EditsMatchAPlainVector)
{
    TempDir dir;
    // Longer than one step of a move inside the working copy.
    Bytes expected = Random(3 << 20, 7);
    auto model = GetParam().Make(dir, expected);
    ASSERT_EQ(model->DataSize(), (int)expected.size());
    std::mt19937 rng(11);
    // Gives 0 to n - 1; n must be above 0, or the remainder divides by zero. Fifteen resizes of at
    // most 1000 bytes cannot bring 3 MiB near that.
    auto below = [&](int n) { return (int)(rng() % (uint32_t)n); };
    for (int step = 0; step < 60; ++step) {
        const int size = (int)expected.size();
        switch (step % 4) {
        case 0: { // overlapping move, either way, sometimes a long one
            // Steps 0, 8, 16 and so on move up to half the document, steps 4, 12 and so on fewer
            // than 300 bytes; a count of 0 can occur too.
            const int count = step % 8 == 0 ? below(size / 2) : below(300);
            const int source = below(size - count), target = below(size - count);
            model->MoveData(source, target, count);
            // The ranges may overlap, so the vector needs memmove; memcpy would be undefined here.
            std::memmove(&expected[target], &expected[source], (size_t)count);
            break;
        }
        case 1: {
            const int pos = below(size);
            const uint8_t b = (uint8_t)rng();
            model->WriteByte(pos, b);
            expected[pos] = b;
            EXPECT_EQ(model->ReadByte(pos), b);
            break;
        }
        case 2: {
            const Bytes run = Random(1 + below(100), step);
            const int pos = below(size - (int)run.size());
            model->WriteBuffer(run.data(), pos, (int)run.size());
            std::copy(run.begin(), run.end(), expected.begin() + pos);
            break;
        }
        default: { // grow with zeros or cut
            // Changes the size by -1000 to +999 bytes.
            const int newSize = std::max(1, size + below(2000) - 1000);
            model->SetDataSize(newSize);
            // New elements of the vector are zero, so the model must also give zeros where it
            // grows again after a cut, not the bytes that stood there before.
            expected.resize((size_t)newSize);
            break;
        }
        }
        // Ends the test at once, since later positions are drawn from the vector's size and could
        // lie outside a model of another size.
        ASSERT_EQ(model->DataSize(), (int)expected.size()) << step;
    }
    EXPECT_TRUE(Contents(*model) == expected);
}

// The bytes go from 0, 0, 0 to 0, 0, 9 and, once the last is moved to the front, to 9, 0, 9.
TEST_P(ByteModelTest, EmptyDocumentGrows)
{
    TempDir dir;
    auto model = GetParam().Make(dir, {});
    EXPECT_EQ(model->DataSize(), 0);
    model->SetDataSize(3);
    model->WriteByte(2, 9);
    model->MoveData(2, 0, 1);
    EXPECT_EQ(Contents(*model), (Bytes{9, 0, 9}));
}

INSTANTIATE_TEST_SUITE_P(Implementations, ByteModelTest,
                         ::testing::Values(TModelMaker{"WorkingCopy", FileBacked}, TModelMaker{"Pieces", Pieces},
                                           TModelMaker{"Vector", InMemory}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Document, WindowHoldsTheBytesAndDropsWithTheSize)
{
    TempDir dir;
    const Bytes data = Random(200000, 3);
    THexDocument document;
    document.LoadFrom(TReadFile(dir.Write("a.bin", data)), {});
    // Asks for bytes 100000 to 100015; the window is expected to begin half its size before them,
    // and the last one asked for is checked below.
    document.LoadCache(100000, 16);
    EXPECT_EQ(document.CacheStart(), 100000 - THexDocument::WindowSize / 2);
    EXPECT_EQ(document.WindowByte(100015), data[100015]);
    // Random gives only values 0 to 3, so 0xAB cannot have been there already.
    document.WriteByte(100001, 0xAB);
    document.UpdateCache(100001, 0xAB, 16);
    EXPECT_EQ(document.WindowByte(100001), 0xAB);
    document.SetDataSize(10);
    EXPECT_EQ(document.DataSize(), 10) << "a new size is never hidden by the cached one";
}

TEST(Document, WriteThatFallsShortIsAnError)
{
    TempDir dir;
    THexDocument document;
    document.LoadFrom(TReadFile(dir.Write("doc.bin", Bytes(16, 0))), {});
    const Bytes data(8192, 0xAB);
    try {
        // The file of 16 bytes is below the limit, but the write would take it to 8192, so only a
        // part can fit. The guard belongs to the try block and is destroyed before the handler
        // runs.
        FileSizeLimit full(4096);
        document.WriteBuffer(data.data(), 0, (int)data.size());
        FAIL() << "a short write passed as done";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message, "Zu wenig Speicherplatz");
    }
}

TEST(Document, FailedLoadLeavesNoWorkingCopyAndAnEmptyDocument)
{
    TempDir dir;
    const std::string file = dir.Write("a.bin", Random(1000, 1));
    THexDocument document;
    document.LoadFrom(TReadFile(file), {});
    int calls = 0;
    // Throws from inside the second load, when all 1000 bytes are reported as copied. The contents
    // of the first load must not come back after that.
    const TCopyProgress cancel = [&](int64_t done, int64_t total) {
        ++calls;
        EXPECT_EQ(done, 1000);
        EXPECT_EQ(total, 1000);
        throw Exception("abgebrochen");
    };
    EXPECT_THROW(document.LoadFrom(TReadFile(file), cancel), Exception);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(PathExists(document.WorkFileName()));
    EXPECT_EQ(document.DataSize(), 0);
}

namespace {
// Runs work in a child process and tells whether it ended well within the
// time; a hang there is ended, not waited for.
bool EndsWithin(int seconds, const std::function<bool()>& work)
{
    const pid_t child = ::fork();
    // _exit ends the child without running the destructors or exit handlers copied from the
    // parent, so it cannot remove the parent's TempDir or go on with the tests.
    if (child == 0) ::_exit(work() ? 0 : 1);
    for (int tenth = 0; tenth < 10 * seconds; ++tenth) {
        int status = 0;
        // With WNOHANG the call returns 0 while the child still runs. A child ended by a signal
        // counts as failed, as WIFEXITED is false for it.
        if (::waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ::usleep(100000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return false;
}

// Whether opening the name for reading is refused as no regular file.
bool RefusedAsNoRegularFile(const std::string& name)
{
    try {
        TReadFile file(name);
    } catch (const ENotRegularFile& e) {
        // Searching backwards from position 0 tests just the start of the message, so the kind of
        // file named after it is left open.
        return !CheckFileAccess(name) && e.Message.rfind("Keine reguläre Datei, sondern ", 0) == 0;
    }
    return false;
}
} // namespace

TEST(ReadFile, PipesAndDevicesAreRefusedAtOnce)
{
    TempDir dir;
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A pipe with no writer: the open must not wait for one.
    EXPECT_TRUE(EndsWithin(5, [&] { return RefusedAsNoRegularFile(fifo); }));
    EXPECT_TRUE(RefusedAsNoRegularFile("/dev/zero")) << "an endless device never fills the working copy";
    EXPECT_THROW(TReadFile{dir.Path()}, EInOutError);
    EXPECT_TRUE(CheckFileAccess(dir.Write("plain.bin", {1})));
}

TEST(SpanSearch, FindsWhatAPlainScanFinds)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 300; ++round) {
        const Bytes hay = Random(1 + rng() % 700, round);
        const int m = 1 + (int)(rng() % std::min<size_t>(5, hay.size()));
        // Counts the places where a match can begin, not the bytes: 10 bytes and a needle of 3
        // give 8 starts, 0 to 7.
        const int starts = (int)hay.size() - m + 1;
        const int at = (int)(rng() % (uint32_t)starts);
        const Bytes needle(hay.begin() + at, hay.begin() + at + m);
        // Accept only every other match, as a tail compare would.
        const auto accept = [&](int k) { return k % 2 == 1; };
        // The needle is cut from the hay and so occurs at least once, but -1 remains right when
        // each match lies at an even place.
        int expected = -1;
        for (int k = 0; k < starts && expected < 0; ++k)
            if (std::equal(needle.begin(), needle.end(), hay.begin() + k) && accept(k)) expected = k;
        ASSERT_EQ(FindInSpan(hay.data(), starts, needle.data(), m, accept), expected) << round;
    }
}
