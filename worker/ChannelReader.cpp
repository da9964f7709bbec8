/*
 * Fills the caller's buffer in a strict exchange: one Read request, then one Data or ReadError
 * answer, until count bytes have arrived.
 */
#include "ChannelReader.h"

#include <algorithm>
#include <cstring>

void TChannelReader::Read(int64_t offset, uint8_t* data, size_t count) const
{
    std::vector<uint8_t> payload;
    for (size_t done = 0; done < count;) {
        // A count of MaxReadCount + 10 takes two requests, the second for 10 bytes.
        const uint32_t step = (uint32_t)std::min<size_t>(count - done, MaxReadCount);
        const auto request = TPacker().Put(offset + (int64_t)done).Put(step);
        FChannel.Send(TWorkerMessage::Read, request.Bytes().data(), request.Bytes().size());
        TWorkerMessage type;
        if (!FChannel.Receive(type, payload, MaxReadCount)) throw TChannelBroken("Programm beendet");
        if (type == TWorkerMessage::ReadError) throw std::runtime_error(std::string(payload.begin(), payload.end()));
        // Demanding exactly step bytes keeps the copy below within payload.
        if (type != TWorkerMessage::Data || payload.size() != step) throw TChannelBroken("falsche Antwort auf das Lesen");
        std::memcpy(data + done, payload.data(), step);
        done += step;
    }
}
