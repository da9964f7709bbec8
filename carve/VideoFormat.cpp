#include "VideoFormat.h"

#include "AsfFormat.h"
#include "AviFormat.h"
#include "BinkFormat.h"
#include "FlvFormat.h"
#include "MatroskaFormat.h"
#include "OggFormat.h"
#include "QuickTimeFormat.h"
#include "SmackerFormat.h"

#include <cctype>
#include <cstring>

const std::vector<const TVideoFormat*>& ExactFormats()
{
    static const TBinkFormat bink;
    static const TSmackerFormat smacker;
    static const TAviFormat avi;
    static const TQuickTimeFormat quickTime;
    static const TMatroskaFormat matroska;
    static const TOggFormat ogg;
    static const TFlvFormat flv;
    static const TAsfFormat asf;
    static const std::vector<const TVideoFormat*> formats = {&bink, &smacker, &avi, &quickTime,
                                                             &matroska, &ogg, &flv, &asf};
    return formats;
}

namespace {
// A signature as a reader of the help recognises it: runs of printable
// characters as they are, other bytes in hex ("OggS 00 02", "1A 45 DF A3").
std::string SignatureHelpText(const std::string& signature)
{
    const auto printable = [](char c) { return c > 0x20 && c < 0x7f; };
    std::string text;
    for (size_t i = 0; i < signature.size();) {
        size_t run = i;
        while (run < signature.size() && (printable(signature[run]) || (signature[run] == ' ' && run > i)))
            ++run;
        if (!text.empty()) text += ' ';
        if (run - i >= 3) {
            text += signature.substr(i, run - i);
            i = run;
        } else {
            static const char digits[] = "0123456789ABCDEF";
            const auto byte = (unsigned char)signature[i++];
            text += {digits[byte >> 4], digits[byte & 15]};
        }
    }
    return text;
}
} // namespace

std::string ExactFormatsText()
{
    std::string text;
    for (const TVideoFormat* format : ExactFormats()) {
        std::string name = format->Name();
        name[0] = (char)std::toupper((unsigned char)name[0]);
        std::string signatures;
        for (const std::string& signature : format->Signatures()) signatures += (signatures.empty() ? "" : ", ") + SignatureHelpText(signature);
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
