#!/usr/bin/env bash
# What this machine punishes in the kernel's copy, beside cat and cp of the
# same file: bench_pagegrid's reads and writes of 64 KiB to 4 MiB, on the
# page grid and one byte off it, and a read followed by the search (the
# window sizes the engine takes from the core's cache, see MachineSizes.h).
#
#   bench/bench_pagegrid.sh [build folder=build] [MiB=512] [runs=5]
#
# A row whose "buf+1" or "file+1" column is well above "read" means the
# machine copies slowly off the grid; "both+1" is a read one byte off on
# both sides, which the grid keeps fast. "search" above "read" by more than
# the search's own cost marks a window larger than the cache.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/paired_runs.sh
program=$build/bench/bench_pagegrid
[[ -x $program ]] || { echo "build bench_pagegrid in $build first" >&2; exit 2; }
echo "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores," \
     "L2 $(getconf LEVEL2_CACHE_SIZE) bytes per core; load average $(cut -d' ' -f1-3 /proc/loadavg)"
one() {
    local start
    start=$(date +%s%N); cat "$work/doc.bin" >/dev/null; echo "cat $(ms_since "$start")"
    start=$(date +%s%N); cp "$work/doc.bin" "$work/copy.bin"; echo "cp $(ms_since "$start")"
    rm -f "$work/copy.bin"
}
echo "milliseconds for $mib MiB, medians of $runs runs:"
run_all one
"$program" "$work/doc.bin" "$work/out.bin" "$runs"
