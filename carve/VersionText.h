#pragma once
// What --version prints in each of the three programs: the name, the
// version and the licence the project is released under.
#include <string>

// "reeltrawl-cli 1.1.0.3\nLizenz: GPL-3.0-or-later ...", ending in a newline.
std::string VersionText(const std::string& program, const std::string& version);
