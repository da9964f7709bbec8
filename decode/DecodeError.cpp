/*
 * Turns FFmpeg's process-wide log into a German reason for a failure. Constructing a log object
 * makes it the current one of its thread; error lines then come through the callback to Note,
 * which keeps the first, and Reason searches that line for known phrases before it falls back on
 * the error code. Objects on one thread form a chain through FOuter, so they have to be destroyed
 * in reverse order of construction.
 */
#include "DecodeError.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {
thread_local TFFmpegLog* CurrentLog = nullptr;

// FFmpeg's log is one for the whole process: its lines go to the log of the
// thread that made them, or nowhere.
void ToCurrentLog(void*, int level, const char* format, va_list args)
{
    // FFmpeg's levels fall as severity rises, so this drops warnings and everything milder.
    if (level > AV_LOG_ERROR || CurrentLog == nullptr) return;
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    CurrentLog->Note(line);
}

// The decoders' and demuxers' reasons, by a part of their English text.
struct TKnownReason {
    const char* English;
    const char* German;
};
// Searched from the top with case-sensitive matching, so the first entry found wins and "huffman"
// needs both spellings.
const TKnownReason KnownReasons[] = {
    {"went out of bounds", "eine Wiederholung reicht über ihren Block hinaus"},
    {"DC value", "ein Gleichanteil (DC-Wert) liegt außerhalb seines Bereichs"},
    {"Copy out of bounds", "ein Verweis zeigt aus dem Bild hinaus"},
    {"Reference block is out of bounds", "ein Verweis zeigt aus dem Bild hinaus"},
    {"Too many", "mehr Werte, als das Bild fasst"},
    {"block type", "unbekannte Art eines Bildblocks"},
    {"quant_index", "ungültige Quantisierungsstufe"},
    {"frame index table", "ungültiges Frame-Verzeichnis"},
    {"audio size", "Tondaten größer als ihr Frame"},
    {"audio part size", "Tondaten größer als ihr Frame"},
    {"palette", "ungültige Änderung der Farbpalette"},
    {"huffman", "ungültige Huffman-Bäume"},
    {"Huffman", "ungültige Huffman-Bäume"},
    {"Incomplete packet", "unvollständige Tondaten"},
    {"Extradata", "Header zu kurz"},
};
} // namespace

TFFmpegLog::TFFmpegLog() : FOuter(CurrentLog)
{
    // The callback stays installed after the last log is gone; CurrentLog is then null and lines
    // are dropped.
    static std::once_flag installed;
    std::call_once(installed, [] { av_log_set_callback(ToCurrentLog); });
    CurrentLog = this;
}

TFFmpegLog::~TFFmpegLog() { CurrentLog = FOuter; }

// Each log fills separately: an inner one just cleared takes this line while an outer one keeps
// its earlier line.
void TFFmpegLog::Note(const std::string& line)
{
    // An outer log (the decoder's, around an encoder's) hears it too.
    for (TFFmpegLog* log = this; log != nullptr; log = log->FOuter)
        if (log->FFirst.empty()) log->FFirst = line;
}

std::string TFFmpegLog::Reason(int code) const
{
    for (const TKnownReason& known : KnownReasons)
        if (FFirst.find(known.English) != std::string::npos) return known.German;
    switch (code) {
    case AVERROR_EOF: return "das Video endet vor seinem letzten Frame";
    case AVERROR(EIO): return "die Daten sind nicht lesbar";
    case AVERROR(ENOMEM): return "zu wenig Speicher";
    case AVERROR_PATCHWELCOME: return "eine Variante, die FFmpeg nicht kennt";
    case AVERROR_INVALIDDATA:
    default: return "ungültige Daten";
    }
}
