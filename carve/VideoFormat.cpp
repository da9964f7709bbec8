#include "VideoFormat.h"

#include "BinkFormat.h"
#include "EaFormat.h"
#include "MveFormat.h"
#include "SmackerFormat.h"
#include "ThpFormat.h"
#include "VqaFormat.h"

#include <cctype>
#include <cstring>

const std::vector<const TVideoFormat*>& ExactFormats()
{
    static const TBinkFormat bink;
    static const TSmackerFormat smacker;
    static const TMveFormat mve;
    static const TVqaFormat vqa;
    static const TThpFormat thp;
    static const TEaFormat ea;
    static const std::vector<const TVideoFormat*> formats = {&bink, &smacker, &mve, &vqa, &thp, &ea};
    return formats;
}

std::string ExactFormatsText()
{
    std::string text;
    for (const TVideoFormat* format : ExactFormats()) {
        std::string name = format->Name();
        name[0] = (char)std::toupper((unsigned char)name[0]);
        std::string signatures;
        for (const std::string& signature : format->Signatures()) signatures += (signatures.empty() ? "" : ", ") + signature;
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
