// Program start: the application, its German dialogs, the main window and
// the message loop. A file named on the command line (as a file manager's
// "Open with" does) is run at once, as if chosen with Öffnen.
#include "GermanDialogs.h"
#include "GraphicalSession.h"
#include "MainForm1.h"
#include "Signals.h"
#include "Startup.h"
#include "VersionText.h"

#include <iostream>
#include <string>

#include <QApplication>
#include <QIcon>

namespace {
const char* const Usage =
    "Aufruf: reeltrawl [DATEI]\n"
    "\n"
    "Sucht Bink-Videos in DATEI, oder in der mit Öffnen gewählten Datei, und\n"
    "schreibt sie als Track001.bik, Track002.bik, ... in den Ordner des\n"
    "Programms; ist dieser nicht beschreibbar, in den Ordner Reeltrawl im\n"
    "Videoordner des Benutzers.\n"
    "\n"
    "Mit Exakt wird jedes Video (auch Bink 2) genau so lang geschnitten, wie\n"
    "sein Header sagt; die Wahl gilt auch beim nächsten Start. Ohne grafische\n"
    "Sitzung arbeitet reeltrawl-cli.\n"
    "\n"
    "  --help     diese Hilfe\n"
    "  --version  die Version\n";

// Returns -1 when the program is to start (with the file in fileName, if
// any), else the exit status to end with.
int ParseArguments(int argc, char** argv, std::string& fileName)
{
    bool onlyFiles = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!onlyFiles && arg == "--") onlyFiles = true;
        else if (!onlyFiles && arg == "--help") { std::cout << Usage; return 0; }
        else if (!onlyFiles && arg == "--version") { std::cout << VersionText("reeltrawl", REELTRAWL_VERSION); return 0; }
        else if (!onlyFiles && arg.size() > 1 && arg[0] == '-') {
            std::cerr << "reeltrawl: unbekannte Option " << arg << "\n" << Usage;
            return 2;
        } else if (fileName.empty()) fileName = arg;
        else {
            std::cerr << "reeltrawl: nur eine Datei\n" << Usage;
            return 2;
        }
    }
    return -1;
}
} // namespace

int main(int argc, char** argv)
{
    std::string fileName;
    if (int status = ParseArguments(argc, argv, fileName); status >= 0) return status;
    RequireGraphicalSession("reeltrawl");
    UseGermanSystemLocale();
    int qtArgc = 1; // the arguments are the program's, not Qt's
    QApplication app(qtArgc, argv);
    HandleTerminationSignals();
    StartApplication(app);
    QApplication::setWindowIcon(QIcon(":/reeltrawl.png"));
    TMainForm MainForm;
    MainForm.show();
    if (!fileName.empty()) MainForm.RunFile(fileName);
    return app.exec();
}
