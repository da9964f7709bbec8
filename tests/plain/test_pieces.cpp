// The document of pieces over a file: undo and redo through every state,
// positions past 2 and 4 GiB in a large sparse file, and which bytes count
// as changed.
#include "PieceDocument.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <random>

#include <fcntl.h>
#include <unistd.h>

namespace {
Bytes Contents(TByteModel& model)
{
    Bytes b((size_t)model.DataSize());
    if (!b.empty()) model.ReadBuffer(b.data(), 0, (int64_t)b.size());
    return b;
}

constexpr int64_t GiB = int64_t(1) << 30;

// A sparse file of the size with the bytes at the given places.
std::string SparseFile(const TempDir& dir, int64_t size, const std::vector<std::pair<int64_t, uint8_t>>& bytes)
{
    const std::string name = dir.File("big.bin");
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_EQ(::ftruncate(fd, size), 0);
    for (const auto& [pos, b] : bytes) EXPECT_EQ(::pwrite(fd, &b, 1, pos), 1);
    ::close(fd);
    return name;
}
} // namespace

TEST(PieceDocument, UndoAndRedoWalkEveryState)
{
    TempDir dir;
    Bytes initial(5000);
    std::mt19937 rng(3);
    for (auto& b : initial) b = (uint8_t)rng();
    TPieceDocument doc(dir.Write("a.bin", initial));
    auto below = [&](int64_t n) { return n > 0 ? (int64_t)(rng() % (uint64_t)n) : 0; };
    std::vector<Bytes> states{initial};
    for (int step = 0; step < 200; ++step) {
        const int64_t size = doc.DataSize();
        const Bytes data(1 + below(40), (uint8_t)step);
        switch (step % 4) {
        case 0: doc.Replace(below(size + 1), 0, data.data(), (int64_t)data.size()); break;
        case 1: {
            const int64_t pos = below(size), count = std::min<int64_t>(below(60), size - pos);
            doc.Replace(pos, count, nullptr, 0);
            break;
        }
        case 2: {
            const int64_t count = below(size / 3), source = below(size - count), target = below(size - count);
            doc.MoveData(source, target, count);
            break;
        }
        default: doc.SetDataSize(std::max<int64_t>(1, size + below(200) - 100)); break;
        }
        states.push_back(Contents(doc));
        ASSERT_TRUE(doc.Modified() || states.back() == initial);
    }
    for (size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(doc.CanUndo());
        doc.Undo();
        ASSERT_TRUE(Contents(doc) == states[i - 1]) << i;
    }
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(doc.Modified());
    for (size_t i = 1; i < states.size(); ++i) {
        doc.Redo();
        ASSERT_TRUE(Contents(doc) == states[i]) << i;
    }
    EXPECT_FALSE(doc.CanRedo());
    // A new edit after an undo drops what could be redone.
    doc.Undo();
    doc.WriteByte(0, 1);
    EXPECT_FALSE(doc.CanRedo());
}

TEST(PieceDocument, PositionsPast2And4GiBOfALargeFile)
{
    TempDir dir;
    const int64_t size = 6 * GiB + 5;
    const std::vector<std::pair<int64_t, uint8_t>> marks = {
        {2 * GiB - 1, 0x21}, {2 * GiB, 0x22}, {4 * GiB - 1, 0x41}, {4 * GiB, 0x42}, {size - 1, 0xEE}};
    TPieceDocument doc(SparseFile(dir, size, marks));
    ASSERT_EQ(doc.DataSize(), size);
    for (const auto& [pos, b] : marks) EXPECT_EQ(doc.ReadByte(pos), b) << pos;

    // One byte in at the start moves every byte up by one, at the cost of a piece or two.
    const uint8_t first = 0x99;
    doc.Replace(0, 0, &first, 1);
    EXPECT_LE(doc.Table().PieceCount(), 2);
    EXPECT_EQ(doc.DataSize(), size + 1);
    for (const auto& [pos, b] : marks) EXPECT_EQ(doc.ReadByte(pos + 1), b) << pos;
    uint8_t across[4];
    doc.ReadBuffer(across, 4 * GiB - 1, 4);
    EXPECT_EQ(Bytes(across, across + 4), (Bytes{0, 0x41, 0x42, 0}));

    // A change right at 4 GiB (over the byte moved there) and at the end, read back across the seams.
    doc.WriteByte(4 * GiB, 0x77);
    doc.Replace(doc.DataSize(), 0, &first, 1);
    doc.ReadBuffer(across, 4 * GiB - 1, 3);
    EXPECT_EQ(Bytes(across, across + 3), (Bytes{0, 0x77, 0x42}));
    EXPECT_EQ(doc.ReadByte(size), 0xEE);
    EXPECT_EQ(doc.ReadByte(size + 1), first);
    EXPECT_TRUE(doc.IsChanged(4 * GiB));
    EXPECT_TRUE(doc.IsChanged(5)) << "moved up by the insertion";
}

TEST(PieceDocument, ChangedBytesAreThoseNotAtTheirPlaceInTheFile)
{
    TempDir dir;
    TPieceDocument doc(dir.Write("a.bin", Bytes(100, 7)));
    EXPECT_FALSE(doc.IsChanged(50));
    doc.WriteByte(50, 7); // the same value, but an edit's byte
    EXPECT_TRUE(doc.IsChanged(50));
    EXPECT_FALSE(doc.IsChanged(49));
    EXPECT_FALSE(doc.IsChanged(51));
    doc.Undo();
    EXPECT_FALSE(doc.IsChanged(50));
}
