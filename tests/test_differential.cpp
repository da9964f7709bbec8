// The engine's default cut against the window's run: for every container of
// a table (the edge cases of the scan and the extraction, then seeded random
// ones) both write the same Track files, byte for byte, with the numbering
// going on across files, and ask and fail at the same points. The engine
// runs with small windows too, so that signatures fall across their edges.
#include "CarveError.h"
#include "CarveRecorder.h"
#include "Extractor.h"
#include "MainFormFixture.h"

#include <map>
#include <random>

namespace fs = std::filesystem;

namespace {
using Signatures = std::vector<std::pair<int, std::string>>;

std::map<std::string, Bytes> Contents(const std::string& folder)
{
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = ReadAll(entry.path().string());
    return files;
}

struct TEngine {
    std::string Folder;
    TCarveRecorder Recorder;
    std::unique_ptr<TExtractor> Extractor;
    int Errors = 0;
};
} // namespace

class DifferentialTest : public MainFormFixture {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        YesNoAnswer = IDYES;
        for (size_t window : {4096, 6007, 8 << 20}) {
            auto engine = std::make_unique<TEngine>();
            engine->Folder = Dir.File("engine-" + std::to_string(window));
            fs::create_directory(engine->Folder);
            TExtractOptions options;
            options.OutputFolder = engine->Folder + "/";
            options.ReadSize = options.CopySize = options.FeedSize = window;
            engine->Extractor = std::make_unique<TExtractor>(options, engine->Recorder);
            Engines.push_back(std::move(engine));
        }
    }

    // One more file through the window and every engine; all output folders
    // must then hold the same files.
    void Compare(const std::string& name, const Bytes& data)
    {
        SCOPED_TRACE(name);
        const std::string file = Dir.Write("container.bin", data);
        RunOn(file);
        const auto boxes = [&](bool question) {
            return (int)std::count_if(Boxes.begin(), Boxes.end(),
                                      [&](const TBoxShown& b) { return ((b.Flags & 0xF) == MB_YESNO) == question; });
        };
        const std::map<std::string, Bytes> window = Contents(Out);
        for (auto& engine : Engines) {
            try {
                engine->Extractor->Run(file);
            } catch (const TCarveError&) {
                ++engine->Errors;
            }
            EXPECT_EQ(Contents(engine->Folder), window) << engine->Folder;
            EXPECT_EQ(engine->Recorder.Questions, boxes(true));
            EXPECT_EQ(engine->Errors, boxes(false));
        }
    }

    std::vector<std::unique_ptr<TEngine>> Engines;
};

TEST_F(DifferentialTest, EdgeCasesOfScanAndExtraction)
{
    struct TCase {
        const char* Name;
        int Size;
        Signatures Sigs;
    };
    const std::vector<TCase> cases = {
        {"empty file", 0, {}},
        {"no signature", 5000, {}},
        {"only signature at 0", 10000, {{0, "BIKi"}}},
        {"three videos", 12000, {{0, "BIKi"}, {5000, "BIKi"}, {9000, "BIKi"}}},
        {"signature as the last four bytes", 6000, {{5996, "BIKh"}}},
        {"further signature as the last four bytes", 6000, {{100, "BIKh"}, {5996, "BIKh"}}},
        {"first signature in the last 3 bytes", 5000, {{4997, "BIK"}}},
        {"BIK in the last 3 bytes after BIKi", 5000, {{0, "BIKi"}, {4997, "BIK"}}},
        {"BIK in the last 3 bytes after an unknown version", 5000, {{0, "BIKb"}, {4997, "BIK"}}},
        {"'e' after a signature", 12000, {{0, "BIKi"}, {3000, "BIKie"}, {7000, "BIKi"}}},
        {"'e' after the last signature", 8000, {{0, "BIKf"}, {3000, "BIKfe"}}},
        {"'E' is no 'e'", 8000, {{0, "BIKf"}, {3000, "BIKfE"}}},
        {"unknown version, yes", 12000, {{0, "BIKb"}, {3000, "BIKb"}, {5000, "BIKi"}, {8000, "BIKbe"}, {9000, "BIK"}}},
        {"versions mixed, h first", 9000, {{10, "BIKh"}, {2000, "BIKi"}, {4000, "BIKf"}, {6000, "BIKh"}}},
        {"versions mixed, f first", 9000, {{0, "BIKf"}, {2000, "BIKh"}, {4000, "BIKf"}, {6000, "BIKi"}}},
        {"distances around 2048", 12288,
         {{0, "BIKi"}, {2047, "BIKi"}, {4095, "BIKi"}, {6143, "BIKi"}, {8192, "BIKi"}, {10241, "BIKi"}}},
        {"file ends at a block", 6144, {{0, "BIKi"}, {2048, "BIKi"}}},
        {"signatures close together", 3000, {{0, "BIKi"}, {4, "BIKi"}, {8, "BIKi"}, {12, "BIKie"}, {17, "BIKi"}}},
        {"signatures around a 4096-byte window", 16000,
         {{2040, "BIKi"}, {4093, "BIKi"}, {6005, "BIKie"}, {8190, "BIKi"}, {12284, "BIKi"}, {15996, "BIKi"}}},
    };
    for (const TCase& c : cases) Compare(c.Name, WithSignatures(c.Size, c.Sigs));

    // Around the engine's full 8 MiB window.
    const int w = 8 << 20;
    Compare("signatures around the 8 MiB window",
            WithSignatures(w + 3 * 2048, {{5, "BIKh"}, {w - 2050, "BIKh"}, {w - 2047, "BIKh"}, {w - 3, "BIKhe"},
                                          {w + 1, "BIKh"}, {w + 2045, "BIKh"}}));
}

namespace {
// The same seeded containers for every test that runs them.
std::vector<std::pair<std::string, Bytes>> RandomContainers()
{
    std::vector<std::pair<std::string, Bytes>> containers;
    std::mt19937 random(20240611);
    const std::vector<std::string> versions = {"BIKi", "BIKh", "BIKf", "BIKb", "BIK"};
    for (int n = 0; n < 60; ++n) {
        const int size = 1 + (int)(random() % 40000);
        Signatures sigs;
        const int count = (int)(random() % 9);
        for (int i = 0; i < count; ++i) {
            std::string sig = versions[random() % versions.size()];
            if (random() % 4 == 0) sig += 'e';
            // Now and then at the very end of the file.
            const int room = size - (int)sig.size();
            if (room < 0) continue;
            sigs.push_back({random() % 8 == 0 ? room : (int)(random() % (room + 1)), sig});
        }
        containers.push_back({"random container " + std::to_string(n), WithSignatures(size, sigs)});
    }
    return containers;
}
} // namespace

TEST_F(DifferentialTest, SeededRandomContainers)
{
    for (const auto& [name, data] : RandomContainers()) Compare(name, data);
}

// The file cut into one, two and three parts, each searched on a thread of
// its own (however small), writes what the window writes.
TEST_F(DifferentialTest, EveryThreadCountOnTheRandomContainers)
{
    Engines.clear();
    for (int threads : {1, 2, 3}) {
        auto engine = std::make_unique<TEngine>();
        engine->Folder = Dir.File("threads-" + std::to_string(threads));
        fs::create_directory(engine->Folder);
        TExtractOptions options;
        options.OutputFolder = engine->Folder + "/";
        options.ReadSize = options.CopySize = options.FeedSize = 4096;
        options.Threads = threads;
        options.MinPartSize = 1;
        engine->Extractor = std::make_unique<TExtractor>(options, engine->Recorder);
        Engines.push_back(std::move(engine));
    }
    for (const auto& [name, data] : RandomContainers()) Compare(name, data);
}
