/*
 * Sets the title for message boxes, Qt's application name and version, and the German dialogs.
 */
#include "Startup.h"

#include "Application.h"
#include "GermanDialogs.h"

#include <QApplication>

void StartApplication(QApplication& app)
{
    Application().Title = "Reeltrawl";
    QApplication::setApplicationName("Reeltrawl");
    QApplication::setApplicationVersion(REELTRAWL_VERSION);
    UseGermanDialogs(app);
}
