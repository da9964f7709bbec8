#pragma once
// The search of a document for a byte pattern through its read window, so
// each byte is read once; it gives exactly the plain left-to-right scan's match.
#include "ByteModel.h"
#include "ReadWindow.h"

// Position of the first occurrence of pattern starting in fromPos ..
// toPos - count + 1, or -1. With ignoreCase the document's bytes are
// compared ANSI lower-cased, so the pattern must already be. The range lies
// inside the document. The window ends up at the last place searched.
int64_t FindThroughWindow(TByteModel& bytes, TReadWindow& window, const uint8_t* pattern, int count, int64_t fromPos,
                          int64_t toPos, bool ignoreCase);
