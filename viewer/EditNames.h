#pragma once
// The German names of the editor's edit kinds, for the Rückgängig command.
#include <string>

#include <QString>

// The name for an undo description of the editor; one without a German name
// is shown as it is.
QString EditName(const std::string& undoDescription);
