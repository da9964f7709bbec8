#pragma once
// Moving a run of bytes inside a document in bounded chunks, so memory stays
// flat for any run length. A move that fails half way puts back what it moved.
#include "ByteModel.h"

// Copies count bytes from source to target through chunks of at most chunk
// bytes, in the direction that never overwrites bytes still to be read.
// When a write raises, the source run is made whole again before the error
// passes on; bytes of the target run outside the source run stay overwritten.
void MoveRun(TByteModel& bytes, int64_t source, int64_t target, int64_t count, int chunk);
