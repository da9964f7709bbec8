#include "VideoFormat.h"

#include "BinkFormat.h"
#include "EaFormat.h"
#include "MveFormat.h"
#include "SmackerFormat.h"
#include "ThpFormat.h"
#include "VqaFormat.h"

#include <cstdio>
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

namespace {
// A signature as a help text shows it: its letters, and each other byte in
// hex ("Interplay MVE File 1A 00").
std::string SignatureShown(const std::string& signature)
{
    std::string text;
    bool letters = false; // the last thing written
    for (const char c : signature) {
        const bool letter = c >= 0x20 && c < 0x7F;
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", (unsigned char)c);
        if (!text.empty() && !(letter && letters)) text += ' ';
        text += letter ? std::string(1, c) : hex;
        letters = letter;
    }
    return text;
}
} // namespace

std::string ExactFormatsText()
{
    std::string text;
    for (const TVideoFormat* format : ExactFormats()) {
        const std::string name = format->Title();
        std::string signatures;
        for (const std::string& signature : format->Signatures()) signatures += (signatures.empty() ? "" : ", ") + SignatureShown(signature);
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
