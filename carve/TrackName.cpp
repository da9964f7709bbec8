#include "TrackName.h"

#include <cstdio>

std::string carve::TrackFileName(int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "Track%03d.bik", number);
    return name;
}
