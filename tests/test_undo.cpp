// The permission test of the edits and the undo journal: entries byte for
// byte, walked backwards from the end, capped at 100.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <numeric>

namespace {

// Each byte equals its own position as long as n is at most 256, so a list of expected bytes such
// as {3, 4, 5} also names the places they came from. Above 256 the values wrap, because the
// counter is a uint8_t.
Bytes Counting(int n)
{
    Bytes b((size_t)n);
    std::iota(b.begin(), b.end(), (uint8_t)0);
    return b;
}

// A missing stream and an empty one both come back as no bytes. Tests that care whether the
// journal exists at all therefore compare UndoStream() with nullptr instead.
Bytes Journal(const THexEditor& e)
{
    const TMemoryStream* j = e.UndoStream();
    return j ? Bytes(j->Memory(), j->Memory() + j->Size()) : Bytes();
}

// Reads four bytes, lowest first. The parts are joined as unsigned values so that a high byte of
// 0x80 or more can be shifted without signed overflow; FF FF FF FF comes out as -1, the journal's
// value for no selection. The caller must make sure that at + 4 bytes exist.
int32_t Int32At(const Bytes& b, size_t at)
{
    return (int32_t)((uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24);
}

// The members stand in journal order, which the brace initialiser in Entries depends on. Kind,
// Marked, ModifiedBefore, Digit and Pane take one byte each and the other numbers four, so Data
// begins at offset 33. Length sits behind the data and counts the whole entry, its own four bytes
// included: 37 plus the size of Data.
struct Entry {
    int Kind, Marked, ModifiedBefore, Cursor, Digit, Pane, SelStart, SelEnd, Anchor, Pos, First, Second, Length;
    Bytes Data;
};

// The entries oldest first, found the only way the journal allows: from the
// length field at its end, backwards.
std::vector<Entry> Entries(const THexEditor& e)
{
    const Bytes j = Journal(e);
    std::vector<Entry> out;
    size_t end = j.size();
    // end is one past the entry being read, so its length field occupies the four bytes just
    // before it. The walk is complete when end reaches exactly 0.
    while (end != 0) {
        const int length = Int32At(j, end - 4);
        EXPECT_GE(length, 37);
        EXPECT_LE((size_t)length, end);
        // The expectations above merely record a failure and carry on. Without this break a length
        // of 0 would loop forever, and one larger than end would make the subtraction below wrap.
        if (length < 37 || (size_t)length > end) break;
        const size_t at = end - length;
        Entry x{j[at], j[at + 1], j[at + 2], Int32At(j, at + 3), j[at + 7], j[at + 8], Int32At(j, at + 9),
                Int32At(j, at + 13), Int32At(j, at + 17), Int32At(j, at + 21), Int32At(j, at + 25),
                Int32At(j, at + 29), length, Bytes(j.begin() + at + 33, j.begin() + end - 4)};
        // The walk meets the newest entry first; inserting at the front turns the result into
        // oldest first.
        out.insert(out.begin(), x);
        end = at;
    }
    return out;
}

// Counts calls of OnStateChanged. Pending events are processed before the handler is attached, so
// notifications left over from setting up the editor are not counted. The handler captures this,
// so the object has to stay where it was built while events are processed.
struct Notifications {
    explicit Notifications(THexEditor& e)
    {
        ProcessEvents();
        e.OnStateChanged = [this](QObject*) { ++Count; };
    }
    int Count = 0;
};

} // namespace

TEST(UndoJournal, OverwriteEntryIsByteExact)
{
    TempDir dir;
    Bytes doc(32, 0x00);
    doc[16] = 0x41;
    auto e = EditorWith(dir, doc);
    e->SetSelStart(16);
    e->MoveColRow(e->Col() + 1, e->Row(), true, true); // right digit of byte 16
    e->ChangeByte(0x41, 0x5A, 16, e->Row());

    // Reading the bytes in order: kind 0, unmarked, unmodified, cursor 16, digit 1, pane 0, then
    // twelve FF for the selection start, end and anchor of -1. Position 16, first 1 and second 0
    // follow, then the old byte 0x41 and the length 0x26, which is 38 = 37 + 1. The new byte 0x5A
    // does not appear in the entry.
    const Bytes expected = {0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x00, 0x00, 0x00, 0x01,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x41, 0x26, 0x00, 0x00, 0x00};
    EXPECT_EQ(Journal(*e), expected);
    EXPECT_EQ(e->GetMemory(16), 0x5A);
    EXPECT_EQ(e->UndoRecordCount(), 1);
    EXPECT_EQ(e->UndoDescription(), "Byte changed");
    EXPECT_TRUE(e->CanUndo());
    EXPECT_TRUE(e->Modified());
}

TEST(UndoJournal, EntryOfEachEditHoldsWhatItRemoves)
{
    // Length is always 37 plus the size of Data. First is the number of bytes removed for a
    // deletion and the number of new bytes for the other edits here; Second is nonzero just for
    // the replacement, where it counts the bytes replaced.
    struct Case {
        const char* Name;
        std::function<void(THexEditor&)> Edit;
        int Kind, Length, Pos, First, Second;
        Bytes Data;
        const char* Description;
    };
    // The append case captures this buffer by reference, so it must be declared before the cases
    // and outlive them.
    const Bytes thousand(1000, 0xEE);
    const std::vector<Case> cases = {
        {"delete 5",
         [](THexEditor& e) {
             // Both ends of a selection are included: 3 to 7 covers five bytes, which gives a
             // length of 37 + 5 = 42.
             e.SetSelStart(3);
             e.SetSelEnd(7);
             e.DeleteSelection();
         },
         1, 42, 3, 5, 0, {3, 4, 5, 6, 7}, "Byte(s) removed"},
        {"replace 3 by 1",
         [](THexEditor& e) {
             // The selection is made backwards, from 5 down to 3. The entry still has to start at
             // the lower end, position 3, with the bytes in document order.
             e.SetSelStart(5);
             e.SetSelEnd(3);
             const uint8_t b = 0xAA;
             e.ReplaceSelection(&b, 1);
         },
         3, 40, 3, 1, 3, {3, 4, 5}, "Replace selection"},
        {"append 1000", [&](THexEditor& e) { e.AppendBuffer(thousand.data(), 1000); }, 4, 38, 32, 1000, 0, {0},
         "Append buffer"},
        {"insert 7",
         [](THexEditor& e) {
             // Insertions and appends remove nothing, yet their entries carry a single 0 as data,
             // so they are 38 bytes long whether 7 or 1000 bytes were added.
             const Bytes seven(7, 0x11);
             e.InsertBuffer(seven.data(), 7, 9);
         },
         2, 38, 9, 7, 0, {0}, "Insert buffer"},
        {"delete one backwards",
         [](THexEditor& e) {
             // Deleting backwards from 10 takes the byte before the cursor, so the entry names
             // position 9 and holds the value 9.
             e.SetSelStart(10);
             e.DeleteOneByte(true);
         },
         1, 38, 9, 1, 0, {9}, "Byte(s) removed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        auto e = EditorWith(dir, Counting(32));
        c.Edit(*e);
        const auto entries = Entries(*e);
        // The check must be fatal because entries[0] is read next. It ends the whole test and not
        // just this case; the trace tells which case it was.
        ASSERT_EQ(entries.size(), 1u);
        const Entry& x = entries[0];
        EXPECT_EQ(x.Kind, c.Kind);
        EXPECT_EQ(x.Length, c.Length);
        EXPECT_EQ(x.Pos, c.Pos);
        EXPECT_EQ(x.First, c.First);
        EXPECT_EQ(x.Second, c.Second);
        EXPECT_EQ(x.Data, c.Data);
        EXPECT_EQ(e->UndoDescription(), c.Description);
    }
}

TEST(UndoJournal, RecordKeepsCursorAndSelectionBeforeTheEdit)
{
    TempDir dir;
    auto e = EditorWith(dir, Counting(64));
    bool inCharPane;
    // Moves the cursor to the same byte in the other pane, which the entry must record as Pane 1.
    // The flag handed in is not looked at afterwards.
    e->MoveColRow(e->CounterpartColumn(e->Col(), inCharPane), e->Row(), true, true);
    e->SetSelStart(40);
    e->SetSelEnd(35);
    e->DeleteSelection();

    const auto entries = Entries(*e);
    ASSERT_EQ(entries.size(), 1u);
    const Entry& x = entries[0];
    // The selection ran from 40 back to 35. SelStart and SelEnd are stored in ascending order,
    // while the anchor and cursor keep 40, so the direction of the selection survives in the
    // entry.
    EXPECT_EQ(x.Cursor, 40);
    EXPECT_EQ(x.Digit, 0);
    EXPECT_EQ(x.Pane, 1);
    EXPECT_EQ(x.SelStart, 35);
    EXPECT_EQ(x.SelEnd, 40);
    EXPECT_EQ(x.Anchor, 40);
    EXPECT_EQ(x.Marked, 0);
    EXPECT_EQ(x.Data, Bytes({35, 36, 37, 38, 39, 40}));
}

TEST(UndoJournal, ModifiedBeforeByteFollowsLoads)
{
    TempDir dir;
    auto e = EditorWith(dir, Counting(16));
    // The first overwrite meets an unmodified document and the second a modified one, so the flag
    // must go from 0 to 1 between the two entries.
    e->ChangeByte(0, 9, 0, 0);
    e->ChangeByte(9, 8, 0, 0);
    auto entries = Entries(*e);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].ModifiedBefore, 0);
    EXPECT_EQ(entries[1].ModifiedBefore, 1);
    EXPECT_EQ(entries[1].Marked, 1) << "the byte was marked by the first overwrite";

    // Loading clears both the flag and the journal. The deletion that follows is therefore the
    // sole entry and again records an unmodified document.
    e->LoadFromFile(dir.File("doc.bin"));
    EXPECT_FALSE(e->Modified());
    EXPECT_FALSE(e->CanUndo());
    e->DeleteOneByte(false);
    entries = Entries(*e);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].ModifiedBefore, 0);
}

TEST(UndoJournal, CapKeepsTheLast100Entries)
{
    TempDir dir;
    auto e = EditorWith(dir, Counting(1024));
    Bytes afterFirst, secondEntry;
    // Even steps overwrite one byte, giving 38-byte entries. Odd steps delete 1 + i % 7 bytes,
    // giving entries of 38 to 44 bytes. At most 350 bytes could go this way, so the positions up
    // to 305 stay inside the 1024-byte document.
    for (int i = 0; i < 100; ++i) {
        // Entries of different lengths, so dropping must really walk them.
        if (i % 2 == 0) {
            // The complement always differs from the old value. Writing the same byte again would
            // add no entry and upset the count.
            e->ChangeByte(e->ReadByte(i), (uint8_t)~e->ReadByte(i), i, e->LineOfPosition(i));
        } else {
            e->SetSelStart(200 + i);
            e->SetSelEnd(200 + i + i % 7);
            e->DeleteSelection();
        }
        const Bytes j = Journal(*e);
        if (i == 0) afterFirst = j;
        // The second entry is whatever the journal gained after the first. At i = 1 bytes 201 and
        // 202 are deleted, so it is 39 bytes long.
        if (i == 1) secondEntry = Bytes(j.begin() + afterFirst.size(), j.end());
    }
    ASSERT_EQ(e->UndoRecordCount(), 100);
    const Bytes full = Journal(*e);
    // The hundredth edit must not drop anything yet: the first entry still stands at the front.
    ASSERT_EQ(Bytes(full.begin(), full.begin() + afterFirst.size()), afterFirst);

    const uint8_t b = 7;
    // The 101st edit pushes out the oldest entry. The count stays at 100, and the journal must now
    // begin with exactly the bytes of the second entry, which shows that the cut fell on an entry
    // boundary.
    e->AppendBuffer(&b, 1);
    EXPECT_EQ(e->UndoRecordCount(), 100);
    EXPECT_EQ(e->UndoDescription(), "Append buffer");
    const Bytes j = Journal(*e);
    ASSERT_GE(j.size(), secondEntry.size());
    EXPECT_EQ(Bytes(j.begin(), j.begin() + secondEntry.size()), secondEntry);
    const auto entries = Entries(*e);
    ASSERT_EQ(entries.size(), 100u);
    EXPECT_EQ(entries.back().Kind, 4);
}

TEST(Permission, RuleByKindDocumentAndNoSizeChange)
{
    // The three flags are the answers expected from an ordinary document, one whose size is fixed,
    // and an empty one. With a fixed size a replacement passes when the old and new counts agree,
    // as 2 for 2 does, and is refused for 1 in place of 2.
    struct Case {
        int Kind, Pos, First, Second;
        bool Plain, NoSizeChange, Empty;
    };
    // Document of 16 bytes; Empty is the same call on an empty document with
    // the position of kinds 2 and 4 at 0.
    const Case cases[] = {
        {0, 3, 1, 0, true, true, false},   {1, 3, 2, 0, true, false, false},  {2, 3, 2, 0, true, false, true},
        {3, 3, 2, 2, true, true, false},   {3, 3, 1, 2, true, false, false},  {4, 16, 5, 0, true, false, true},
        {5, 3, 1, 0, true, false, false},  {6, 3, 1, 0, true, false, false},  {7, 3, 4, 4, true, true, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.Kind) + " first " + std::to_string(c.First));
        auto plain = EditorWith(dir, Counting(16));
        EXPECT_EQ(plain->CreateUndo(c.Kind, c.Pos, c.First, c.Second), c.Plain);
        auto fixed = EditorWith(dir, Counting(16));
        fixed->SetNoSizeChange(true);
        EXPECT_EQ(fixed->CreateUndo(c.Kind, c.Pos, c.First, c.Second), c.NoSizeChange);
        // CreateUndo does more than answer: when it accepts, it adds the entry and sets the
        // modified flag, although no document byte has been changed by this call.
        EXPECT_EQ(fixed->UndoRecordCount(), c.NoSizeChange ? 1 : 0);
        EXPECT_EQ(fixed->Modified(), c.NoSizeChange);
        auto empty = MakeEditor();
        EXPECT_EQ(empty->CreateUndo(c.Kind, c.Kind == 2 || c.Kind == 4 ? 0 : c.Pos, c.First, c.Second), c.Empty);
        EXPECT_EQ(empty->UndoStream() != nullptr, c.Empty);
    }
}

TEST(Permission, ArgumentsOutsideTheDocumentAreRefused)
{
    struct Case {
        const char* Name;
        int Kind, Pos, First, Second;
    };
    // The document has 16 bytes. Deleting 3 from 14 would end at 17, and an insertion may start at
    // 16 but not at 17. Inserting INT_MAX - 8 bytes would bring the size to INT_MAX + 8, which an
    // int cannot hold, so the size check itself must not overflow.
    const Case cases[] = {
        {"byte at the end", 0, 16, 1, 0},       {"byte before 0", 0, -1, 1, 0},
        {"delete past the end", 1, 14, 3, 0},   {"insert past the end", 2, 17, 1, 0},
        {"insert nothing", 2, 3, 0, 0},         {"insert negative", 2, 3, -4, 0},
        {"append elsewhere", 4, 3, 1, 0},       {"append nothing", 4, 16, 0, 0},
        {"grow beyond 2 GiB", 2, 0, INT_MAX - 8, 0}, {"replace past the end", 3, 15, 2, 2},
        {"unknown kind", 8, 0, 1, 0},           {"negative kind", -1, 0, 1, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto e = EditorWith(dir, Counting(16));
        EXPECT_FALSE(e->CreateUndo(c.Kind, c.Pos, c.First, c.Second));
        // The pointer must be null: a refusal may not even leave an empty journal behind.
        EXPECT_EQ(e->UndoStream(), nullptr);
        EXPECT_FALSE(e->CanUndo());
    }
    // Overwriting past the end must not lengthen the document.
    auto e = EditorWith(dir, Counting(16));
    // The work file is compared as well as the size, since a byte written behind the end would
    // show up there.
    e->ChangeByte(0, 1, 16, 1);
    EXPECT_EQ(e->DataSize(), 16);
    EXPECT_EQ(ReadAll(e->WorkFileName()), Counting(16));
}

TEST(Permission, RefusedEditChangesNothingButStillNotifies)
{
    struct Case {
        const char* Name;
        bool Empty, NoSizeChange;
        std::function<void(THexEditor&)> Setup, Edit;
        // How often the handler runs once events are processed. It is 1 where the edit is refused,
        // and 0 where there is nothing to do, such as deleting backwards at 0 or writing the byte
        // already there.
        int Notifications;
    };
    const uint8_t b = 0x55;
    const auto none = [](THexEditor&) {};
    // The returned lambda holds its own copy of p, so it can be stored in the table after the call
    // has ended.
    const auto cursorAt = [](int p) { return [p](THexEditor& e) { e.SetSelStart(p); }; };
    const std::vector<Case> cases = {
        {"overwrite, empty", true, false, none, [&](THexEditor& e) { e.ChangeByte(0, b, 0, 0); }, 1},
        {"delete, empty", true, false, none, [](THexEditor& e) { e.DeleteSelection(); }, 1},
        {"delete one forwards, empty", true, false, none, [](THexEditor& e) { e.DeleteOneByte(false); }, 0},
        {"delete one backwards, empty", true, false, none, [](THexEditor& e) { e.DeleteOneByte(true); }, 0},
        {"delete one backwards at 0", false, false, cursorAt(0), [](THexEditor& e) { e.DeleteOneByte(true); }, 0},
        {"delete selection, fixed size", false, true,
         [](THexEditor& e) {
             e.SetSelStart(2);
             e.SetSelEnd(4);
         },
         [](THexEditor& e) { e.DeleteSelection(); }, 1},
        {"delete one, fixed size", false, true, cursorAt(5), [](THexEditor& e) { e.DeleteOneByte(false); }, 1},
        {"delete one backwards, fixed size", false, true, cursorAt(5), [](THexEditor& e) { e.DeleteOneByte(true); },
         1},
        {"insert at the cursor, fixed size", false, true, cursorAt(3),
         [&](THexEditor& e) { e.InsertBuffer(&b, 1, 3); }, 1},
        {"append, fixed size", false, true, cursorAt(3), [&](THexEditor& e) { e.AppendBuffer(&b, 1); }, 1},
        {"replace without selection, fixed size", false, true, cursorAt(3),
         [&](THexEditor& e) { e.ReplaceSelection(&b, 1); }, 1},
        {"overwrite with the same byte", false, false, cursorAt(3), [](THexEditor& e) { e.ChangeByte(3, 3, 3, 0); },
         0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto e = c.Empty ? MakeEditor() : EditorWith(dir, Counting(20));
        e->SetNoSizeChange(c.NoSizeChange);
        c.Setup(*e);
        // This must come after the setup, whose cursor moves may have posted notifications of
        // their own, and before the edit.
        Notifications n(*e);
        const Bytes doc = ReadAll(e->WorkFileName());
        // Taken after the setup, so the comparisons below show what the edit alone did to the
        // cursor and selection.
        const int col = e->Col(), row = e->Row(), anchor = e->SelAnchorField(), selStart = e->SelStartField(),
                  selEnd = e->SelEndField();
        c.Edit(*e);
        EXPECT_EQ(n.Count, 0) << "the notification is posted, never sent during the edit";
        ProcessEvents();
        EXPECT_EQ(n.Count, c.Notifications);
        EXPECT_EQ(ReadAll(e->WorkFileName()), doc);
        EXPECT_EQ(e->DataSize(), c.Empty ? 0 : 20);
        EXPECT_EQ(e->UndoStream(), nullptr);
        EXPECT_EQ(e->UndoRecordCount(), 0);
        EXPECT_FALSE(e->CanUndo());
        EXPECT_FALSE(e->Modified());
        EXPECT_EQ(e->UndoDescription(), "No Undo");
        EXPECT_EQ(e->Col(), col);
        EXPECT_EQ(e->Row(), row);
        EXPECT_EQ(e->SelAnchorField(), anchor);
        EXPECT_EQ(e->SelStartField(), selStart);
        EXPECT_EQ(e->SelEndField(), selEnd);
    }
}

// An accepted edit follows the same timing as a refused one: nothing arrives during the call, and
// one notification arrives when events are processed.
TEST(Permission, AcceptedEditNotifiesAfterItReturns)
{
    TempDir dir;
    auto e = EditorWith(dir, Counting(20));
    Notifications n(*e);
    e->ChangeByte(3, 4, 3, 0);
    EXPECT_EQ(n.Count, 0);
    ProcessEvents();
    EXPECT_EQ(n.Count, 1);
}
