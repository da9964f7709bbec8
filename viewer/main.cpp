// reeltrawl-view: shows a file in the hex editor control, for looking at
// what the program scans and for trying the control by hand.
#include "Application.h"
#include "GermanDialogs.h"
#include "GraphicalSession.h"
#include "Signals.h"
#include "ViewerWindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    RequireGraphicalSession("reeltrawl-view");
    QApplication app(argc, argv);
    HandleTerminationSignals();
    UseGermanDialogs(app);
    Application().Title = "Reeltrawl-Ansicht";
    TViewerWindow window;
    window.show();
    window.activateWindow();
    if (argc > 1)
        window.OpenFile(argv[1]);
    else
        window.OpenClick();
    return app.exec();
}
