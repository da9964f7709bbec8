#!/usr/bin/env bash
# Times a full reeltrawl-cli run on a synthetic container against cp of the
# same file on the same disk, and reports the ratio and the peak memory.
#
#   bench/bench_rip.sh [SIZE_MIB=1024] [VIDEOS=300] [ROUNDS=3]
#
# Each side runs ROUNDS times, alternating, and the best time counts: the
# machine's other load only ever adds time.
# BUILD names the build folder (default: build); BENCH_DIR the work folder
# (default: BUILD/bench-rip). The editor's working copy goes there too, so
# every byte stays on one disk. Targets: at most 3.0 times cp; peak memory
# independent of the container's size (under 100 MiB for 1 GiB).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
size=${1:-1024}
videos=${2:-300}
rounds=${3:-3}
work=${BENCH_DIR:-$build/bench-rip}
cli=$build/cli/reeltrawl-cli
gen=$build/bench/gen_container
[[ -x $cli && -x $gen ]] || { echo "build reeltrawl-cli and gen_container in $build first" >&2; exit 2; }

rm -rf "$work"
mkdir -p "$work/out" "$work/tmp"
expected=$("$gen" "$work/container.bin" "$size" "$videos")
cat "$work/container.bin" >/dev/null # both runs start from a warm cache
sync

measure() { # prints "seconds peak_kib" of the command plus the sync that makes its writes durable
    local stats start end
    /usr/bin/time -o "$work/time.txt" -f '%e %M' "$@" >/dev/null
    stats=$(tail -1 "$work/time.txt")
    start=$(date +%s.%N)
    sync
    end=$(date +%s.%N)
    awk -v s="$stats" -v a="$start" -v b="$end" 'BEGIN { split(s, f, " "); printf "%.3f %d\n", f[1] + (b - a), f[2] }'
}

cp_time=; rip_time=; rip_mem=0
for ((round = 0; round < rounds; ++round)); do
    rm -f "$work/copy.bin" "$work"/out/*
    sync
    read -r t _ < <(measure cp "$work/container.bin" "$work/copy.bin")
    cp_time=$(awk -v a="$t" -v b="${cp_time:-$t}" 'BEGIN { print (a < b ? a : b) }')
    rm -f "$work/copy.bin"
    sync
    read -r t m < <(TMPDIR=$PWD/$work/tmp measure "$cli" --output-dir "$work/out" "$work/container.bin")
    rip_time=$(awk -v a="$t" -v b="${rip_time:-$t}" 'BEGIN { print (a < b ? a : b) }')
    ((m > rip_mem)) && rip_mem=$m
done
tracks=$(find "$work/out" -name 'Track*.bik' | wc -l)

echo "container:  $size MiB, $videos videos, best of $rounds rounds"
echo "cp:         ${cp_time} s"
echo "reeltrawl:  ${rip_time} s, $tracks Track files"
awk -v r="$rip_time" -v c="$cp_time" 'BEGIN { printf "ratio:      %.2f x cp (target: at most 3.0)\n", r / c }'
awk -v m="$rip_mem" 'BEGIN { printf "peak memory: %.1f MiB (target: under 100 MiB for 1 GiB)\n", m / 1024 }'
rm -rf "$work"
[[ $tracks -eq $expected ]] || { echo "expected $expected Track files" >&2; exit 1; }
