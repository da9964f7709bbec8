/*
 * Derives buffer sizes from the core's cache: CoreCacheSize asks sysconf, then sysfs, and keeps
 * the answer for later calls; WindowSize and FeedSize clamp a share of it and round down to whole
 * pages.
 */
#include "MachineSizes.h"

#include "PageBuffer.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
// "512K", "1M" or bytes, as the kernel writes a cache's size; 0 when unknown.
size_t ParseSize(const std::string& text)
{
    size_t value = 0, at = 0;
    // "512K" reads as 512 and is shifted to 524288; text without a leading digit gives 0.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) value = 10 * value + (size_t)(text[at] - '0');
    if (at < text.size() && (text[at] == 'K' || text[at] == 'k')) return value << 10;
    if (at < text.size() && (text[at] == 'M' || text[at] == 'm')) return value << 20;
    return value;
}

// The largest data or unified cache of the given level that cpu0 lists.
size_t SysfsCacheSize(int level)
{
    size_t found = 0;
    for (int index = 0; index < 8; ++index) {
        const std::string dir = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index) + "/";
        std::ifstream levelFile(dir + "level"), typeFile(dir + "type"), sizeFile(dir + "size");
        int cacheLevel = 0;
        std::string type, size;
        // An index that is missing or incomplete is skipped, and the search goes on with the next.
        if (!(levelFile >> cacheLevel) || !(typeFile >> type) || !(sizeFile >> size)) continue;
        if (cacheLevel == level && type != "Instruction") found = std::max(found, ParseSize(size));
    }
    return found;
}

size_t RoundToPages(size_t size)
{
    // Cuts down to a multiple of the page size, but never below one page.
    return std::max(PageSize(), size / PageSize() * PageSize());
}
} // namespace

size_t machine::CoreCacheSize()
{
    static const size_t size = [] {
        // Both sources are asked for level 2 before level 1 is considered.
        for (const int level : {2, 1}) {
            const long reported = ::sysconf(level == 2 ? _SC_LEVEL2_CACHE_SIZE : _SC_LEVEL1_DCACHE_SIZE);
            if (reported > 0) return (size_t)reported;
            if (const size_t listed = SysfsCacheSize(level)) return listed;
        }
        return (size_t)512 << 10;
    }();
    return size;
}

size_t machine::WindowSize()
{
    return RoundToPages(std::clamp<size_t>(CoreCacheSize() / 4, 64 << 10, 1 << 20));
}

size_t machine::FeedSize()
{
    return RoundToPages(std::clamp<size_t>(CoreCacheSize(), 256 << 10, 4 << 20));
}
