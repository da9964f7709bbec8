/*
 * Builds track file names: 7 gives Track007.bik, 1000 gives Track1000.bik.
 */
#include "TrackName.h"

#include <cstdio>

std::string carve::TrackFileName(int number, const std::string& extension)
{
    char name[32];
    std::snprintf(name, sizeof name, "Track%03d", number);
    return name + extension;
}
