#!/usr/bin/env bash
# reeltrawl-cli against plain tools on the same data, measured side by side:
#  1. a default run on a container of SIZE_MIB with VIDEOS videos against cp
#     of that file (each followed by the sync that makes its writes durable);
#  2. a run on a file of SIZE_MIB with no signature against cat FILE > /dev/null;
#  3. peak memory of those runs and of runs on a 5 GiB sparse file with the
#     videos in its last 64 MiB (default run, and --exact --list).
#
#   bench/bench_cli.sh [SIZE_MIB=512] [VIDEOS=200] [ROUNDS=5]
#
# Each round runs the reference and reeltrawl-cli back to back from a warm
# cache; the median of the per-round ratios counts, so the machine's other
# load, which comes and goes, weighs little. BUILD names the build folder
# (default: build); BENCH_DIR the work folder (default: BUILD/bench-cli).
# Targets: run at most 1.3 x cp, scan at most 1.2 x cat, memory under 64 MiB.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
size=${1:-512}
videos=${2:-200}
rounds=${3:-5}
work=${BENCH_DIR:-$build/bench-cli}
cli=$build/cli/reeltrawl-cli
gen=$build/bench/gen_container
[[ -x $cli && -x $gen ]] || { echo "build reeltrawl-cli and gen_container in $build first" >&2; exit 2; }

load=$(cut -d' ' -f1-3 /proc/loadavg) # the machine's other load, for the record
rm -rf "$work"
mkdir -p "$work/out"
expected=$("$gen" "$work/container.bin" "$size" "$videos")
head -c "${size}M" /dev/urandom | tr B C > "$work/nosig.bin"
"$gen" --sparse "$work/sparse.bin" 5120 20 >/dev/null
cat "$work/container.bin" "$work/nosig.bin" >/dev/null # every run starts from a warm cache
sync

timed() { # prints the seconds of the command; adds its peak memory (KiB) to $work/peaks
    local start end
    start=$(date +%s.%N)
    /usr/bin/time -o "$work/time.txt" -f '%M' "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    tail -1 "$work/time.txt" >> "$work/peaks"
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}
measure() { # the same plus the sync that makes its writes durable
    local stats start end
    stats=$(timed "$@")
    start=$(date +%s.%N)
    sync
    end=$(date +%s.%N)
    awk -v s="$stats" -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", s + (b - a) }'
}
peak() { sort -n "$work/peaks" | tail -1; rm -f "$work/peaks"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

run_ratios=(); scan_ratios=(); cp_times=(); run_times=(); cat_times=(); scan_times=()
for ((round = 0; round < rounds; ++round)); do
    rm -f "$work/copy.bin" "$work"/out/*
    sync
    c=$(measure cp "$work/container.bin" "$work/copy.bin")
    rm -f "$work/copy.bin"
    sync
    r=$(measure "$cli" --output-dir "$work/out" "$work/container.bin")
    cp_times+=("$c"); run_times+=("$r"); run_ratios+=("$(awk -v a="$r" -v b="$c" 'BEGIN { print a / b }')")
    k=$(measure sh -c "cat '$work/nosig.bin' > /dev/null")
    s=$(measure "$cli" --output-dir "$work/out" "$work/nosig.bin")
    cat_times+=("$k"); scan_times+=("$s"); scan_ratios+=("$(awk -v a="$s" -v b="$k" 'BEGIN { print a / b }')")
done
tracks=$(find "$work/out" -name 'Track*.bik' | wc -l)
run_peak=$(peak)

rm -f "$work"/out/*
# A fresh sparse file reads slowly once, for any reader: warm it first.
cat "$work/sparse.bin" >/dev/null
sparse_cat=$(timed sh -c "cat '$work/sparse.bin' > /dev/null")
rm -f "$work/peaks"
sparse_run=$(timed "$cli" --output-dir "$work/out" "$work/sparse.bin")
sparse_tracks=$(find "$work/out" -name 'Track*.bik' | wc -l)
sparse_list=$(timed "$cli" --exact --list "$work/sparse.bin")
sparse_peak=$(peak)
listed=$("$cli" --exact --list "$work/sparse.bin" 2>/dev/null | grep -c ' gültig$' || true)

show() { printf '%s\n' "$@" | median; }
echo "container:   $size MiB, $videos videos; $rounds paired rounds, medians; load average before $load"
echo "run:         $(show "${run_times[@]}") s against cp $(show "${cp_times[@]}") s:" \
     "$(show "${run_ratios[@]}" | awk '{ printf "%.2f", $1 }') x cp (target: at most 1.3), $tracks Track files"
echo "scan:        $(show "${scan_times[@]}") s against cat $(show "${cat_times[@]}") s:" \
     "$(show "${scan_ratios[@]}" | awk '{ printf "%.2f", $1 }') x cat (target: at most 1.2)"
echo "5 GiB sparse: cat $sparse_cat s; default run $sparse_run s, $sparse_tracks Track files;" \
     "--exact --list $sparse_list s, $listed valid videos listed"
awk -v a="$run_peak" -v b="$sparse_peak" 'BEGIN { printf "peak memory: %.1f MiB on %s MiB, %.1f MiB on 5 GiB sparse (target: under 64 MiB)\n", a / 1024, "'"$size"'", b / 1024 }'
rm -rf "$work"
[[ $tracks -eq $expected && $listed -eq 20 ]] || { echo "expected $expected Track files and 20 listed videos" >&2; exit 1; }
