#!/usr/bin/env bash
# The Smacker header check against hostile input, measured side by side:
#  1. reeltrawl-cli --exact --list on SIZE_MIB holding HEADERS "SMK2" headers
#     that each claim 16,000,000 frames (each one's frame size table runs over
#     the headers after it), against the same run on SIZE_MIB of zeros;
#  2. peak memory of --exact --list on the longest valid Smacker video
#     (16,777,215 frames).
#
#   bench/bench_smacker.sh [SIZE_MIB=100] [HEADERS=1000] [ROUNDS=11]
#
# Each round runs both from a warm cache back to back; the median of the
# per-round ratios counts. BUILD names the build folder (default: build).
# Targets: hostile headers at most 3 x zeros, memory under 16 MiB.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
size=${1:-100}
headers=${2:-1000}
rounds=${3:-11}
cli=$(realpath "$build/cli/reeltrawl-cli")
gen=$build/bench/gen_smacker_tables
[[ -x $cli && -x $gen ]] || { echo "build reeltrawl-cli and gen_smacker_tables in $build first" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-smacker-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

load=$(cut -d' ' -f1-3 /proc/loadavg)
"$gen" hostile "$work/hostile.bin" "$size" "$headers"
head -c "${size}M" /dev/zero > "$work/zeros.bin"
"$gen" longest "$work/longest.bin"
cat "$work"/*.bin > /dev/null

seconds() { # the wall-clock seconds of the command
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
zeros="" hostile="" ratios=""
for ((round = 0; round < rounds; ++round)); do
    z=$(seconds "$cli" --exact --list "$work/zeros.bin")
    h=$(seconds "$cli" --exact --list "$work/hostile.bin")
    zeros+="$z"$'\n' hostile+="$h"$'\n'
    ratios+=$(awk -v a="$h" -v b="$z" 'BEGIN { print a / b }')$'\n'
done
peak=$(/usr/bin/time -f '%M' "$cli" --exact --list "$work/longest.bin" 2>&1 >/dev/null | tail -1)
valid=$("$cli" --exact --list "$work/longest.bin" 2>/dev/null | grep -c ' gültig$' || true)

echo "$size MiB, $headers hostile headers; $rounds paired rounds, medians; load average before $load," \
     "after $(cut -d' ' -f1-3 /proc/loadavg)"
echo "hostile: $(printf '%s' "$hostile" | median) s against zeros $(printf '%s' "$zeros" | median) s:" \
     "$(printf '%s' "$ratios" | median | awk '{ printf "%.2f", $1 }') x (target: at most 3)"
awk -v p="$peak" -v v="$valid" 'BEGIN { printf "longest Smacker (16,777,215 frames, %d valid): peak memory %.1f MiB (target: under 16 MiB)\n", v, p / 1024 }'
