#include "VideoFormat.h"

#include "BinkFormat.h"
#include "ByteReader.h"
#include "SmackerFormat.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

const std::vector<const TVideoFormat*>& ExactFormats()
{
    static const TBinkFormat bink;
    static const TSmackerFormat smacker;
    static const std::vector<const TVideoFormat*> formats = {&bink, &smacker};
    return formats;
}

std::string SignatureText(const std::string& signature)
{
    const bool printable = std::all_of(signature.begin(), signature.end(),
                                       [](char c) { return c >= 0x20 && c < 0x7f; });
    if (printable) return signature;
    std::string hex;
    for (const char c : signature) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02X", (unsigned)(uint8_t)c);
        hex += (hex.empty() ? "" : " ") + std::string(byte);
    }
    return hex;
}

std::string ExactFormatsText()
{
    std::string text;
    for (const TVideoFormat* format : ExactFormats()) {
        std::string name = format->Name();
        name[0] = (char)std::toupper((unsigned char)name[0]);
        std::string signatures;
        for (const std::string& signature : format->Signatures())
            signatures += (signatures.empty() ? "" : ", ") + SignatureText(signature);
        if (format->SignatureOffset() != 0) signatures += " bei Byte " + std::to_string(format->SignatureOffset());
        text += (text.empty() ? "" : ", ") + name + " (" + signatures + ")";
    }
    return text;
}

const TVideoFormat* FormatAt(const uint8_t* bytes, size_t count)
{
    for (const TVideoFormat* format : ExactFormats()) {
        const size_t at = (size_t)format->SignatureOffset();
        for (const std::string& signature : format->Signatures())
            if (at + signature.size() <= count && std::memcmp(bytes + at, signature.data(), signature.size()) == 0)
                return format;
    }
    return nullptr;
}

bool MayBeginAt(const TVideoFormat& format, const TByteReader& source, int64_t start)
{
    uint8_t head[SignatureSpan];
    const size_t count = (size_t)std::min<int64_t>(SignatureSpan, source.Size() - start);
    source.Read(start, head, count);
    return format.MayBegin(head, count);
}
