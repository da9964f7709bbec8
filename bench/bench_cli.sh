#!/usr/bin/env bash
# reeltrawl-cli against plain tools on the same data, measured side by side,
# each reeltrawl-cli figure with its threads (one per core) and with
# --threads 1:
#  1. a default run on a container of SIZE_MIB with VIDEOS videos against cp
#     of that file, the times alone and each followed by the sync that makes
#     its writes durable;
#  2. a run on a file of SIZE_MIB with no signature against cat FILE > /dev/null;
#  3. --list over 1,000 small files (64 KiB pieces of a container), one call
#     each through xargs -n1, against xargs -n1 cat;
#  4. --exact --hash on the container, listing and writing, against
#     sha256sum of the file;
#  5. peak memory of those runs and of runs on a 5 GiB sparse file with the
#     videos in its last 64 MiB (default run, and --exact --list);
#  6. --list -r over 20,000 files of 200 bytes in one folder, one call,
#     against find -print0 | xargs -0 cat;
#  7. --exact --list -r over USR_DIRS (default: /usr/bin
#     /usr/lib/x86_64-linux-gnu /usr/share) against the same find and cat,
#     and its peak memory.
#
#   bench/bench_cli.sh [SIZE_MIB=512] [VIDEOS=200] [ROUNDS=21]
#
# Each round runs the reference and the reeltrawl-cli runs back to back from
# a warm cache; the median of the per-round ratios counts, so the machine's
# other load, which comes and goes, weighs little. BUILD names the build
# folder (default: build); BENCH_DIR the work folder (default:
# BUILD/bench-cli). Targets: run at most 0.8 x cp, scan at most 0.7 x cat,
# --threads 1 at most 1.1 x, small files at most 0.9 x cat, 20,000 files at
# most 1.0 x, /usr at most 1.5 x, memory under 16 MiB.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
size=${1:-512}
videos=${2:-200}
rounds=${3:-21}
work=${BENCH_DIR:-$build/bench-cli}
cli=$(realpath "$build/cli/reeltrawl-cli")
gen=$build/bench/gen_container
[[ -x $cli && -x $gen ]] || { echo "build reeltrawl-cli and gen_container in $build first" >&2; exit 2; }

load=$(cut -d' ' -f1-3 /proc/loadavg) # the machine's other load, for the record
rm -rf "$work"
mkdir -p "$work/out" "$work/small"
expected=$("$gen" "$work/container.bin" "$size" "$videos")
head -c "${size}M" /dev/urandom | tr B C > "$work/nosig.bin"
"$gen" --sparse "$work/sparse.bin" 5120 20 >/dev/null
"$gen" "$work/small.bin" 64 500 >/dev/null
split -b 64K -a 4 "$work/small.bin" "$work/small/piece-"
rm "$work/small.bin"
ls "$work"/small/* > "$work/small.txt"
mkdir "$work/many"
head -c $((20000 * 200)) /dev/urandom | tr B C > "$work/many.bin"
split -b 200 -a 5 "$work/many.bin" "$work/many/file-"
rm "$work/many.bin"
read -r -a usr <<< "${USR_DIRS:-/usr/bin /usr/lib/x86_64-linux-gnu /usr/share}"
find "${usr[@]}" -type f -print0 2>/dev/null | xargs -0 cat >/dev/null 2>&1 || true
cat "$work/container.bin" "$work/nosig.bin" "$work"/small/* >/dev/null # every run starts from a warm cache
sync

timed() { # prints the seconds of the command; adds its peak memory (KiB) to ${peaks:-$work/peaks}
    local start end
    start=$(date +%s.%N)
    /usr/bin/time -o "$work/time.txt" -f '%M' "$@" >/dev/null 2>&1 || true # a folder may hold unreadable files
    end=$(date +%s.%N)
    tail -1 "$work/time.txt" >> "${peaks:-$work/peaks}"
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}
synced() { # the seconds of the command alone, then with the sync that makes its writes durable
    local alone start end
    alone=$(timed "$@")
    start=$(date +%s.%N)
    sync
    end=$(date +%s.%N)
    awk -v s="$alone" -v a="$start" -v b="$end" 'BEGIN { printf "%.4f %.4f\n", s, s + (b - a) }'
}
fresh() { rm -f "$work/copy.bin" "$work"/out/*; sync; }
peak() { sort -n "$work/peaks" | tail -1; rm -f "$work/peaks"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }

declare -A t # t[figure] holds the figure's value of every round, one a line
add() { t[$1]+="$2"$'\n'; }
for ((round = 0; round < rounds; ++round)); do
    fresh; read -r c cs < <(synced cp "$work/container.bin" "$work/copy.bin")
    fresh; read -r r rs < <(synced "$cli" --overwrite --output-dir "$work/out" "$work/container.bin")
    fresh; read -r r1 r1s < <(synced "$cli" --threads 1 --overwrite --output-dir "$work/out" "$work/container.bin")
    add cp "$c"; add run "$r"; add run1 "$r1"
    add run/cp "$(ratio "$r" "$c")"; add run1/cp "$(ratio "$r1" "$c")"
    add run/cp+sync "$(ratio "$rs" "$cs")"; add run1/cp+sync "$(ratio "$r1s" "$cs")"
    k=$(timed sh -c "cat '$work/nosig.bin' > /dev/null")
    s=$(timed "$cli" --output-dir "$work/out" "$work/nosig.bin")
    s1=$(timed "$cli" --threads 1 --output-dir "$work/out" "$work/nosig.bin")
    add cat "$k"; add scan "$s"; add scan1 "$s1"
    add scan/cat "$(ratio "$s" "$k")"; add scan1/cat "$(ratio "$s1" "$k")"
    x=$(timed sh -c "xargs -n1 cat < '$work/small.txt' > /dev/null")
    l=$(timed sh -c "xargs -n1 '$cli' --list < '$work/small.txt' > /dev/null 2>&1")
    l1=$(timed sh -c "xargs -n1 '$cli' --threads 1 --list < '$work/small.txt' > /dev/null 2>&1")
    add xcat "$x"; add small "$l"; add small1 "$l1"
    add small/cat "$(ratio "$l" "$x")"; add small1/cat "$(ratio "$l1" "$x")"
    h=$(timed sha256sum "$work/container.bin")
    hl=$(timed "$cli" --exact --hash --list "$work/container.bin")
    fresh; read -r hw _ < <(synced "$cli" --exact --hash --overwrite --output-dir "$work/out" "$work/container.bin")
    add sha "$h"; add hashlist "$hl"; add hashrun "$hw"
    add hashlist/sha "$(ratio "$hl" "$h")"; add hashrun/sha "$(ratio "$hw" "$h")"
    f=$(peaks=$work/folders timed sh -c "find '$work/many' -type f -print0 | xargs -0 cat > /dev/null")
    fl=$(peaks=$work/folders timed "$cli" --list -r "$work/many")
    add findcat "$f"; add many "$fl"; add many/cat "$(ratio "$fl" "$f")"
    u=$(peaks=$work/folders timed sh -c 'find "$@" -type f -print0 2>/dev/null | xargs -0 cat > /dev/null 2>&1' sh "${usr[@]}")
    ul=$(peaks=$work/folders timed "$cli" --exact --list -r "${usr[@]}")
    add usrcat "$u"; add usr "$ul"; add usr/cat "$(ratio "$ul" "$u")"
done
usr_files=$(find "${usr[@]}" -type f 2>/dev/null | wc -l)
usr_peak=$(tail -1 "$work/folders")
fresh
"$cli" --overwrite --output-dir "$work/out" "$work/container.bin" >/dev/null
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

m() { printf '%s' "${t[$1]}" | median; }
x() { m "$1" | awk '{ printf "%.2f", $1 }'; }
echo "container:   $size MiB, $videos videos; $rounds paired rounds, medians; load average before $load," \
     "after $(cut -d' ' -f1-3 /proc/loadavg)"
echo "run:         $(m run) s (--threads 1: $(m run1) s) against cp $(m cp) s: $(x run/cp) x cp" \
     "(--threads 1: $(x run1/cp)); with sync $(x run/cp+sync) x (--threads 1: $(x run1/cp+sync))" \
     "(target: at most 1.0), $tracks Track files"
echo "scan:        $(m scan) s (--threads 1: $(m scan1) s) against cat $(m cat) s: $(x scan/cat) x cat" \
     "(--threads 1: $(x scan1/cat)) (target: at most 0.8)"
echo "small files: 1000 x --list $(m small) s (--threads 1: $(m small1) s) against xargs cat $(m xcat) s:" \
     "$(x small/cat) x (--threads 1: $(x small1/cat)) (target: at most 1.0)"
echo "hash:        --exact --hash --list $(m hashlist) s, writing $(m hashrun) s, against sha256sum $(m sha) s:" \
     "$(x hashlist/sha) x listing, $(x hashrun/sha) x writing"
echo "20,000 files: --list -r $(m many) s against find | xargs -0 cat $(m findcat) s: $(x many/cat) x (target: at most 1.0)"
echo "/usr:        $usr_files files, --exact --list -r $(m usr) s against find | xargs -0 cat $(m usrcat) s:" \
     "$(x usr/cat) x (target: at most 1.5), peak memory $((usr_peak / 1024)) MiB"
echo "5 GiB sparse: cat $sparse_cat s; default run $sparse_run s, $sparse_tracks Track files;" \
     "--exact --list $sparse_list s, $listed valid videos listed"
awk -v a="$run_peak" -v b="$sparse_peak" 'BEGIN { printf "peak memory: %.1f MiB on %s MiB, %.1f MiB on 5 GiB sparse (target: under 16 MiB)\n", a / 1024, "'"$size"'", b / 1024 }'
rm -rf "$work"
[[ $tracks -eq $expected && $listed -eq 20 ]] || { echo "expected $expected Track files and 20 listed videos" >&2; exit 1; }
