// reeltrawl-cli: the same run as the window's, without a window. It drives
// the very main window code (hidden, dialogs answered here), prints each new
// status text on stdout and each error on stderr, so both write the same
// Track files.
#include "Application.h"
#include "MainForm1.h"
#include "ScriptedInteraction.h"
#include "Startup.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <sys/stat.h>
#include <unistd.h>

namespace {
enum ExitCode { ExitOk = 0, ExitError = 1, ExitUsage = 2, ExitDeclined = 3 };
enum class TAnswerMode { Ask, Yes, No };

const char* const Usage =
    "Aufruf: reeltrawl-cli [--output-dir ORDNER] [--yes | --no] DATEI...\n"
    "Sucht Bink-Videos in jeder DATEI und schreibt sie als Track001.bik,\n"
    "Track002.bik, ... in ORDNER (Vorgabe: der aktuelle Ordner). Die Nummern\n"
    "laufen über alle Dateien eines Aufrufs weiter.\n"
    "\n"
    "  --output-dir ORDNER  Ordner für die Track-Dateien\n"
    "  --yes                unbekannte BIK-Version: fortfahren\n"
    "  --no                 unbekannte BIK-Version: abbrechen (Vorgabe ohne Terminal)\n"
    "  --help               diese Hilfe\n"
    "  --version            die Version\n"
    "\n"
    "Rückgabe: 0 ohne Fehler, 1 nach einem Fehler, 2 bei falschem Aufruf,\n"
    "3 wenn die Frage nach der BIK-Version mit Nein beantwortet wurde.\n";

struct TOptions {
    std::string OutputDir = ".";
    TAnswerMode Mode = TAnswerMode::Ask;
    std::vector<std::string> Files;
};

int UsageError(const std::string& message)
{
    std::cerr << "reeltrawl-cli: " << message << "\n" << Usage;
    return ExitUsage;
}

// Returns -1 when the options are sound, else the exit code to end with.
int ParseArguments(int argc, char** argv, TOptions& options)
{
    bool yes = false, no = false, onlyFiles = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") options.Files.push_back(arg);
        else if (arg == "--") onlyFiles = true;
        else if (arg == "--help") { std::cout << Usage; return ExitOk; }
        else if (arg == "--version") { std::cout << "reeltrawl-cli " << REELTRAWL_VERSION << "\n"; return ExitOk; }
        else if (arg == "--yes") yes = true;
        else if (arg == "--no") no = true;
        else if (arg == "--output-dir") {
            if (i + 1 == argc) return UsageError("--output-dir ohne Ordner");
            options.OutputDir = argv[++i];
        }
        else if (arg.rfind("--output-dir=", 0) == 0) options.OutputDir = arg.substr(13);
        else return UsageError("unbekannte Option " + arg);
    }
    if (yes && no) return UsageError("--yes und --no schließen einander aus");
    if (options.Files.empty()) return UsageError("keine Datei angegeben");
    struct stat st;
    if (::stat(options.OutputDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return UsageError("kein Ordner: " + options.OutputDir);
    if (options.OutputDir.back() != '/') options.OutputDir += '/';
    options.Mode = yes ? TAnswerMode::Yes : no ? TAnswerMode::No : TAnswerMode::Ask;
    return -1;
}

int AskOnTerminal(const std::string& question)
{
    std::cerr << question << " [j/n] " << std::flush;
    std::string line;
    if (!std::getline(std::cin, line)) return IDNO;
    return !line.empty() && std::strchr("jJyY", line[0]) ? IDYES : IDNO;
}

// A one-line bar on stderr, redrawn a few times a second.
class TProgressBar {
public:
    explicit TProgressBar(bool enabled) : FEnabled(enabled) {}
    void Show(const std::string& name, int64_t done, int64_t total)
    {
        if (!FEnabled) return;
        auto now = std::chrono::steady_clock::now();
        if (FShown && done < total && now - FLast < std::chrono::milliseconds(100)) return;
        FLast = now;
        const int width = 30;
        const int filled = total > 0 ? (int)(width * std::min(done, total) / total) : width;
        const int percent = total > 0 ? (int)(100 * std::min(done, total) / total) : 100;
        std::fprintf(stderr, "\r%s [%s%s] %3d%%", name.c_str(), std::string(filled, '#').c_str(),
                     std::string(width - filled, ' ').c_str(), percent);
        std::fflush(stderr);
        FShown = true;
    }
    void Clear()
    {
        if (!FShown) return;
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        FShown = false;
    }

private:
    bool FEnabled;
    bool FShown = false;
    std::chrono::steady_clock::time_point FLast;
};

void DropQtMessages(QtMsgType, const QMessageLogContext&, const QString&) {}
} // namespace

int main(int argc, char** argv)
{
    TOptions options;
    if (int code = ParseArguments(argc, argv, options); code >= 0) return code;

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(DropQtMessages); // stderr carries only the run's errors
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    StartApplication(app);

    bool failed = false, declined = false;
    TProgressBar progress(::isatty(STDERR_FILENO));
    auto scripted = std::make_unique<TScriptedInteraction>();
    TScriptedInteraction& interaction = *scripted;
    interaction.Answer = [&](const std::string& text, const std::string&, int flags) -> int {
        progress.Clear();
        if ((flags & 0xF) == MB_YESNO) {
            int answer = options.Mode == TAnswerMode::Yes ? IDYES
                         : options.Mode == TAnswerMode::No || !::isatty(STDIN_FILENO) ? IDNO
                                                                                      : AskOnTerminal(text);
            declined = answer != IDYES;
            return answer;
        }
        std::cerr << text << std::endl;
        failed = true;
        return IDOK;
    };
    Application().SetInteraction(std::move(scripted));

    TMainForm form;
    form.OutputFolder = options.OutputDir;
    form.OnRipProgress = [&](const std::string& track, int64_t done, int64_t total) {
        progress.Show(track.substr(track.find_last_of('/') + 1), done, total);
    };
    QObject::connect(form.StatusBar1, &QStatusBar::messageChanged, [&](const QString& text) {
        if (text.isEmpty()) return;
        progress.Clear();
        std::cout << text.toStdString() << std::endl;
    });

    for (const std::string& file : options.Files) {
        interaction.Files.push_back(file);
        form.OpenClick(form.Open);
        // The timer's event comes at once: nobody waits for a window here.
        if (form.Timer1->isActive()) form.Timer1Timer(form.Timer1);
        if (declined) return ExitDeclined;
    }
    progress.Clear();
    return failed ? ExitError : ExitOk;
}
