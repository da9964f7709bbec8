#pragma once
// The one raw step that every edit, undo and redo of a run of bytes comes
// down to: a run of bytes takes the place of another run at the same
// position, and the bytes behind move up or down through the document. It is
// made whole or not at all.
#include "ByteModel.h"

#include <functional>

// Fills buffer with count bytes of a run from offset on.
using TRunSource = std::function<void(uint8_t* buffer, int64_t offset, int count)>;

// Puts the newCount bytes of newBytes in place of the oldCount bytes at pos.
// The room it needs is taken before the first byte moves; when a step still
// raises, the document is put back (oldBytes gives the bytes it replaced) and
// the error passes on.
void ReplaceRun(TByteModel& bytes, int64_t pos, int64_t oldCount, int64_t newCount, const TRunSource& newBytes,
                const TRunSource& oldBytes);
// A source that reads from memory.
TRunSource RunFrom(const uint8_t* data);
