/*
 * Puts program and version on the first line and appends the fixed German licence notice, each
 * line ending in a newline.
 */
#include "VersionText.h"

std::string VersionText(const std::string& program, const std::string& version)
{
    return program + " " + version + "\n" +
           "Lizenz: GPL-3.0-or-later (GNU General Public License, Version 3 oder neuer)\n"
           "<https://www.gnu.org/licenses/gpl-3.0.html>.\n"
           "Dies ist freie Software: Sie dürfen sie ändern und weitergeben.\n"
           "Es gibt KEINE GARANTIE, soweit gesetzlich zulässig.\n";
}
