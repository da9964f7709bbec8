/*
 * Draws each state over the last by returning to the start of the line, with FShown telling Clear
 * whether there is a bar to wipe.
 */
#include "ProgressBar.h"

#include <algorithm>
#include <cstdio>

void TProgressBar::Show(const std::string& name, int64_t done, int64_t total)
{
    if (!FEnabled) return;
    const auto now = std::chrono::steady_clock::now();
    // The first draw and the final one are exempt from the 100 ms limit, so the bar appears at
    // once and ends full.
    if (FShown && done < total && now - FLast < std::chrono::milliseconds(100)) return;
    FLast = now;
    const int width = 30;
    const int filled = total > 0 ? (int)(width * std::min(done, total) / total) : width;
    const int percent = total > 0 ? (int)(100 * std::min(done, total) / total) : 100;
    std::fprintf(stderr, "\r%s [%s%s] %3d%%", name.c_str(), std::string(filled, '#').c_str(),
                 std::string(width - filled, ' ').c_str(), percent);
    std::fflush(stderr);
    FShown = true;
}

void TProgressBar::Clear()
{
    if (!FShown) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    FShown = false;
}
