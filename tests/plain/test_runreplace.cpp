// A run of bytes replaced whole or not at all, and a move put back when it
// fails half way: a document whose writes, size changes and reservations can
// be made to fail at any one step is held against a plain vector, for every
// step at which each case can fail.
#include "MemoryBytes.h"
#include "RunMove.h"
#include "RunReplace.h"

#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>
#include <string>

using Bytes = std::vector<uint8_t>;

namespace {
constexpr int Chunk = 5; // a few bytes per step, so that moves take many

// A plain vector whose step number FailAt raises; a write that raises has
// written half its bytes first, as on a disk that filled up meanwhile.
class TFailingBytes : public TMemoryBytes {
public:
    TFailingBytes(std::vector<uint8_t> bytes, int failAt) : FFailAt(failAt) { Bytes = std::move(bytes); }

    void SetDataSize(int64_t size) override
    {
        Step();
        TMemoryBytes::SetDataSize(size);
    }
    void WriteBuffer(const void* buffer, int64_t pos, int64_t count) override
    {
        try {
            Step();
        } catch (...) {
            if (count / 2 > 0) TMemoryBytes::WriteBuffer(buffer, pos, count / 2);
            throw;
        }
        TMemoryBytes::WriteBuffer(buffer, pos, count);
    }
    void MoveData(int64_t source, int64_t target, int64_t count) override
    {
        MoveRun(*this, source, target, count, Chunk);
    }
    void Reserve(int64_t, int64_t) override { Step(); }

private:
    void Step()
    {
        if (FSteps++ == FFailAt) throw std::runtime_error("Zu wenig Speicherplatz");
    }
    int FFailAt, FSteps = 0;
};

Bytes Counting(int n)
{
    Bytes b((size_t)n);
    std::iota(b.begin(), b.end(), (uint8_t)1);
    return b;
}

// Runs act until it completes, failing it at step 0, 1, 2 ... in turn;
// check is told the model and whether that try raised.
void AtEveryStep(const std::function<void(TFailingBytes&)>& act,
                 const std::function<void(const TFailingBytes&, bool raised)>& check)
{
    for (int failAt = 0;; ++failAt) {
        SCOPED_TRACE("failing at step " + std::to_string(failAt));
        TFailingBytes model(Counting(40), failAt);
        bool raised = false;
        try {
            act(model);
        } catch (const std::runtime_error&) {
            raised = true;
        }
        check(model, raised);
        if (!raised || ::testing::Test::HasFailure()) return;
    }
}
} // namespace

TEST(ReplaceRun, EveryFailureLeavesTheDocumentAsItWas)
{
    struct Case {
        int Pos, OldCount, NewCount;
    };
    const Case cases[] = {
        {0, 0, 12}, {3, 2, 17}, {0, 12, 0}, {3, 17, 2}, {10, 4, 4},
        {40, 0, 7}, {30, 10, 0}, {5, 1, 3},  {5, 3, 1},  {0, 40, 3},
    };
    const Bytes doc = Counting(40);
    const Bytes run(17, 0xEE);
    for (const Case& c : cases) {
        SCOPED_TRACE("at " + std::to_string(c.Pos) + ", " + std::to_string(c.OldCount) + " by "
                     + std::to_string(c.NewCount));
        Bytes expected = doc;
        expected.erase(expected.begin() + c.Pos, expected.begin() + c.Pos + c.OldCount);
        expected.insert(expected.begin() + c.Pos, run.begin(), run.begin() + c.NewCount);
        AtEveryStep(
            [&](TFailingBytes& model) {
                ReplaceRun(model, c.Pos, c.OldCount, c.NewCount, RunFrom(run.data()), RunFrom(doc.data() + c.Pos));
            },
            [&](const TFailingBytes& model, bool raised) { EXPECT_EQ(model.Bytes, raised ? doc : expected); });
    }
}

TEST(MoveRun, FailedMovePutsTheSourceBack)
{
    struct Case {
        int Source, Target, Count;
    };
    // Up and down, by less than a chunk and by more, overlapping and apart.
    const Case cases[] = {{0, 3, 30}, {3, 0, 30}, {0, 12, 25}, {12, 0, 25}, {2, 30, 9}, {30, 2, 9}};
    const Bytes doc = Counting(40);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Source) + " to " + std::to_string(c.Target));
        Bytes expected = doc;
        std::copy(doc.begin() + c.Source, doc.begin() + c.Source + c.Count, expected.begin() + c.Target);
        AtEveryStep([&](TFailingBytes& model) { model.MoveData(c.Source, c.Target, c.Count); },
                    [&](const TFailingBytes& model, bool raised) {
                        if (!raised) {
                            EXPECT_EQ(model.Bytes, expected);
                            return;
                        }
                        // Only bytes of the target outside the source may differ.
                        for (int p = 0; p < (int)doc.size(); ++p) {
                            const bool inSource = p >= c.Source && p < c.Source + c.Count;
                            const bool inTarget = p >= c.Target && p < c.Target + c.Count;
                            if (inSource || !inTarget) {
                                ASSERT_EQ(model.Bytes[p], doc[p]) << "at " << p;
                            }
                        }
                    });
    }
}
