#!/usr/bin/env bash
# The exact cut's search with every format against cat, side by side:
#  1. reeltrawl-cli --exact --list on SIZE_MIB of random bytes (no video)
#     against cat FILE > /dev/null;
#  2. the same on a file of zeros, and on files made of nothing but one weak
#     signature repeated (MPEG's pack start 00 00 01 BA, FLIC's magics at
#     offset 4): each weak file at most 3 x the zeros.
#
#   bench/bench_exact.sh [SIZE_MIB=512] [ROUNDS=11]
#
# Each round runs cat and the scans back to back from a warm cache; the
# median of the per-round ratios counts; the processor time's ratios are
# printed too, as the machine's other load changes them little. BUILD names
# the build folder (default: build). Target: the scan at most 0.8 x cat.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
size=${1:-512}
rounds=${2:-11}
cli=$(realpath "$build/cli/reeltrawl-cli")
[[ -x $cli ]] || { echo "build reeltrawl-cli in $build first" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-exact-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

load=$(cut -d' ' -f1-3 /proc/loadavg) # the machine's other load, for the record
head -c "${size}M" /dev/urandom > "$work/random.bin"
head -c "${size}M" /dev/zero > "$work/zeros.bin"
repeated() { # $2 MiB of the bytes given in printf's escapes as $1
    printf "$1" > "$work/unit"
    while [[ $(stat -c %s "$work/unit") -lt 1048576 ]]; do cat "$work/unit" "$work/unit" > "$work/unit2"; mv "$work/unit2" "$work/unit"; done
    for ((i = 0; i < $2; ++i)); do cat "$work/unit"; done
}
repeated '\x00\x00\x01\xba' "$size" > "$work/mpeg.bin"
repeated '\x11\xaf' "$size" > "$work/flic.bin"
repeated '\x12\xaf' "$size" > "$work/flc.bin"
cat "$work"/*.bin > /dev/null
sync

timed() { # the seconds of the command, wall and processor (user + system)
    /usr/bin/time -o "$work/time.txt" -f '%e %U %S' "$@" > /dev/null 2>&1 || true
    awk '{ printf "%.4f %.4f\n", $1, $2 + $3 }' "$work/time.txt"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }
declare -A t
add() { t[$1]+="$2"$'\n'; }
for ((round = 0; round < rounds; ++round)); do
    read -r k kc < <(timed cat "$work/random.bin")
    read -r s sc < <(timed "$cli" --exact --list "$work/random.bin")
    read -r s1 s1c < <(timed "$cli" --exact --list --threads 1 "$work/random.bin")
    read -r z zc < <(timed "$cli" --exact --list "$work/zeros.bin")
    add cat "$k"; add scan "$s"; add scan1 "$s1"; add zeros "$z"
    add scan/cat "$(ratio "$s" "$k")"; add scan1/cat "$(ratio "$s1" "$k")"
    add cpu/cat "$(ratio "$sc" "$kc")"; add cpu1/cat "$(ratio "$s1c" "$kc")"
    for weak in mpeg flic flc; do
        read -r w wc < <(timed "$cli" --exact --list "$work/$weak.bin")
        add "$weak" "$w"; add "$weak/zeros" "$(ratio "$w" "$z")"; add "$weak/zeros-cpu" "$(ratio "$wc" "$zc")"
    done
done
m() { printf '%s' "${t[$1]}" | median; }
x() { m "$1" | awk '{ printf "%.2f", $1 }'; }
echo "file:        $size MiB; $rounds paired rounds, medians; $(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'));" \
     "load average before $load, after $(cut -d' ' -f1-3 /proc/loadavg)"
echo "formats:     $("$cli" --help | grep -A3 -- '--exact ' | grep -o 'Formate: .*' || true)"
echo "scan:        --exact --list $(m scan) s (--threads 1: $(m scan1) s) against cat $(m cat) s:" \
     "$(x scan/cat) x cat (--threads 1: $(x scan1/cat)) (target: at most 0.8);" \
     "processor time $(x cpu/cat) x cat's (--threads 1: $(x cpu1/cat)), which a loaded machine changes little"
echo "weak:        zeros $(m zeros) s; 00 00 01 BA repeated $(m mpeg) s ($(x mpeg/zeros) x zeros)," \
     "11 AF $(m flic) s ($(x flic/zeros) x), 12 AF $(m flc) s ($(x flc/zeros) x) (target: at most 3);" \
     "processor time $(x mpeg/zeros-cpu), $(x flic/zeros-cpu), $(x flc/zeros-cpu) x the zeros'"
