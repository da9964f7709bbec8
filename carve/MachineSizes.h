#pragma once
// Buffer sizes taken from what the machine is, not from one machine's
// measurement. The search reads a window and then searches it: both run at
// full speed while the window stays in the core's own cache (L2), next to
// the kernel's copy and the searching code. bench/bench_pagegrid.sh shows,
// on any machine, where a larger window begins to cost.
#include <cstddef>

namespace machine {
// The core's own data cache (L2, else L1) in bytes: sysconf, else
// /sys/devices/system/cpu/cpu0/cache; 512 KiB when neither tells.
size_t CoreCacheSize();
// A search window: a quarter of the core's cache, in whole pages, 64 KiB to 1 MiB.
size_t WindowSize();
// A write of a Track file the search begins: the core's cache, 256 KiB to 4
// MiB. Each write costs the file system a fixed amount besides its bytes.
size_t FeedSize();
} // namespace machine
