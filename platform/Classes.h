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
    int Size() const { return (int)FBits.size(); }
    void SetSize(int size) { FBits.resize(size < 0 ? 0 : size, false); }
    bool Get(int i) const { return i >= 0 && i < Size() && FBits[i]; }
    void Set(int i, bool value)
    {
        if (i >= Size()) SetSize(i + 1);
        FBits[i] = value;
    }

private:
    std::vector<bool> FBits;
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
