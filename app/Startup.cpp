#include "Startup.h"

#include "Application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void StartApplication(QApplication& app)
{
    Application().Title = "Reeltrawl";
    QApplication::setApplicationName("Reeltrawl");
    QApplication::setApplicationVersion(REELTRAWL_VERSION);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::German), "qt", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}
