/*
 * Packs an edit's arguments, the editor state before it and the document bytes it affects into one
 * flat record, and reads or removes records from the stream's end. Permits judges an edit
 * beforehand; Append must then run while the document still holds the old bytes, and Newest with
 * DropNewest serve the way back. DataBytes gives the payload size to Permits and Append alike, so
 * the size checked is the size written. The entry count and the description are kept in step with
 * the stream.
 */
#include "UndoJournal.h"

#include <climits>
#include <cstring>

const char* UndoKindDescription(TUndoKind kind)
{
    static const char* const descriptions[UndoKindCount] = {
        "Byte changed",  "Byte(s) removed", "Insert buffer", "Replace selection",
        "Append buffer", "Insert nibble",   "Delete nibble", "Convert"};
    return descriptions[(int)kind];
}

namespace {

void PutInt32(uint8_t* at, int32_t value)
{
    // Stored byte by byte, lowest first, because fields such as Cursor at offset 3 are not aligned
    // for a direct 32-bit write; 0x0102 becomes 02 01 00 00.
    for (int i = 0; i < 4; ++i) at[i] = (uint8_t)((uint32_t)value >> (8 * i));
}

int32_t GetInt32(const uint8_t* at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= (uint32_t)at[i] << (8 * i);
    return (int32_t)v;
}

// Document bytes an entry of the kind keeps.
int DataBytes(TUndoKind kind, int first, int second)
{
    // For a replacement, first counts the new bytes and second the old ones, so second is what
    // must be saved. Insertions fall to the 1 below, a filler byte.
    if (kind == TUndoKind::BytesRemoved || kind == TUndoKind::Convert) return first;
    if (kind == TUndoKind::ReplaceSelection) return second;
    return 1;
}
} // namespace

bool THexUndoJournal::Permits(TUndoKind kind, int pos, int first, int second, int size, bool noSizeChange)
{
    const bool adds = kind == TUndoKind::InsertBuffer || kind == TUndoKind::AppendBuffer;
    if (size <= 0 && !adds) return false;
    if (noSizeChange) {
        const bool keepsSize = kind == TUndoKind::ReplaceSelection
                                   ? first == second
                                   : kind == TUndoKind::ByteChanged || kind == TUndoKind::Convert;
        if (!keepsSize) return false;
    }
    if (pos < 0 || first < 0 || second < 0) return false;
    using namespace UndoRecord;
    // The 37 bytes of header and length count too, and the sum is 64-bit so that it cannot
    // overflow before the comparison.
    if ((int64_t)DataBytes(kind, first, second) + HeaderSize + LengthSize > INT_MAX) return false;
    switch (kind) {
    case TUndoKind::InsertBuffer: return first > 0 && pos <= size && (int64_t)size + first <= INT_MAX;
    case TUndoKind::AppendBuffer: return first > 0 && pos == size && (int64_t)size + first <= INT_MAX;
    case TUndoKind::ReplaceSelection:
        // With size 100, pos 90, second 10 and first 25, the old run ends at 100 and the result is
        // 115 bytes: permitted.
        return (int64_t)pos + second <= size && (int64_t)size - second + first <= INT_MAX;
    default: return (int64_t)pos + DataBytes(kind, first, second) <= size;
    }
}

TRunCounts RunOf(TUndoKind kind, int64_t first, int64_t second)
{
    switch (kind) {
    case TUndoKind::ByteChanged: return {1, 1};
    case TUndoKind::BytesRemoved: return {first, 0};
    case TUndoKind::ReplaceSelection: return {second, first};
    default: return {0, first}; // an insertion or an append
    }
}

void THexUndoJournal::Record(TUndoKind kind, const TUndoState& state, int pos, int first, int second,
                             TByteModel& bytes, bool byteWasMarked)
{
    Append(kind, state, pos, first, second, bytes, byteWasMarked);
    KeepMaxEntries();
}

void THexUndoJournal::KeepMaxEntries()
{
    while (FCount > MaxEntries) DropOldest();
}

void THexUndoJournal::Append(TUndoKind kind, const TUndoState& state, int pos, int first, int second,
                             TByteModel& bytes, bool byteWasMarked)
{
    using namespace UndoRecord;
    FDescription = UndoKindDescription(kind);
    if (!FStream) FStream = std::make_unique<TMemoryStream>();
    TMemoryStream& journal = *FStream;
    const int n = DataBytes(kind, first, second);
    const int total = HeaderSize + n + LengthSize;
    const int64_t at = journal.Size();
    journal.SetSize(at + total);
    // Taken after SetSize, since growing the stream may move its memory.
    uint8_t* record = journal.Memory() + at;
    // Zeroing leaves ByteWasMarked at 0 for kinds that do not set it below.
    std::memset(record, 0, HeaderSize);
    record[Kind] = (uint8_t)kind;
    record[Modified] = state.Modified;
    PutInt32(record + Cursor, (int)state.Cursor);
    record[Digit] = state.Digit;
    record[InCharPane] = state.InCharPane;
    PutInt32(record + SelStart, (int)state.SelStart);
    PutInt32(record + SelEnd, (int)state.SelEnd);
    PutInt32(record + SelAnchor, (int)state.SelAnchor);
    PutInt32(record + Pos, pos);
    PutInt32(record + First, first);
    PutInt32(record + Second, second);
    uint8_t* data = record + HeaderSize;
    if (KeepsOneByte(kind)) {
        data[0] = bytes.ReadByte(pos);
        record[ByteWasMarked] = byteWasMarked;
    } else if (kind == TUndoKind::InsertBuffer || kind == TUndoKind::AppendBuffer) {
        data[0] = 0; // nothing is overwritten
    } else {
        bytes.ReadBuffer(data, pos, n);
    }
    // The length covers itself: removing 10 bytes gives 33 + 10 + 4 = 47, stored at record offset
    // 43.
    PutInt32(data + n, total);
    journal.Seek(at + total);
    ++FCount;
}

void THexUndoJournal::Reset()
{
    FDescription = "No Undo";
    FCount = 0;
    FStream.reset();
}

TUndoEntry THexUndoJournal::Newest() const
{
    using namespace UndoRecord;
    const uint8_t* end = FStream->Memory() + FStream->Size();
    const int total = GetInt32(end - LengthSize);
    const uint8_t* record = end - total;
    TUndoEntry entry;
    entry.Kind = (TUndoKind)record[Kind];
    entry.ByteWasMarked = record[ByteWasMarked] != 0;
    entry.State.Modified = record[Modified] != 0;
    entry.State.Cursor = GetInt32(record + Cursor);
    entry.State.Digit = record[Digit];
    entry.State.InCharPane = record[InCharPane] != 0;
    entry.State.SelStart = GetInt32(record + SelStart);
    entry.State.SelEnd = GetInt32(record + SelEnd);
    entry.State.SelAnchor = GetInt32(record + SelAnchor);
    entry.Pos = GetInt32(record + Pos);
    entry.First = GetInt32(record + First);
    entry.Second = GetInt32(record + Second);
    entry.Data = record + HeaderSize;
    entry.DataCount = total - HeaderSize - LengthSize;
    return entry;
}

void THexUndoJournal::DropNewest()
{
    const int64_t size = FStream->Size();
    FStream->SetSize(size - GetInt32(FStream->Memory() + size - UndoRecord::LengthSize));
    FStream->Seek(FStream->Size());
    --FCount;
    // Newest needs an entry to read, hence the test of FCount after its decrement.
    FDescription = FCount > 0 ? UndoKindDescription(Newest().Kind) : "No Undo";
}

void THexUndoJournal::DropOldest()
{
    TMemoryStream& journal = *FStream;
    uint8_t* bytes = journal.Memory();
    const int64_t size = journal.Size();
    int64_t offset = size, oldestEnd = size;
    while (offset != 0) {
        // Lengths stand at the entries' ends, so the oldest is reached by walking back from the
        // newest. With entries of 38, 47 and 38 bytes, offset goes 123, 85, 38, 0 and oldestEnd
        // stops at 38, the first entry's end.
        oldestEnd = offset;
        offset -= GetInt32(bytes + offset - UndoRecord::LengthSize);
    }
    // The two ranges may overlap, hence memmove.
    std::memmove(bytes, bytes + oldestEnd, (size_t)(size - oldestEnd));
    journal.SetSize(size - oldestEnd);
    journal.Seek(journal.Size());
    --FCount;
}
