#include "GermanDialogs.h"

#include <clocale>
#include <cstdlib>

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
// Qt's German translation leaves the Enter key "Return"; German keyboards and menus say "Eingabe".
class TGermanKeyNames : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* = nullptr, int = -1) const override
    {
        return qstrcmp(context, "QShortcut") == 0 && qstrcmp(sourceText, "Return") == 0 ? "Eingabe" : QString();
    }
};
} // namespace

void UseGermanSystemLocale()
{
    // LC_ALL would override the two below; what it says for the rest, LANG says as well.
    if (const char* all = std::getenv("LC_ALL"); all && *all) {
        ::setenv("LANG", all, 1);
        ::unsetenv("LC_ALL");
    }
    ::setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
    ::setenv("LC_TIME", "de_DE.UTF-8", 1);
}

void UseGermanDialogs(QApplication& app)
{
    // The C library keeps its plain numbers and times: only Qt speaks German.
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_TIME, "C");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::German), "qt", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    QApplication::installTranslator(new TGermanKeyNames(&app)); // asked first
}
