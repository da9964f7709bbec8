#pragma once
// The texts a run shows, the same in the window and on the command line.
namespace carve {
constexpr const char* LoadingText = "Datei wird geladen. Bitte warten...";
constexpr const char* StartedText = "Engine gestartet.";
constexpr const char* ExtractingText = "Daten werden extrahiert. Bitte warten...";
constexpr const char* ExtractedText = "Daten erfolgreich extrahiert!";
constexpr const char* NoVideosText = "Keine Bink-Videos gefunden!";
// The exact cut finds more than Bink.
constexpr const char* NoExactVideosText = "Keine Videos gefunden!";
constexpr const char* UnsupportedVersionQuestion =
    "Nicht unterstütztes BIK Format!\n"
    "Wenn Sie fortfahren ist eine korrekte Extrahierung nicht\n"
    "sichergestellt.\n"
    "Wollen Sie fortfahren?";
} // namespace carve
