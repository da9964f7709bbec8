/*
 * Maps errno values to German reasons, with several codes sharing a text where the distinction
 * would not help the reader; a code without a text of its own is shown by its number.
 */
#include "CarveError.h"

#include <cerrno>

std::string SystemErrorText(int err)
{
    switch (err) {
    case ENOENT: return "Datei nicht gefunden";
    case ENOTDIR:
    case ENAMETOOLONG: return "Ungültiger Dateiname";
    case EMFILE:
    case ENFILE: return "Zu viele geöffnete Dateien";
    case EACCES:
    case EPERM:
    case EROFS: return "Dateizugriff verweigert";
    case EISDIR: return "ist ein Ordner";
    case ENOSPC:
    case EDQUOT: return "Zu wenig Speicherplatz";
    case EFBIG: return "Datei zu groß";
    case EIO: return "Lesefehler des Datenträgers";
    case EBADF: return "nicht geöffnet";
    default: return "E/A-Fehler " + std::to_string(err);
    }
}
