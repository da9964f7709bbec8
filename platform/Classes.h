#pragma once
// Small framework classes the control keeps its state in.
#include <cstdint>
#include <functional>
#include <vector>

class QObject;

using TNotifyEvent = std::function<void(QObject* sender)>;
using TKeyPressEvent = std::function<void(QObject* sender, char& key)>;

// A growable bit set: setting a bit beyond the size grows it with clear bits.
class TBits {
public:
    int Size() const { return FSize; }
    void SetSize(int size);
    bool Get(int i) const { return i >= 0 && i < FSize && (FWords[(size_t)i / 64] >> (i % 64) & 1); }
    void Set(int i, bool value)
    {
        if (i >= Size()) SetSize(i + 1);
        const uint64_t bit = uint64_t(1) << (i % 64);
        if (value) FWords[(size_t)i / 64] |= bit;
        else FWords[(size_t)i / 64] &= ~bit;
    }
    // The first set bit at or after from, or -1: a whole word is passed at a time.
    int NextSet(int from) const;

private:
    std::vector<uint64_t> FWords; // bits past the size are kept clear
    int FSize = 0;
};

// An in-memory byte stream with a position.
class TMemoryStream {
public:
    int64_t Size() const { return (int64_t)FData.size(); }
    void SetSize(int64_t size)
    {
        FData.resize((size_t)size);
        if (FPos > size) FPos = size;
    }
    int64_t Position() const { return FPos; }
    int64_t Seek(int64_t pos)
    {
        FPos = pos;
        return FPos;
    }
    int Read(void* buf, int count);
    int Write(const void* buf, int count);
    uint8_t* Memory() { return FData.data(); }
    const uint8_t* Memory() const { return FData.data(); }

private:
    std::vector<uint8_t> FData;
    int64_t FPos = 0;
};
