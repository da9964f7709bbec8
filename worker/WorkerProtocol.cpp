/*
 * Sends and receives messages over a socket and takes payloads apart. Send puts a THead before
 * head and body and repeats until all is taken; Receive reads that THead, bounds its size and
 * fills the payload, which TFields then copies out in order.
 */
#include "WorkerProtocol.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {
struct THead {
    uint32_t Type;
    uint32_t Size;
};
} // namespace

void TChannel::Send(TWorkerMessage type, const void* head, size_t headSize, const void* body, size_t bodySize)
{
    if (headSize + bodySize > UINT32_MAX) throw TChannelBroken("Nachricht zu groß");
    THead frame{(uint32_t)type, (uint32_t)(headSize + bodySize)};
    iovec parts[3] = {{&frame, sizeof frame}, {const_cast<void*>(head), headSize}, {const_cast<void*>(body), bodySize}};
    msghdr message = {};
    message.msg_iov = parts;
    message.msg_iovlen = 3;
    size_t left = sizeof frame + headSize + bodySize;
    while (left > 0) {
        // No SIGPIPE when the other side has gone: the error says so.
        const ssize_t n = ::sendmsg(FFd, &message, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EPIPE || errno == ECONNRESET)) throw TChannelClosed();
        if (n <= 0) throw TChannelBroken(std::string("Verbindung unterbrochen: ") + std::strerror(errno));
        left -= (size_t)n;
        // One call may take only part: of 8 + 12 + 100 bytes, 15 taken use up frame and leave 5 of
        // head, where the next call resumes.
        for (size_t written = (size_t)n; written > 0;) {
            iovec& part = message.msg_iov[0];
            const size_t step = std::min(written, part.iov_len);
            part.iov_base = static_cast<uint8_t*>(part.iov_base) + step;
            part.iov_len -= step;
            written -= step;
            if (part.iov_len == 0 && message.msg_iovlen > 1) {
                ++message.msg_iov;
                --message.msg_iovlen;
            }
        }
    }
}

bool TChannel::ReadFull(uint8_t* data, size_t count)
{
    for (size_t done = 0; done < count;) {
        if (FWait) FWait(FFd);
        const ssize_t n = ::read(FFd, data + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != ECONNRESET) throw TChannelBroken(std::string("Verbindung unterbrochen: ") + std::strerror(errno));
        if (n <= 0) {
            // Only an end before the first byte returns false; a later one, or a reset at any
            // point, throws.
            if (done == 0 && n == 0) return false;
            throw TChannelClosed();
        }
        done += (size_t)n;
    }
    return true;
}

bool TChannel::Receive(TWorkerMessage& type, std::vector<uint8_t>& payload, uint32_t maxSize)
{
    THead frame;
    if (!ReadFull(reinterpret_cast<uint8_t*>(&frame), sizeof frame)) return false;
    // Checked before the resize, so an announced size cannot allocate more than maxSize.
    if (frame.Size > maxSize) throw TChannelBroken("Nachricht zu groß (" + std::to_string(frame.Size) + " Bytes)");
    type = (TWorkerMessage)frame.Type;
    payload.resize(frame.Size);
    // Once a head has come its payload is owed, so a close before the first payload byte throws
    // too.
    if (frame.Size > 0 && !ReadFull(payload.data(), frame.Size)) throw TChannelClosed();
    return true;
}

std::string TFields::Text(size_t count)
{
    std::string text(count, '\0');
    Copy(text.data(), count);
    return text;
}

void TFields::Copy(void* value, size_t count)
{
    // FAt never passes the size, so the difference cannot wrap: at 8 of 12 bytes, taking 8 exceeds
    // the 4 left and throws.
    if (count > FPayload.size() - FAt) throw TChannelBroken("Nachricht zu kurz");
    std::memcpy(value, FPayload.data() + FAt, count);
    FAt += count;
}
