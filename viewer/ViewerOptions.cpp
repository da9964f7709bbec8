/*
 * Turns the command line into a TViewerOptions in one pass over the arguments, then checks which
 * options need each other. Values are kept as typed; TViewerWindow::ShowPlace takes such texts and
 * parses them against the document. Help, version and errors end the parsing where they are met,
 * with a status for the process to exit with.
 */
#include "ViewerOptions.h"

#include "VersionText.h"

#include <iostream>

namespace {
const char* const Usage =
    "Aufruf: reeltrawl-view [--offset N [--length M]] [DATEI]\n"
    "\n"
    "Zeigt DATEI im Hex-Editor von Reeltrawl, ohne DATEI fragt ein Dialog nach\n"
    "ihr. Die Bytes lassen sich bearbeiten, suchen, kopieren, einfügen und\n"
    "speichern; Bereiche zeigen die Videos in der Datei, die Felder ihrer\n"
    "Header und den Wert unter dem Cursor.\n"
    "\n"
    "  --offset N   den Cursor auf Byte N setzen (hexadezimal mit 0x oder dezimal)\n"
    "  --length M   ab N M Bytes auswählen\n"
    "  --help       diese Hilfe\n"
    "  --version    die Version\n"
    "  --           was folgt, ist ein Dateiname, auch wenn er mit - beginnt\n"
    "\n"
    "Rückgabe: 0 nach dem Schließen des Fensters, 2 bei falschem Aufruf,\n"
    "128 + Signalnummer nach SIGINT, SIGTERM oder SIGHUP.\n";

int UsageError(const std::string& message)
{
    std::cerr << "reeltrawl-view: " << message << "\n" << Usage;
    return 2;
}
} // namespace

int ParseViewerOptions(int argc, char** argv, TViewerOptions& options)
{
    bool onlyFiles = false, haveFile = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-" is a file name, and so is whatever follows "--".
        const bool option = !onlyFiles && arg.size() > 1 && arg[0] == '-';
        if (!option) {
            if (haveFile) return UsageError("nur eine Datei");
            options.File = arg;
            haveFile = true;
        } else if (arg == "--") onlyFiles = true;
        else if (arg == "--help") { std::cout << Usage; return 0; }
        else if (arg == "--version") { std::cout << VersionText("reeltrawl-view", REELTRAWL_VERSION); return 0; }
        else if (arg == "--offset" || arg == "--length") {
            // The next argument is taken as the value even if it starts with a dash. In the joined
            // form the value begins at index 9, the length of "--offset=" and of "--length=".
            if (i + 1 == argc) return UsageError(arg + " ohne Wert");
            (arg == "--offset" ? options.Offset : options.Length) = argv[++i];
        } else if (arg.rfind("--offset=", 0) == 0) options.Offset = arg.substr(9);
        else if (arg.rfind("--length=", 0) == 0) options.Length = arg.substr(9);
        else return UsageError("unbekannte Option " + arg);
    }
    // Checked after the loop, so the order of the arguments is free: "--length 16 a.bin --offset
    // 0x100" passes.
    if (!options.Length.empty() && options.Offset.empty()) return UsageError("--length ohne --offset");
    if (!options.Offset.empty() && !haveFile) return UsageError("--offset ohne Datei");
    return -1;
}
