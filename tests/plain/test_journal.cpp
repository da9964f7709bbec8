// The undo journal on its own: what an edit may do, the entry it leaves, and
// the cap on the number of entries.
#include "MemoryBytes.h"
#include "UndoJournal.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using Bytes = std::vector<uint8_t>;

namespace {
// Builds the value from its bytes, lowest first, so it reads an entry's field at any offset,
// aligned or not. Each byte is widened to uint32_t before the shift, since a top byte of 0x80 or
// more shifted as an int would run into the sign.
int32_t Int32At(const uint8_t* at)
{
    return (int32_t)((uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24);
}

TMemoryBytes Document()
{
    TMemoryBytes bytes;
    // The low half of each byte is its position, so a saved byte tells where it was taken from:
    // 0xA3 stood at 3.
    for (int i = 0; i < 16; ++i) bytes.Bytes.push_back((uint8_t)(0xA0 + i));
    return bytes;
}
} // namespace

TEST(UndoJournal, PermitsEditsInsideTheDocumentOnly)
{
    struct Case {
        TUndoKind Kind;
        // For a replacement First is the new length and Second the old one: at 14, three old bytes
        // would reach 17 in a document of 16. A removal at 10 may take 6 bytes but not 7, while an
        // insertion may stand at Size itself, even in an empty document.
        int Pos, First, Second, Size;
        // Refuses what would change the length, but lets a replacement of 3 bytes by 3 through.
        bool NoSizeChange, Permitted;
    } cases[] = {
        {TUndoKind::ByteChanged, 15, 1, 0, 16, false, true},
        {TUndoKind::ByteChanged, 16, 1, 0, 16, false, false},
        {TUndoKind::ByteChanged, 0, 1, 0, 0, false, false},
        {TUndoKind::BytesRemoved, 10, 6, 0, 16, false, true},
        {TUndoKind::BytesRemoved, 10, 7, 0, 16, false, false},
        {TUndoKind::BytesRemoved, 10, 1, 0, 16, true, false},
        {TUndoKind::InsertBuffer, 16, 1, 0, 16, false, true},
        {TUndoKind::InsertBuffer, 0, 1, 0, 0, false, true},
        {TUndoKind::InsertBuffer, 0, 0, 0, 16, false, false},
        {TUndoKind::InsertBuffer, 0, 1, 0, INT_MAX, false, false},
        {TUndoKind::AppendBuffer, 15, 1, 0, 16, false, false},
        {TUndoKind::ReplaceSelection, 4, 3, 3, 16, true, true},
        {TUndoKind::ReplaceSelection, 4, 2, 3, 16, true, false},
        {TUndoKind::ReplaceSelection, 14, 1, 3, 16, false, false},
        {TUndoKind::Convert, 0, 16, 0, 16, true, true},
        {TUndoKind::InsertNibble, 0, 1, 0, 16, true, false},
        {TUndoKind::ByteChanged, -1, 1, 0, 16, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(THexUndoJournal::Permits(c.Kind, c.Pos, c.First, c.Second, c.Size, c.NoSizeChange), c.Permitted)
            << (int)c.Kind << " at " << c.Pos << " first " << c.First << " second " << c.Second;
}

TEST(UndoJournal, EntryHoldsStateArgumentsBytesAndItsLength)
{
    TMemoryBytes bytes = Document();
    THexUndoJournal journal;
    EXPECT_EQ(journal.Stream(), nullptr);
    TUndoState state;
    state.Modified = true;
    state.Cursor = 5;
    state.Digit = 1;
    state.SelStart = 3;
    state.SelEnd = 6;
    state.SelAnchor = 3;
    // One byte is to replace four, so the entry must save the four old ones from position 3. The
    // selection 3 to 6 includes both ends.
    journal.Record(TUndoKind::ReplaceSelection, state, 3, 1, 4, bytes, true);
    journal.Record(TUndoKind::ByteChanged, {}, 9, 1, 0, bytes, true);
    EXPECT_EQ(journal.Count(), 2);
    EXPECT_EQ(journal.Description(), "Byte changed");

    using namespace UndoRecord;
    const uint8_t* e = journal.Stream()->Memory();
    EXPECT_EQ(e[Kind], 3);
    EXPECT_EQ(e[ByteWasMarked], 0) << "kept for one-byte edits only";
    EXPECT_EQ(e[Modified], 1);
    EXPECT_EQ(Int32At(e + Cursor), 5);
    EXPECT_EQ(e[Digit], 1);
    EXPECT_EQ(e[UndoRecord::InCharPane], 0);
    EXPECT_EQ(Int32At(e + SelStart), 3);
    EXPECT_EQ(Int32At(e + SelEnd), 6);
    EXPECT_EQ(Int32At(e + SelAnchor), 3);
    EXPECT_EQ(Int32At(e + Pos), 3);
    EXPECT_EQ(Int32At(e + First), 1);
    EXPECT_EQ(Int32At(e + Second), 4);
    EXPECT_EQ(Bytes(e + HeaderSize, e + HeaderSize + 4), (Bytes{0xA3, 0xA4, 0xA5, 0xA6}));
    // The length closes the entry and counts itself, so the start can be found from the end.
    EXPECT_EQ(Int32At(e + HeaderSize + 4), HeaderSize + 4 + LengthSize);

    const uint8_t* second = e + HeaderSize + 4 + LengthSize;
    EXPECT_EQ(second[ByteWasMarked], 1);
    EXPECT_EQ(second[HeaderSize], 0xA9);
    // The 5 are the saved bytes, four of the first entry and one of the second.
    EXPECT_EQ(journal.Stream()->Size(), 2 * (HeaderSize + LengthSize) + 5);

    journal.Reset();
    EXPECT_EQ(journal.Stream(), nullptr);
    EXPECT_EQ(journal.Count(), 0);
    EXPECT_EQ(journal.Description(), "No Undo");
}

TEST(UndoJournal, KeepsTheNewestHundredEntries)
{
    TMemoryBytes bytes = Document();
    THexUndoJournal journal;
    // Of the cursors 0 to 129 the first 30 must be dropped, which leaves 30 at the front of the
    // stream.
    for (int i = 0; i < 130; ++i) {
        TUndoState state;
        state.Cursor = i;
        // Entries of different lengths, so the walk back must use each one's own.
        journal.Record(i % 2 ? TUndoKind::BytesRemoved : TUndoKind::ByteChanged, state, 0, 1 + i % 5, 0, bytes,
                       false);
    }
    EXPECT_EQ(journal.Count(), THexUndoJournal::MaxEntries);
    EXPECT_EQ(Int32At(journal.Stream()->Memory() + UndoRecord::Cursor), 30) << "the oldest kept is the 31st";
}
