#pragma once
// The undo journal: one entry per edit, each a record of the state before the
// edit followed by the entry's total length, so the journal can be walked
// backwards without an index. At most MaxEntries are kept; the oldest goes.
#include "ByteModel.h"
#include "Classes.h"

#include <memory>
#include <string>

enum class TUndoKind : uint8_t {
    ByteChanged,
    BytesRemoved,
    InsertBuffer,
    ReplaceSelection,
    AppendBuffer,
    InsertNibble,
    DeleteNibble,
    Convert,
};
constexpr int UndoKindCount = 8;

// Edits of one byte keep that byte and its changed-byte mark, and leave the size.
inline bool KeepsOneByte(TUndoKind kind)
{
    return kind == TUndoKind::ByteChanged || kind == TUndoKind::InsertNibble || kind == TUndoKind::DeleteNibble;
}

// What an entry of the kind is called: "Byte changed" ...
const char* UndoKindDescription(TUndoKind kind);

// The control writes and plays back the kinds up to AppendBuffer.
constexpr TUndoKind LastPlayable = TUndoKind::AppendBuffer;

// The bytes an edit of the kind takes away and puts in at its position.
struct TRunCounts {
    int64_t Old, New;
};
TRunCounts RunOf(TUndoKind kind, int64_t first, int64_t second);

// Where each field stands in an entry: little-endian 32-bit integers, single bytes.
namespace UndoRecord {
enum : int {
    Kind = 0,          // TUndoKind
    ByteWasMarked = 1, // the changed-byte mark of a one-byte edit
    Modified = 2,      // the modified flag before the edit
    Cursor = 3,        // the cursor's position
    Digit = 7,         // which digit of its byte the cursor was on, hex pane only
    InCharPane = 8,
    SelStart = 9,
    SelEnd = 13,
    SelAnchor = 17,
    Pos = 21, // the edit's arguments
    First = 25,
    Second = 29,
    HeaderSize = 33, // the edit's bytes follow, then the entry's length
    LengthSize = 4,
};
} // namespace UndoRecord

// The editor's state an entry keeps.
// Positions are 64-bit for the document of pieces; the journal, kept only
// for the working copy, stores them in its 32-bit fields.
struct TUndoState {
    bool Modified = false;
    int64_t Cursor = 0;
    uint8_t Digit = 0;
    bool InCharPane = false;
    int64_t SelStart = -1, SelEnd = -1, SelAnchor = -1;
};

// One entry read back: the edit's arguments, the state before it, and the
// bytes it overwrote or removed (inside the journal, valid until it changes).
struct TUndoEntry {
    TUndoKind Kind;
    bool ByteWasMarked;
    TUndoState State;
    int Pos, First, Second;
    const uint8_t* Data;
    int DataCount;
};

class THexUndoJournal {
public:
    static constexpr int MaxEntries = 100;

    // Whether an edit of the kind may be made on a document of the size: it
    // addresses bytes inside the document, its result fits the 32-bit
    // positions, its entry fits the 32-bit length field, and with a fixed size
    // it changes no size.
    static bool Permits(TUndoKind kind, int pos, int first, int second, int size, bool noSizeChange);

    // Appends the entry of an edit about to be made, with the document's
    // bytes the edit will overwrite or remove; byteWasMarked is stored for
    // one-byte edits. No entry goes: until KeepMaxEntries, DropNewest takes
    // the entry back and leaves the journal as it was.
    void Append(TUndoKind kind, const TUndoState& state, int pos, int first, int second, TByteModel& bytes,
                bool byteWasMarked);
    // Drops the oldest entries beyond MaxEntries.
    void KeepMaxEntries();
    // Append, and the oldest entry goes when more than MaxEntries are kept.
    void Record(TUndoKind kind, const TUndoState& state, int pos, int first, int second, TByteModel& bytes,
                bool byteWasMarked);
    void Reset();
    // The newest entry; the journal must hold one.
    TUndoEntry Newest() const;
    // Removes the newest entry; the description becomes that of the entry
    // before it, or "No Undo" when none is left.
    void DropNewest();

    int Count() const { return FCount; }
    const std::string& Description() const { return FDescription; }
    // The entries, or none before the first since the last Reset.
    const TMemoryStream* Stream() const { return FStream.get(); }

private:
    void DropOldest();

    std::unique_ptr<TMemoryStream> FStream;
    int FCount = 0;
    std::string FDescription = "No Undo";
};
