/*
 * Replaces Qt's message handler so that a start without a display ends in a German notice and
 * status 1. RequireGraphicalSession notes the name to print and the handler it displaces; from
 * then on OnMessage sees each Qt message, drops the warnings that lead up to the fatal one and
 * hands the others on.
 */
#include "GraphicalSession.h"

#include <cstdio>
#include <unistd.h>

#include <QString>
#include <QtGlobal>

namespace {
const char* Program = "";
QtMessageHandler Previous = nullptr;

// Qt's lines on the way to the fatal one: what the German text replaces.
bool IsNoDisplayWarning(const QString& message)
{
    return message.startsWith("could not connect to display") ||
           message.startsWith("Could not load the Qt platform plugin");
}

void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg && message.contains("no Qt platform plugin could be initialized")) {
        std::fprintf(stderr,
                     "%s: Das Programm braucht eine grafische Sitzung (X11 oder Wayland), und es ist keine "
                     "erreichbar.\n"
                     "Ohne grafische Sitzung sucht und schreibt reeltrawl-cli die Videos: reeltrawl-cli DATEI\n",
                     Program);
        // _exit skips the stdio flushing of a normal exit, so the text is pushed out first.
        std::fflush(stderr);
        ::_exit(1); // Qt would abort after this handler returns
    }
    if (IsNoDisplayWarning(message)) return;
    if (Previous) {
        Previous(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
}
} // namespace

void RequireGraphicalSession(const char* program)
{
    // Only the pointer is kept, so the string must outlive the last message.
    Program = program;
    Previous = qInstallMessageHandler(OnMessage);
}
