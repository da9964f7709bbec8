/*
 * Looks the editor's undo description up by its exact text, so an entry stops matching when the
 * editor's wording changes by even one letter.
 */
#include "EditNames.h"

#include <map>

QString EditName(const std::string& undoDescription)
{
    static const std::map<std::string, QString> names = {
        {"Byte changed", "Byte geändert"},       {"Byte(s) removed", "Bytes gelöscht"},
        {"Insert buffer", "Bytes eingefügt"},    {"Replace selection", "Auswahl ersetzt"},
        {"Append buffer", "Bytes angehängt"},
    };
    const auto found = names.find(undoDescription);
    return found != names.end() ? found->second : QString::fromStdString(undoDescription);
}
