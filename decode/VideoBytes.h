#pragma once
// The bytes of one video: a range of a container on disk or of a document
// being edited, read through the same interface.
#include <cstdint>

class TByteReader;
class TVideoFormat;

struct TVideoBytes {
    const TByteReader& Reader;
    int64_t Offset = 0; // of the signature
    int64_t Length = 0; // nothing at or after Offset + Length is read
    // Its format where the caller knows it; else the one its signature names.
    const TVideoFormat* Format = nullptr;
};
