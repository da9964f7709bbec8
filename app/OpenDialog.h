#pragma once
// The file-open dialog component: keeps the filter and the chosen name; the
// dialog itself is shown by the application's interaction.
#include "Application.h"

#include <QObject>

#include <string>

class TOpenDialog : public QObject {
public:
    using QObject::QObject;
    std::string Filter;
    std::string FileName;

    // True when the user confirmed a file; FileName then holds it.
    bool Execute() { return Application().Interaction().OpenFile(Filter, FileName); }
};
