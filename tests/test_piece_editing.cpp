// The control on a document of pieces over a file: the same random session of
// typing, moves, edits, undo and redo gives the same bytes, cursor and
// selection as on the working copy; and a 6 GiB file is shown, edited at
// 5 GiB and saved in place with 64-bit rows mapped onto the scroll bar.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <random>

#include <QScrollBar>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int64_t GiB = int64_t(1) << 30;

// Reads the whole document through ReadBuffer, so the bytes compared are those the control itself
// would show. An empty document gives empty bytes without a read.
Bytes AllOf(THexEditor& e)
{
    Bytes b((size_t)e.Size());
    if (!b.empty()) e.ReadBuffer(b.data(), 0, (int64_t)b.size());
    return b;
}

void Key(THexEditor& e, uint16_t key, TShiftState shift = 0)
{
    e.KeyDown(key, shift);
}
} // namespace

// Two editors hold the same 70000 bytes, one opened through EditorWith, the other with
// OpenDocument. Each step applies one action to both and then compares them, so a failure names
// the first step where they part. The seeds are fixed, which makes a failing step repeatable, and
// the loop stops at the first failure.
TEST(PieceEditing, SameSessionAsOnTheWorkingCopy)
{
    TempDir dir;
    Bytes doc(70000);
    std::mt19937 init(9);
    for (auto& b : doc) b = (uint8_t)init();
    auto copy = EditorWith(dir, doc);
    auto pieces = MakeEditor();
    pieces->OpenDocument(dir.Write("other.bin", doc));
    THexEditor* both[] = {copy.get(), pieces.get()};
    for (THexEditor* e : both) e->SetAllowInsertMode(true);

    std::mt19937 rng(4);
    // A number from 0 to n - 1, or 0 when n is not positive, so that an emptied document still
    // gives a valid position.
    auto below = [&](int64_t n) { return n <= 0 ? 0 : (int64_t)(rng() % (uint64_t)n); };
    for (int step = 0; step < 600 && !::testing::Test::HasFailure(); ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // Everything random is drawn here, once a step and before the loop over the editors. Drawn
        // inside that loop, the second editor would get other values and the sessions would
        // differ.
        const int64_t size = copy->Size();
        const int dice = (int)below(100);
        const int64_t p = below(size), q = below(size);
        const Bytes data((size_t)(1 + below(9)), (uint8_t)below(256));
        // Three of the 19 characters, X, Y and Z, are no hex digits, so the session also types
        // keys that are not digits.
        const uint8_t typed = (uint8_t)"0123456789abcdefXYZ"[below(19)];
        // Asked before either editor acts, and of the working copy alone: its answer decides for
        // both, so that neither undoes a step the other keeps.
        const bool undo = copy->CanUndo();
        for (THexEditor* e : both) {
            if (dice < 15) {
                e->SetSelStart(p);
                // Dice 0 to 6 select from p to q, in either direction; 7 to 14 only place the
                // cursor at p.
                if (dice < 7) e->SetSelEnd(q);
            } else if (dice < 35) {
                e->WMChar(typed);
            } else if (dice < 38) {
                Key(*e, VK_INSERT);
            } else if (dice < 42) {
                Key(*e, VK_TAB);
            } else if (dice < 48) {
                // Of the dice 42 to 47 the odd ones go down and the even ones to the end. Those
                // divisible by 3 hold Shift: 42 is Shift+End, 45 is Shift+Down.
                Key(*e, dice % 2 ? VK_DOWN : VK_END, dice % 3 ? 0 : ssShift);
            } else if (dice < 55) {
                e->InsertBuffer(data.data(), (int)data.size(), p);
            } else if (dice < 60) {
                e->DeleteSelection();
            } else if (dice < 65) {
                e->ReplaceSelection(data.data(), (int)data.size());
            } else if (dice < 68) {
                Key(*e, VK_BACK);
            } else if (dice < 88) {
                if (undo) e->Undo();
            } else {
                e->Redo();
            }
        }
        ASSERT_EQ(pieces->Size(), copy->Size());
        ASSERT_TRUE(AllOf(*pieces) == AllOf(*copy));
        ASSERT_EQ(pieces->Col(), copy->Col());
        ASSERT_EQ(pieces->Row(), copy->Row());
        ASSERT_EQ(pieces->SelAnchorField(), copy->SelAnchorField());
        ASSERT_EQ(pieces->SelStartField(), copy->SelStartField());
        ASSERT_EQ(pieces->SelEndField(), copy->SelEndField());
        ASSERT_EQ(pieces->Modified(), copy->Modified());
        ASSERT_EQ(pieces->CanRedo(), copy->CanRedo());
        // Checked in one direction only: the document of pieces may still have steps to undo when
        // the working copy has none.
        if (copy->CanUndo()) {
            ASSERT_TRUE(pieces->CanUndo());
        }
    }
}

TEST(PieceEditing, ASixGiBFileIsEditedAt5GiBAndSavedInPlace)
{
    TempDir dir;
    const std::string name = dir.File("big.bin");
    const int64_t size = 6 * GiB;
    {
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT, 0644);
        // Growing the empty file leaves a hole that reads as zeros, so the 6 GiB take next to no
        // disk space. Only the last byte is written, to have something to recognise at the end.
        ASSERT_EQ(::ftruncate(fd, size), 0);
        const uint8_t last = 0xEE;
        ASSERT_EQ(::pwrite(fd, &last, 1, size - 1), 1);
        ::close(fd);
    }
    auto e = MakeEditor();
    e->OpenDocument(name);
    ASSERT_EQ(e->Size(), size);
    EXPECT_EQ(e->RowCount(), size / 16);
    QScrollBar* bar = e->verticalScrollBar();
    EXPECT_LE(bar->maximum(), 1 << 30) << "rows beyond the scroll bar's range are mapped onto it";

    e->SelectFrom(5 * GiB);
    EXPECT_EQ(e->CursorPosition(), 5 * GiB);
    EXPECT_EQ(e->Row(), 5 * GiB / 16);
    // Row 335544320 of 402653184 is five sixths of the way down.
    EXPECT_NEAR((double)bar->value() / bar->maximum(), 5.0 / 6.0, 0.01);
    // The byte lies in the hole and is 0. The first digit sets its high half, giving 0x40, the
    // second its low half, giving 0x41, and the cursor then moves to the next byte.
    e->WMChar('4');
    e->WMChar('1');
    EXPECT_EQ(e->ReadByte(5 * GiB), 0x41);
    EXPECT_TRUE(e->IsByteChanged(5 * GiB));
    EXPECT_EQ(e->CursorPosition(), 5 * GiB + 1);
    Key(*e, VK_END, ssCtrl);
    EXPECT_EQ(e->CursorPosition(), size - 1);
    EXPECT_EQ(e->ReadByte(size - 1), 0xEE);

    // The scroll bar dragged to its middle shows the middle of the file.
    bar->setValue(bar->maximum() / 2);
    EXPECT_NEAR((double)e->TopRow(), (double)(size / 16 / 2), (double)(size / 16) / 1000);

    e->SaveToFile(name);
    EXPECT_FALSE(e->Modified());
    uint8_t b = 0;
    const int fd = ::open(name.c_str(), O_RDONLY);
    ASSERT_EQ(::pread(fd, &b, 1, 5 * GiB), 1);
    EXPECT_EQ(b, 0x41);
    ::close(fd);
    struct stat st;
    ::stat(name.c_str(), &st);
    EXPECT_EQ(st.st_size, size);
    // st_blocks counts units of 512 bytes, so the limit is 512 KiB; a full copy of 6 GiB would
    // need 12582912 of them.
    EXPECT_LT(st.st_blocks, 1024) << "only the changed run was written";

    e->Undo(); // each typed digit is an edit of its own
    EXPECT_EQ(e->ReadByte(5 * GiB), 0x40);
    e->Undo();
    EXPECT_EQ(e->ReadByte(5 * GiB), 0);
    EXPECT_TRUE(e->Modified());

    // Found past 4 GiB, from a start before it.
    const uint8_t pattern[] = {0, 0xEE};
    uint8_t query[2] = {pattern[0], pattern[1]};
    // The match is the zero at size - 2, read from the hole, followed by the 0xEE written at size
    // - 1.
    EXPECT_EQ(e->FindBytes(query, 2, size - 100, size - 1, false, false), size - 2);
}
