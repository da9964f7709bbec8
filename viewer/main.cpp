// reeltrawl-view: shows a file in the hex editor control, for looking at
// what the program scans and for trying the control by hand.
#include "Application.h"
#include "GermanDialogs.h"
#include "GraphicalSession.h"
#include "Signals.h"
#include "ViewerOptions.h"
#include "ViewerWindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    TViewerOptions options;
    if (int status = ParseViewerOptions(argc, argv, options); status >= 0) return status;
    RequireGraphicalSession("reeltrawl-view");
    UseGermanSystemLocale();
    int qtArgc = 1; // the arguments are the viewer's, not Qt's
    QApplication app(qtArgc, argv);
    HandleTerminationSignals();
    UseGermanDialogs(app);
    Application().Title = "Reeltrawl-Ansicht";
    TViewerWindow window;
    window.show();
    window.activateWindow();
    if (options.File.empty()) window.OpenClick();
    else if (window.OpenFile(options.File) && !options.Offset.empty())
        window.ShowPlace(QString::fromStdString(options.Offset), QString::fromStdString(options.Length));
    return app.exec();
}
