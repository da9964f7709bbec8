// The permission test every edit passes and the undo journal it feeds. Each
// entry is a record of the state before the edit followed by the entry's total
// length, so the journal can be walked backwards without an index.
#include "HexEditor.h"

#include <climits>
#include <cstring>

namespace {
constexpr int MaxUndoRecords = 100;
constexpr int RecordHeaderSize = 33;
constexpr int LengthFieldSize = 4;

const char* const KindDescriptions[] = {"Byte changed",  "Byte(s) removed", "Insert buffer", "Replace selection",
                                        "Append buffer", "Insert nibble",   "Delete nibble", "Convert"};

void PutInt32(uint8_t* at, int32_t value)
{
    for (int i = 0; i < 4; ++i) at[i] = (uint8_t)((uint32_t)value >> (8 * i));
}

int32_t GetInt32(const uint8_t* at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= (uint32_t)at[i] << (8 * i);
    return (int32_t)v;
}

bool CopiesOneByte(int kind)
{
    return kind == 0 || kind == 5 || kind == 6;
}

// Document bytes a record of the kind keeps.
int DataBytes(int kind, int first, int second)
{
    if (kind == 1 || kind == 7) return first;
    if (kind == 3) return second;
    return 1;
}

// Whether the edit addresses bytes inside the document, its result fits the
// 32-bit positions and its entry fits the 32-bit length field: a wrong
// argument must neither read past the data nor write beyond it.
bool EditFits(int kind, int pos, int first, int second, int size)
{
    if (kind < 0 || kind > 7 || pos < 0 || first < 0 || second < 0) return false;
    if ((int64_t)DataBytes(kind, first, second) + RecordHeaderSize + LengthFieldSize > INT_MAX) return false;
    switch (kind) {
    case 2: return first > 0 && pos <= size && (int64_t)size + first <= MaxDocumentSize;
    case 4: return first > 0 && pos == size && (int64_t)size + first <= MaxDocumentSize;
    case 3: return (int64_t)pos + second <= size && (int64_t)size - second + first <= MaxDocumentSize;
    default: return (int64_t)pos + DataBytes(kind, first, second) <= size;
    }
}
} // namespace

bool THexEditor::CreateUndo(int kind, int pos, int first, int second)
{
    const int size = DataSize();
    bool ok = size > 0 || kind == 2 || kind == 4;
    if (ok && FNoSizeChange) {
        if (kind == 3)
            ok = first == second;
        else
            ok = kind == 0 || kind == 7;
    }
    ok = ok && EditFits(kind, pos, first, second, size);
    if (ok) {
        FUndoFlag = true;
        RecordUndo(kind, pos, first, second);
        FModified = true;
    }
    PostStateChanged();
    return ok;
}

void THexEditor::RecordUndo(int kind, int pos, int first, int second)
{
    FUndoDescription = KindDescriptions[kind];
    if (!FUndoStream) FUndoStream = std::make_unique<TMemoryStream>();
    // Size-changing edits re-read the working copy's size once the window is
    // gone; they rely on that also when the record could not be written.
    const bool changesSize = kind != 0 && kind != 5 && kind != 6;
    try {
        if (FUndoCount >= MaxUndoRecords) DropOldestUndo();
        TMemoryStream& journal = *FUndoStream;
        const int n = DataBytes(kind, first, second);
        const int total = RecordHeaderSize + n + LengthFieldSize;
        const int64_t at = journal.Size();
        journal.SetSize(at + total);
        uint8_t* record = journal.Memory() + at;
        std::memset(record, 0, RecordHeaderSize);
        record[0] = (uint8_t)kind;
        record[2] = FModified;
        const int cursor = PositionAtCell(Col(), Row());
        PutInt32(record + 3, cursor);
        if (!FInCharPane) record[7] = (uint8_t)(Col() - CellOfPosition(cursor, false).X);
        record[8] = FInCharPane;
        PutInt32(record + 9, FSelStart);
        PutInt32(record + 13, FSelEnd);
        PutInt32(record + 17, FSelAnchor);
        PutInt32(record + 21, pos);
        PutInt32(record + 25, first);
        PutInt32(record + 29, second);
        uint8_t* data = record + RecordHeaderSize;
        if (CopiesOneByte(kind)) {
            data[0] = ReadByte(pos);
            record[1] = IsByteChanged(pos);
        } else if (kind == 2 || kind == 4) {
            data[0] = 0;
        } else {
            ReadBuffer(data, pos, n);
        }
        PutInt32(data + n, total);
        journal.Seek(at + total);
        ++FUndoCount;
    } catch (...) {
        if (changesSize) FCacheStart = -1;
        throw;
    }
    if (changesSize) FCacheStart = -1;
}

void THexEditor::DropOldestUndo()
{
    TMemoryStream& journal = *FUndoStream;
    uint8_t* bytes = journal.Memory();
    const int64_t size = journal.Size();
    int64_t offset = size, oldestEnd = size;
    while (offset != 0) {
        oldestEnd = offset;
        offset -= GetInt32(bytes + offset - LengthFieldSize);
    }
    std::memmove(bytes, bytes + oldestEnd, (size_t)(size - oldestEnd));
    journal.SetSize(size - oldestEnd);
    journal.Seek(journal.Size());
    --FUndoCount;
}
