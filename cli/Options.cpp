/*
 * Turns the command line into TOptions in three stages: the loop stores each argument, the checks
 * after it refuse combinations that do not fit together, and only then is the output folder made.
 * Each early way out has printed its text and returns the exit code to end with, while -1 means
 * that the run can go on. The help and the message on an unknown format both read ExactFormats(),
 * so they follow that table.
 */
#include "Options.h"

#include "CarveError.h"
#include "Extractor.h"
#include "VersionText.h"
#include "VideoFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace {
// The names of the exact cut's formats, as its reports give them.
std::string FormatNames()
{
    std::string names;
    for (const TVideoFormat* format : ExactFormats()) names += (names.empty() ? "" : ", ") + std::string(format->Name());
    return names;
}

// text broken into lines of the help's width after its first, each line
// after the first indented to the column of the options' texts.
std::string Wrapped(const std::string& text)
{
    // Column is already taken on each line, which leaves 56 characters for words. With 50 in line,
    // a word of 5 still fits (23 + 50 + 1 + 5 = 79), and one of 6 starts a new line. A word longer
    // than 56 is not split but stands on a line of its own.
    constexpr size_t Column = 23, Width = 79;
    std::string wrapped, line;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        if (!line.empty() && Column + line.size() + 1 + word.size() > Width) {
            wrapped += line + "\n" + std::string(Column, ' ');
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        at = end + 1;
    }
    return wrapped + line;
}

// The help; the exact cut's formats come from its table.
std::string Usage()
{
    return
    "Aufruf: reeltrawl-cli [OPTION...] DATEI...\n"
    "        reeltrawl-cli --recursive [OPTION...] ORDNER...\n"
    "\n"
    "Sucht Bink-Videos in jeder DATEI und schreibt sie als Track001.bik,\n"
    "Track002.bik, ... in ORDNER (Vorgabe: der aktuelle Ordner). Die Nummern\n"
    "laufen über alle Dateien eines Aufrufs weiter, nach der höchsten schon\n"
    "vorhandenen; mit --exact Videos jedes Formats, das es kennt, jedes mit der\n"
    "Endung seines Formats (TrackNNN.smk, ...).\n"
    "\n"
    "  --output-dir ORDNER  Ordner für die Track-Dateien; ein fehlender wird angelegt\n"
    "  --yes                unbekannte BIK-Version: fortfahren\n"
    "  --no                 unbekannte BIK-Version: abbrechen (Vorgabe ohne Terminal)\n"
    "  --exact              jedes Video genau so lang, wie sein Header sagt;\n"
    "                       " + Wrapped("Formate: " + ExactFormatsText() + ";") + "\n"
    "                       Kandidaten mit ungültigem Header werden übersprungen\n"
    "  --formats LISTE      mit --exact nur diese Formate, durch Kommas getrennt\n"
    "                       " + Wrapped("(Vorgabe: alle): " + FormatNames()) + "\n"
    "  --list               nichts schreiben, die Videos als Tabelle ausgeben\n"
    "  --json               die Videos als JSON auf der Standardausgabe, Meldungen\n"
    "                       auf der Fehlerausgabe\n"
    "  --recursive, -r      in Ordnern jede reguläre Datei darunter lesen, sortiert;\n"
    "                       Verknüpfungen auf Ordner werden nicht verfolgt\n"
    "  --hash               die SHA-256-Prüfsumme jedes Videos ausgeben\n"
    "  --unique             jedes Video nur beim ersten Vorkommen seiner Bytes\n"
    "                       schreiben, spätere als gleich ausgeben\n"
    "  --overwrite          ab Track001 nummerieren und vorhandene Track-Dateien\n"
    "                       ersetzen (Vorgabe: nach der höchsten vorhandenen Nummer)\n"
    "  --verify             jedes Video ganz dekodieren (FFmpeg) und in der Spalte\n"
    "                       \"Prüfung\" sagen, ob es abspielbar ist oder ab welchem\n"
    "                       Frame beschädigt; Bink 2 hat keinen Decoder\n"
    "  --thumbnails         das erste Bild jedes Videos als TrackNNN.png neben die\n"
    "                       Track-Datei schreiben, in voller Größe\n"
    "  --convert mp4        jedes abspielbare Video als TrackNNN.mp4 neben die\n"
    "                       Track-Datei schreiben (H.264 und AAC)\n"
    "  --threads N          N Threads suchen und kopieren (1 bis 8; Vorgabe: einer\n"
    "                       je Prozessorkern, bei kleinen Dateien keiner)\n"
    "  --help               diese Hilfe\n"
    "  --version            die Version\n"
    "\n"
    "Rückgabe: 0 ohne Fehler, 1 nach einem Fehler, 2 bei falschem Aufruf,\n"
    "3 wenn die Frage nach der BIK-Version mit Nein beantwortet wurde,\n"
    "128 + Signalnummer nach einem Abbruch (130 für Strg+C; 141, wenn der Leser\n"
    "der Ausgabe nicht mehr liest, etwa bei | head).\n";
}

// Returns the exit code, so that a caller can print the message and leave in one return statement.
int UsageError(const std::string& message)
{
    std::fprintf(stderr, "reeltrawl-cli: %s\n%s", message.c_str(), Usage().c_str());
    return ExitUsage;
}

// Makes folder and its missing parents; 0 or errno. A part that is there
// already but no folder is found by the check after.
int MakeFolders(const std::string& folder)
{
    // The search starts at 1, so the leading slash of an absolute path does not yield an empty
    // name. "a/b/c" makes "a", then "a/b", and at npos substr gives the whole path, after which
    // the loop returns.
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        if (::mkdir(folder.substr(0, end).c_str(), 0777) != 0 && errno != EEXIST) return errno;
        if (end == std::string::npos) return 0;
    }
}

// The formats named in list, separated by commas; false at an unknown name,
// which is then in unknown.
bool ParseFormats(const std::string& list, std::vector<const TVideoFormat*>& formats, std::string& unknown)
{
    // Drops the default of all formats, and also the choice of an earlier --formats, so the last
    // list counts. After a failure the formats before the unknown name remain here.
    formats.clear();
    // The <= lets an empty last name through to the lookup: in "vqa," the second round starts at
    // 4, the size of the list, and looks up "". With < a trailing comma or an empty list would
    // pass unnoticed.
    for (size_t at = 0; at <= list.size();) {
        size_t end = list.find(',', at);
        if (end == std::string::npos) end = list.size();
        const std::string name = list.substr(at, end - at);
        // The two ends of the range come from separate calls, so ExactFormats() has to return the
        // same container each time, not a copy.
        const auto known = std::find_if(ExactFormats().begin(), ExactFormats().end(),
                                        [&](const TVideoFormat* format) { return name == format->Name(); });
        if (known == ExactFormats().end()) {
            unknown = name;
            return false;
        }
        // A format named twice is kept once, at its first place in the list.
        if (std::find(formats.begin(), formats.end(), *known) == formats.end()) formats.push_back(*known);
        at = end + 1;
    }
    return true;
}

// A whole number from 1 to MaxThreads, or 0.
int ThreadCount(const std::string& text)
{
    // Two digits at most keep stoi from throwing on a number too large for int. "08" gives 8; "00"
    // gives 0 and so counts as refused, like "12", which is past MaxThreads.
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
    const int n = std::stoi(text);
    return n <= TExtractOptions::MaxThreads ? n : 0;
}
} // namespace

int ParseArguments(int argc, char** argv, TOptions& options)
{
    bool yes = false, no = false, onlyFiles = false, formatsChosen = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // After "--" each argument is a file, even one that begins with a dash. A lone "-" and an
        // empty argument are taken as file names too.
        if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") options.Files.push_back(arg);
        else if (arg == "--") onlyFiles = true;
        else if (arg == "--help") { std::fputs(Usage().c_str(), stdout); return ExitOk; }
        else if (arg == "--version") { std::fputs(VersionText("reeltrawl-cli", REELTRAWL_VERSION).c_str(), stdout); return ExitOk; }
        else if (arg == "--yes") yes = true;
        else if (arg == "--no") no = true;
        else if (arg == "--exact") options.Exact = true;
        else if (arg == "--list") options.List = true;
        else if (arg == "--json") options.Json = true;
        else if (arg == "--recursive" || arg == "-r") options.Recursive = true;
        else if (arg == "--hash") options.Hash = true;
        else if (arg == "--unique") options.Unique = true;
        else if (arg == "--overwrite") options.Overwrite = true;
        else if (arg == "--verify") options.Verify = true;
        else if (arg == "--thumbnails") options.Thumbnails = true;
        else if (arg == "--convert" || arg.rfind("--convert=", 0) == 0) {
            // The separate form needs a next argument, which has to be checked before ++i steps
            // onto it. That argument is taken whatever it looks like, even if it begins with a
            // dash.
            if (arg == "--convert" && i + 1 == argc) return UsageError("--convert ohne Format");
            // 10 is the length of "--convert=". With nothing after it the value is empty and is
            // refused by the check for mp4.
            options.Convert = arg == "--convert" ? argv[++i] : arg.substr(10);
            if (options.Convert != "mp4") return UsageError("--convert kennt nur das Format mp4: " + options.Convert);
        }
        else if (arg == "--formats" || arg.rfind("--formats=", 0) == 0) {
            if (arg == "--formats" && i + 1 == argc) return UsageError("--formats ohne Liste");
            const std::string list = arg == "--formats" ? argv[++i] : arg.substr(10);
            std::string unknown;
            if (!ParseFormats(list, options.Formats, unknown))
                return UsageError("--formats: unbekanntes Format \"" + unknown + "\"; bekannt sind " + FormatNames());
            formatsChosen = true;
        }
        else if (arg == "--output-dir") {
            if (i + 1 == argc) return UsageError("--output-dir ohne Ordner");
            options.OutputDir = argv[++i];
        }
        else if (arg.rfind("--output-dir=", 0) == 0) options.OutputDir = arg.substr(13);
        else if (arg == "--threads" || arg.rfind("--threads=", 0) == 0) {
            if (arg == "--threads" && i + 1 == argc) return UsageError("--threads ohne Zahl");
            const std::string value = arg == "--threads" ? argv[++i] : arg.substr(10);
            options.Threads = ThreadCount(value);
            // In the options 0 stands for one thread per core, so a refused value must end the
            // call here, or it would pass for the default.
            if (options.Threads == 0) return UsageError("--threads braucht eine Zahl von 1 bis 8: " + value);
        }
        else return UsageError("unbekannte Option " + arg);
    }
    // Combinations are checked after the loop, so the order of the options does not matter. --help
    // and --version return from within the loop, before these checks and before later arguments
    // are read.
    if (yes && no) return UsageError("--yes und --no schließen einander aus");
    if (formatsChosen && !options.Exact) return UsageError("--formats wählt die Formate von --exact");
    if (options.List && (options.Thumbnails || !options.Convert.empty()))
        return UsageError("--thumbnails und --convert schreiben neben die Track-Dateien, --list schreibt nichts");
    if (options.Files.empty()) return UsageError("keine Datei angegeben");
    // A run that writes makes a missing folder, as mkdir -p; a list needs none.
    if (options.OutputDir.empty()) return UsageError("kein Ordner angegeben");
    // Comes after all the other checks, so that a call refused by them leaves no new folder
    // behind.
    if (!options.List) {
        // ENOTDIR, where a part of the path is a file, goes on to the stat below and ends as a
        // wrong call with code 2. Other errors, such as a missing permission, end here with code
        // 1.
        if (const int err = MakeFolders(options.OutputDir); err != 0 && err != ENOTDIR) {
            std::fprintf(stderr, "reeltrawl-cli: Ausgabeordner kann nicht angelegt werden: %s (%s)\n",
                         options.OutputDir.c_str(), SystemErrorText(err).c_str());
            return ExitError;
        }
        struct stat st;
        // Also catches a last part that exists as a file: mkdir reports EEXIST for it, which
        // MakeFolders lets pass.
        if (::stat(options.OutputDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return UsageError("kein Ordner: " + options.OutputDir);
    }
    // back() needs a string that is not empty, which the check above has ensured. With the slash
    // in place a file name can be appended directly, and "/" stays as it is.
    if (options.OutputDir.back() != '/') options.OutputDir += '/';
    options.Mode = yes ? TAnswerMode::Yes : no ? TAnswerMode::No : TAnswerMode::Ask;
    // Lies outside the values of ExitCode, so it cannot be taken for ExitOk, which --help returns.
    return -1;
}
