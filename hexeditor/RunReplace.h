#pragma once
// The one raw step that undoing or redoing any edit comes down to: a run of
// bytes takes the place of another run at the same position, and the bytes
// behind move up or down through the document in bounded chunks.
#include "ByteModel.h"

#include <functional>

// Fills buffer with the count new bytes from offset on.
using TRunSource = std::function<void(uint8_t* buffer, int offset, int count)>;

void ReplaceRun(TByteModel& bytes, int pos, int oldCount, int newCount, const TRunSource& source);
