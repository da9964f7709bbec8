#include "VideoFormat.h"

#include "BinkFormat.h"
#include "SmackerFormat.h"

#include <cstring>

const std::vector<const TVideoFormat*>& ExactFormats()
{
    static const TBinkFormat bink;
    static const TSmackerFormat smacker;
    static const std::vector<const TVideoFormat*> formats = {&bink, &smacker};
    return formats;
}

const TVideoFormat* FormatAt(const uint8_t* bytes, size_t count)
{
    for (const TVideoFormat* format : ExactFormats())
        for (const std::string& signature : format->Signatures())
            if (signature.size() <= count && std::memcmp(bytes, signature.data(), signature.size()) == 0) return format;
    return nullptr;
}
