#pragma once
// The worker's view of a video: its bytes, asked of the program one read at
// a time. The worker holds no descriptor of the file or document; what it
// may read ends at the length the program gave, and the program checks each
// request against that length again.
#include "ByteReader.h"
#include "WorkerProtocol.h"

class TChannelReader : public TByteReader {
public:
    TChannelReader(TChannel& channel, int64_t length) : FChannel(channel), FLength(length) {}
    int64_t Size() const override { return FLength; }
    // Throws std::runtime_error with the program's reason when the bytes
    // cannot be read, TChannelBroken when the program has gone.
    void Read(int64_t offset, uint8_t* data, size_t count) const override;

private:
    TChannel& FChannel;
    int64_t FLength;
};
