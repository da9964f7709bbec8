// Undo and redo: random edits held against a plain byte array, the marks of
// changed bytes, the modified flag, and an undo that cannot keep what redo needs.
#include "TestSupport.h"

#include "Exceptions.h"
#include "Keys.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>

namespace {

// What an edit, an undo or a redo must leave exactly as expected.
struct State {
    // The document's bytes are compared together with the cursor cell and selection, so an undo
    // that restores the bytes but leaves the cursor elsewhere still fails.
    Bytes Data;
    int64_t Col, Row, Anchor, SelStart, SelEnd;
    bool operator==(const State& o) const
    {
        return Data == o.Data && Col == o.Col && Row == o.Row && Anchor == o.Anchor && SelStart == o.SelStart
               && SelEnd == o.SelEnd;
    }
};

State StateOf(THexEditor& e)
{
    return {DocumentBytes(e), e.Col(), e.Row(), e.SelAnchorField(), e.SelStartField(), e.SelEndField()};
}

// Gives just the size of the data, because the documents here run to hundreds of thousands of
// bytes. When two descriptions look alike, the difference lies in the bytes.
std::string Describe(const State& s)
{
    return "size " + std::to_string(s.Data.size()) + " cell " + std::to_string(s.Col) + "," + std::to_string(s.Row)
           + " selection " + std::to_string(s.Anchor) + " " + std::to_string(s.SelStart) + ".."
           + std::to_string(s.SelEnd);
}

// RandomSession compares this copy before and after an edit to learn whether the edit was
// recorded.
Bytes Journal(const THexEditor& e)
{
    const TMemoryStream* j = e.UndoStream();
    return j ? Bytes(j->Memory(), j->Memory() + j->Size()) : Bytes();
}

void PressInsert(THexEditor& e)
{
    uint16_t key = VK_INSERT;
    e.KeyDown(key, 0);
}

// Random edits, moves, undos and redos on one document. The bytes of every
// edit are predicted on a plain array; undo must bring back the whole state
// before the edit, redo the state it undid.
class RandomSession {
public:
    // The document has 196685 bytes: three full 64 KiB blocks and a tail of 77, so its end does
    // not fall on a block boundary. Insert mode has to be allowed, or the Insert key pressed in
    // Run could not switch to it.
    RandomSession(uint32_t seed, const TempDir& dir) : Rng(seed)
    {
        Bytes doc(3 * 65536 + 77);
        for (auto& b : doc) b = (uint8_t)Rng();
        E = EditorWith(dir, doc);
        E->SetAllowInsertMode(true);
    }

    void Run(int steps)
    {
        // A failed ASSERT in a helper leaves that helper alone, not this loop. The HasFailure
        // check stops the run before further steps build on a state that is already wrong.
        for (int i = 0; i < steps && !::testing::Test::HasFailure(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            // Of 100 throws, 15 move, 3 press Insert, 42 edit, 25 undo and 15 redo. Edits
            // outnumber undos, so the journal can fill up to its cap during a run.
            const int dice = (int)(Rng() % 100);
            if (dice < 15) Move();
            else if (dice < 18) PressInsert(*E);
            else if (dice < 60) Edit();
            else if (dice < 85) Undo();
            else Redo();
            ASSERT_EQ(E->CanUndo(), !Undoable.empty());
            ASSERT_EQ(E->CanRedo(), !Redoable.empty());
            ASSERT_EQ(E->UndoRecordCount(), (int)Undoable.size());
        }
    }

private:
    // Redo needs both states: AtUndo is what it must bring back, including any cursor move made
    // between the edit and its undo, and Before becomes the expected result of the next undo.
    struct Undone {
        State Before, AtUndo;
    };

    // Yields 0 to n - 1, and 0 without drawing a number when n is not positive.
    int Random(int n) { return n <= 0 ? 0 : (int)(Rng() % (uint32_t)n); }

    // Half of all positions lie within a few bytes of a 32 KiB step, where
    // the 64 KiB read window begins, ends or is centred.
    int Position(int size)
    {
        if (size <= 0) return 0;
        // For 196685 bytes the step is 0 to 6. Step 5, for example, gives 163840 and, with the
        // offset of -3 to 3, a position from 163837 to 163843.
        int p = Random(2) ? Random(size) : Random(size / 32768 + 1) * 32768 + Random(7) - 3;
        // Step 0 can give -3 and the last step can pass the end, so the result is clamped to an
        // existing byte.
        return std::max(0, std::min(p, size - 1));
    }

    Bytes NewBytes()
    {
        // One time in twenty the data is 65536 to 74535 bytes long, at least as much as the 64 KiB
        // read window; otherwise it is 1 to 8 bytes.
        Bytes b((size_t)(Random(20) == 0 ? 65536 + Random(9000) : 1 + Random(8)));
        for (auto& x : b) x = (uint8_t)Rng();
        return b;
    }

    void Move()
    {
        const int size = E->DataSize();
        if (size == 0) return;
        if (Random(2)) {
            E->SetSelStart(Position(size));
            // The second position is drawn independently, so selections running backwards occur
            // too.
            if (Random(2)) E->SetSelEnd(Position(size));
        } else {
            TPoint cell = E->CellOfPosition(Position(size), Random(2));
            // In the hex pane a byte takes two columns, so adding 0 or 1 picks its left or right
            // digit. In the character pane the same step would land on another byte.
            if (cell.X < TCellLayout::FirstHexCol + 2 * E->BytesPerLine()) cell.X += Random(2);
            E->MoveColRow(cell.X, cell.Y, true, true);
        }
    }

    void Edit()
    {
        const State before = StateOf(*E);
        // Kept to tell a recorded edit from a refused one afterwards, without having to predict
        // here which edits the editor will refuse.
        const Bytes journal = Journal(*E);
        Bytes model = before.Data;
        const int size = (int)model.size();
        // Cursor and selection are read before the edit, because the prediction needs the place
        // where it starts and the edit may move them.
        const int cursor = E->PositionAtCell(E->Col(), E->Row());
        const bool selected = before.Anchor != -1;
        // Shrinks the document when it has grown large.
        const int kind = size > 400000 ? 4 : Random(6);
        const Bytes data = NewBytes();
        const int n = (int)data.size();
        auto insert = [&](int at) { model.insert(model.begin() + at, data.begin(), data.end()); };
        // end is exclusive while SelEnd is inclusive, which is why the calls below pass SelEnd +
        // 1.
        auto erase = [&](int from, int end) { model.erase(model.begin() + from, model.begin() + end); };
        switch (kind) {
        case 0: {
            const int p = Position(size);
            if (size == 0) return;
            // Adds 1 to 255 modulo 256, which can never give the old value. An overwrite with the
            // same byte would not be recorded.
            const uint8_t b = (uint8_t)(model[p] + 1 + Random(255));
            E->ChangeByte(model[p], b, p, E->Row());
            model[p] = b;
            break;
        }
        case 1: {
            // One time in three the insertion goes to the very end, a place Position never returns
            // for a document that has bytes.
            const int p = Random(3) ? Position(size) : size;
            E->InsertBuffer(data.data(), n, p);
            insert(p);
            break;
        }
        case 2:
            E->AppendBuffer(data.data(), n);
            insert(size);
            break;
        case 3:
            E->ReplaceSelection(data.data(), n);
            // With a selection, its bytes go and the new ones take their place; without one, the
            // replacement is an insertion at the cursor.
            if (selected) {
                erase(before.SelStart, before.SelEnd + 1);
                insert(before.SelStart);
            } else {
                insert(cursor);
            }
            break;
        case 4:
            E->DeleteSelection();
            // Without a selection this deletes the single byte at the cursor, and nothing when the
            // cursor stands behind the last byte.
            if (selected) erase(before.SelStart, before.SelEnd + 1);
            else if (cursor < size) erase(cursor, cursor + 1);
            break;
        default: {
            const bool backwards = Random(2);
            // Has to be read before the call, since deleting backwards moves the cursor.
            const int p = E->GetCursorPos();
            E->DeleteOneByte(backwards);
            if (backwards && p > 0) erase(p - 1, p);
            else if (!backwards && p < size) erase(p, p + 1);
        }
        }
        // An unchanged journal means that nothing was recorded. The data must then be as before,
        // and both lists stay as they are, so an earlier undo can still be redone.
        if (Journal(*E) == journal) {
            ASSERT_EQ(StateOf(*E).Data, before.Data) << "a refused edit changes nothing";
            return;
        }
        ASSERT_EQ(StateOf(*E).Data, model) << "edit " << kind;
        Undoable.push_back(before);
        if (Undoable.size() > 100) Undoable.pop_front(); // the journal keeps the last 100
        Redoable.clear();
    }

    void Undo()
    {
        const State atUndo = StateOf(*E);
        // Called even when nothing is left, to check that an undo without entries leaves the whole
        // state alone.
        E->Undo();
        if (Undoable.empty()) {
            ASSERT_EQ(StateOf(*E), atUndo) << "nothing left to undo";
            return;
        }
        const State now = StateOf(*E);
        ASSERT_EQ(now, Undoable.back()) << Describe(now) << " instead of " << Describe(Undoable.back());
        // The state is copied from the back of Undoable, so it must be pushed here before it is
        // popped there.
        Redoable.push_back({Undoable.back(), atUndo});
        Undoable.pop_back();
    }

    void Redo()
    {
        const State atRedo = StateOf(*E);
        E->Redo();
        if (Redoable.empty()) {
            ASSERT_EQ(StateOf(*E), atRedo) << "nothing left to redo";
            return;
        }
        const State now = StateOf(*E);
        ASSERT_EQ(now, Redoable.back().AtUndo) << Describe(now) << " instead of " << Describe(Redoable.back().AtUndo);
        // Puts the state before the edit back, so that the same edit can be undone and redone
        // repeatedly.
        Undoable.push_back(Redoable.back().Before);
        Redoable.pop_back();
    }

    std::mt19937 Rng;
    std::unique_ptr<THexEditor> E;
    std::deque<State> Undoable; // the state before each edit the journal holds
    std::vector<Undone> Redoable;
};

} // namespace

TEST(UndoPlayback, RandomEditsUndoAndRedoAgainstPlainBytes)
{
    // Fixed seeds make a failure repeatable: the numbers of std::mt19937 are laid down by the
    // standard and are reduced here with plain remainders.
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TempDir dir;
        RandomSession(seed, dir).Run(1500);
    }
}

TEST(UndoPlayback, MarksOfChangedBytesComeBackWithTheirEdit)
{
    TempDir dir;
    auto e = EditorWith(dir, Bytes(32, 0x00));
    e->ChangeByte(0, 1, 3, 0);
    e->ChangeByte(0, 1, 10, 0);
    const Bytes two = {7, 7};
    e->InsertBuffer(two.data(), 2, 5); // drops the mark at 10
    ASSERT_TRUE(e->IsByteChanged(3));
    ASSERT_FALSE(e->IsByteChanged(10));

    // Takes back the insertion, and the mark it dropped at 10 returns. The next undo removes the
    // overwrite at 10, and its mark with it, while the older mark at 3 stays.
    e->Undo();
    EXPECT_TRUE(e->IsByteChanged(10));
    e->Undo();
    EXPECT_FALSE(e->IsByteChanged(10)) << "the byte was not changed before its overwrite";
    EXPECT_TRUE(e->IsByteChanged(3));
    e->Redo();
    EXPECT_TRUE(e->IsByteChanged(10));
    e->Redo();
    EXPECT_FALSE(e->IsByteChanged(10));
    EXPECT_TRUE(e->IsByteChanged(3));

    // A deletion keeps the marks by position and cuts the one past the new end.
    e->ChangeByte(0, 1, 33, 0);
    // With the two inserted bytes redone the document has 34 bytes, so 33 is the last position.
    // Deleting one byte leaves 0 to 32, and the mark at 33 has no place until the undo.
    e->SetSelStart(20);
    e->DeleteOneByte(false);
    ASSERT_FALSE(e->IsByteChanged(33));
    e->Undo();
    EXPECT_TRUE(e->IsByteChanged(33));
}

TEST(UndoPlayback, DescriptionAndModifiedFlagFollowTheJournal)
{
    TempDir dir;
    auto e = EditorWith(dir, Bytes(8, 0x00));
    EXPECT_EQ(e->UndoDescription(), "No Undo");
    const uint8_t b = 1;
    e->InsertBuffer(&b, 1, 0);
    e->ChangeByte(0, 2, 4, 0);
    EXPECT_EQ(e->UndoDescription(), "Byte changed");
    // The description always names the edit that the next undo would take back. The insertion is
    // still in force here, so the document remains modified.
    e->Undo();
    EXPECT_EQ(e->UndoDescription(), "Insert buffer");
    EXPECT_TRUE(e->Modified());
    e->Undo();
    EXPECT_FALSE(e->Modified()) << "back to the document as loaded";
    EXPECT_EQ(e->UndoDescription(), "No Undo");
    e->Redo();
    EXPECT_TRUE(e->Modified());

    // One undone edit, the overwrite, is still waiting to be redone at this point, so the append
    // has something to discard.
    e->AppendBuffer(&b, 1);
    EXPECT_FALSE(e->CanRedo()) << "an edit empties the redo list";

    const State full = StateOf(*e);
    e->SetSelStart(0);
    e->SetSelEnd(e->DataSize() - 1);
    e->DeleteSelection();
    ASSERT_EQ(e->DataSize(), 0);
    e->Undo();
    // Compares the bytes alone, because the selection was set after full was taken.
    EXPECT_EQ(StateOf(*e).Data, full.Data);
    e->Redo();
    EXPECT_EQ(e->DataSize(), 0);
    EXPECT_EQ(e->Col(), TCellLayout::FirstHexCol);
}

TEST(UndoPlayback, UndoThatCannotKeepWhatRedoNeedsChangesNothing)
{
    TempDir dir;
    auto e = EditorWith(dir, Bytes(100, 0x00));
    const Bytes big(65536, 0xAB);
    e->InsertBuffer(big.data(), (int)big.size(), 50);
    const State edited = StateOf(*e);

    std::string message;
    try {
        // Undoing the insertion means keeping its 65536 bytes for redo, which does not fit within
        // 4096. The limit ends with the try block, so the undo further down runs without it.
        FileSizeLimit full(4096);
        e->Undo();
    } catch (const Exception& x) {
        message = x.Message;
    }

    EXPECT_EQ(message, "Rückgängig nicht möglich: Zu wenig Speicherplatz");
    // The failed undo must leave bytes, cursor and selection untouched and keep its entry, so that
    // it can be repeated once there is room.
    EXPECT_EQ(StateOf(*e), edited);
    EXPECT_TRUE(e->CanUndo());
    EXPECT_FALSE(e->CanRedo());
    e->Undo();
    EXPECT_EQ(StateOf(*e).Data, Bytes(100, 0x00));
}
