#pragma once
// The messages between a program and its decoding worker over one socket:
// a head (type, payload size) and the payload. Each side checks every size
// before it trusts it; a message that breaks the rules ends the exchange.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

enum class TWorkerMessage : uint32_t {
    // To the worker.
    Job = 1,       // TJobKind, the video's length, the target format
    Data = 2,      // the bytes a Read asked for, exactly
    ReadError = 3, // why they cannot be read (German)
    // From the worker.
    Read = 10,     // offset in the video, count
    Progress = 11, // frames done, frames the video lists
    Write = 12,    // offset in the converted file, its bytes
    Result = 13,   // TJobEnd, the verdict, its frames and reason, picture or PNG
};

// What a job asks of the worker.
enum class TJobKind : uint32_t {
    Check = 1,   // decode every frame
    Picture = 2, // the first frame's pixels
    Png = 3,     // the first frame as a PNG file's bytes
    Convert = 4, // the whole video converted, its bytes written back
};

// How a job ended in the worker.
enum class TJobEnd : uint32_t {
    Decoded = 0, // the verdict holds
    Failed = 1,  // the bytes cannot be read or are no video: the reason says why
};

// The other side broke the protocol, or the socket failed.
class TChannelBroken : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The other side has gone: its end of the socket closed, in the middle of a
// message or with ours unread.
class TChannelClosed : public TChannelBroken {
public:
    TChannelClosed() : TChannelBroken("Verbindung beendet") {}
};

// The largest payloads each side accepts: a read, and a result carrying the
// largest picture any budget decodes (7680 × 4800 in true colours).
constexpr uint32_t MaxReadCount = 1 << 20;
constexpr uint32_t MaxResultSize = 7680u * 4800u * 3u + 4096u;

class TChannel {
public:
    // Called before each read of the socket, to wait until it is readable;
    // throws to give up. Empty: reads block.
    using TWait = std::function<void(int fd)>;

    explicit TChannel(int fd, TWait wait = nullptr) : FFd(fd), FWait(std::move(wait)) {}

    // head and body follow each other in one message. Throws TChannelBroken.
    void Send(TWorkerMessage type, const void* head, size_t headSize, const void* body = nullptr, size_t bodySize = 0);
    // The next message into payload; false when the other side closed the
    // socket between messages. Throws TChannelClosed when it closes inside a
    // message, TChannelBroken when it announces more than maxSize bytes.
    bool Receive(TWorkerMessage& type, std::vector<uint8_t>& payload, uint32_t maxSize);

private:
    // False on end of file before any byte.
    bool ReadFull(uint8_t* data, size_t count);

    int FFd;
    TWait FWait;
};

// A payload's fields, taken in order; throws TChannelBroken where the payload
// is shorter than what is taken.
class TFields {
public:
    explicit TFields(const std::vector<uint8_t>& payload) : FPayload(payload) {}
    template <class T>
    T Take()
    {
        T value;
        Copy(&value, sizeof value);
        return value;
    }
    std::string Text(size_t count);
    // What is left, all of it.
    const uint8_t* Rest(size_t& count)
    {
        count = FPayload.size() - FAt;
        return FPayload.data() + FAt;
    }

private:
    void Copy(void* value, size_t count);
    const std::vector<uint8_t>& FPayload;
    size_t FAt = 0;
};

// Fields into a payload, in order.
class TPacker {
public:
    template <class T>
    TPacker& Put(const T& value)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        FBytes.insert(FBytes.end(), bytes, bytes + sizeof value);
        return *this;
    }
    TPacker& Put(const std::string& text)
    {
        FBytes.insert(FBytes.end(), text.begin(), text.end());
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return FBytes; }

private:
    std::vector<uint8_t> FBytes;
};
