/*
 * Turns operating-system errors into exceptions with a numeric code and German text, and parses
 * integers strictly. An errno passes through InOutCodeFromErrno to a code, from which the
 * EInOutError constructor takes its message; an errno without a mapping is passed on unchanged as
 * the code.
 */
#include "Exceptions.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

std::string InOutErrorText(int code)
{
    switch (code) {
    case 2: return "Datei nicht gefunden";
    case 3: return "Ungültiger Dateiname";
    case 4: return "Zu viele geöffnete Dateien";
    case 5: return "Dateizugriff verweigert";
    case 100: return "Versuch hinter dem Dateiende zu lesen";
    case 101: return "Zu wenig Speicherplatz";
    case 106: return "Ungültige numerische Eingabe";
    default: return "E/A-Fehler " + std::to_string(code);
    }
}

EInOutError::EInOutError(int code) : Exception(InOutErrorText(code)), ErrorCode(code) {}

ENotRegularFile::ENotRegularFile(const std::string& kind) : EInOutError(5)
{
    Message = "Keine reguläre Datei, sondern " + kind;
}

int InOutCodeFromErrno(int err)
{
    switch (err) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case ENAMETOOLONG: return 3;
    case EMFILE: case ENFILE: return 4;
    case EACCES: case EPERM: case EROFS: case EISDIR: case ETXTBSY: return 5;
    case ENOSPC: case EDQUOT: case EFBIG: return 101;
    default: return err;
    }
}

EInOutError SaveErrorFromErrno(int err)
{
    EInOutError e(InOutCodeFromErrno(err));
    // Only the text is replaced; ErrorCode keeps the shared value, 5 here and 3 for the name that
    // is too long.
    if (err == EROFS) e.Message = "Dateisystem nur lesbar eingehängt";
    if (err == ENAMETOOLONG) e.Message = "Dateiname zu lang";
    return e;
}

int StrToInt(const std::string& text)
{
    // Like the framework: optional sign, decimal digits (or $ for hex), nothing else.
    const char* s = text.c_str();
    while (*s == ' ') ++s;
    bool neg = false;
    if (*s == '+' || *s == '-') neg = (*s++ == '-');
    int base = 10;
    if (*s == '$') { base = 16; ++s; }
    // Catches text with no digits at all, such as an empty string, spaces alone, "-" or "$".
    if (*s == '\0') throw EConvertError("'" + text + "' ist kein gültiger Integerwert");
    long long v = 0;
    for (; *s; ++s) {
        int d;
        if (*s >= '0' && *s <= '9') d = *s - '0';
        else if (base == 16 && *s >= 'a' && *s <= 'f') d = *s - 'a' + 10;
        else if (base == 16 && *s >= 'A' && *s <= 'F') d = *s - 'A' + 10;
        else throw EConvertError("'" + text + "' ist kein gültiger Integerwert");
        v = v * base + d;
        // Checking after each digit keeps v from overflowing on long input. The limit is one above
        // INT_MAX so that -2147483648 gets through; the check after the sign is applied rejects
        // +2147483648.
        if (v > (long long)INT_MAX + 1) throw EConvertError("'" + text + "' ist kein gültiger Integerwert");
    }
    if (neg) v = -v;
    if (v > INT_MAX || v < INT_MIN) throw EConvertError("'" + text + "' ist kein gültiger Integerwert");
    return (int)v;
}
