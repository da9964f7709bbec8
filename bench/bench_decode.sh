#!/usr/bin/env bash
# reeltrawl-cli's decoding options against FFmpeg's own tool on the same
# Track files (COUNT Bink and COUNT Smacker videos of 640 × 480 and 100
# frames each, made by gen_movies, the Smacker ones with sound):
#  1. --verify against `ffmpeg -v error -i TRACK -f null -`, one call of each
#     per Track file;
#  2. --convert mp4 against `ffmpeg -i TRACK -c:v libx264 X264 -pix_fmt
#     yuv420p OUT.mp4`, where X264 are the encoder options of
#     decode/Conversion.cpp (veryfast, CRF 23, no look-ahead, no B-frames,
#     one thread; AAC on both sides), one call of each per Track file;
#  3. a thumbnail: a call writing the Track files with --thumbnails less the
#     same call without, per video (the worker's start included), and by a
#     reused worker as the window and the viewer make them (bench_thumbnail:
#     the first one, the worker's start included, and the median);
#  4. peak memory of the program and of its decoding worker (each process
#     apart; the worker through decoder_peak.sh) in every reeltrawl-cli call
#     above, of --convert mp4 on a Bink and a Smacker video of 1280 × 720, and
#     of --verify on hostile headers (a million frames; the largest picture,
#     7680 × 4800, which is too large to decode), beside FFmpeg's on the same
#     files, and of --convert mp4 on hostile sound (16 M samples a frame at
#     22050 Hz and at 1 Hz, 20,000 bytes a frame at 1 Hz) and a frame rate of
#     25 / 2^31, with its verdict.
#
#   bench/bench_decode.sh [COUNT=3] [ROUNDS=5]
#
# Each round runs both sides back to back; the median of the per-round
# ratios counts, so the machine's other load weighs little. BUILD names the
# build folder (default: build); BENCH_DIR the work folder (default:
# BUILD/bench-decode). Targets: --verify at most 1.2 x, --convert mp4 at most
# 1.2 x, a thumbnail under 30 ms, the worker's memory within its budget.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
count=${1:-3}
rounds=${2:-5}
work=${BENCH_DIR:-$build/bench-decode}
cli=$(realpath "$build/cli/reeltrawl-cli")
export DECODER=$(realpath "$build/cli/reeltrawl-decoder") REELTRAWL_DECODER=$PWD/bench/decoder_peak.sh
# As decode/Conversion.cpp gives them to libx264.
x264=(-preset veryfast -crf 23 -x264-params rc-lookahead=0:bframes=0:threads=1)
gen=$build/bench/gen_movies
thumbnail=$build/bench/bench_thumbnail
[[ -x $cli && -x $gen && -x $thumbnail ]] ||
    { echo "build reeltrawl-cli, gen_movies and bench_thumbnail in $build first" >&2; exit 2; }

load=$(cut -d' ' -f1-3 /proc/loadavg)
rm -rf "$work"
mkdir -p "$work/tracks" "$work/hd" "$work/hostile" "$work/out" "$work/ref"
"$gen" "$work/tracks" "$count"
"$gen" "$work/hd" 1 1280 720 30
"$gen" --hostile "$work/hostile"
tracks=("$work"/tracks/*)
cat "${tracks[@]}" >/dev/null

: >"$work/peaks-verify"
: >"$work/peaks-convert"
: >"$work/peaks-write"
export DECODER_PEAKS=$work/worker-peaks
seconds() { # runs the command, prints its seconds; the peak memory (KiB) of the program and of its workers goes to $work/peak
    local start end
    : >"$DECODER_PEAKS"
    start=$(date +%s.%N)
    /usr/bin/time -o "$work/peak" -f '%M' "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    { tail -1 "$work/peak"; sort -n "$DECODER_PEAKS" | tail -1; } | paste -sd' ' >"$work/peak-both"
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}
ours() { # like seconds; the peak goes to $work/peaks-$1
    local kind=$1
    shift
    seconds "$@"
    cat "$work/peak-both" >>"$work/peaks-$kind"
}
sum() { awk '{ s += $1 } END { printf "%.4f\n", s }'; }

: >"$work/rounds"
for ((r = 1; r <= rounds; r++)); do
    verify=$(for t in "${tracks[@]}"; do ours verify "$cli" --exact --list --verify "$t"; done | sum)
    ffverify=$(for t in "${tracks[@]}"; do seconds ffmpeg -nostdin -v error -i "$t" -f null -; done | sum)
    convert=$(for t in "${tracks[@]}"; do
        ours convert "$cli" --exact --overwrite --output-dir "$work/out" --convert mp4 "$t"; done | sum)
    ffconvert=$(for t in "${tracks[@]}"; do
        seconds ffmpeg -nostdin -y -v error -i "$t" -c:v libx264 "${x264[@]}" -pix_fmt yuv420p "$work/ref/out.mp4"
    done | sum)
    plain=$(ours write "$cli" --exact --overwrite --output-dir "$work/out" "${tracks[@]}")
    thumbs=$(ours write "$cli" --exact --overwrite --output-dir "$work/out" --thumbnails "${tracks[@]}")
    echo "$verify $ffverify $convert $ffconvert $plain $thumbs" >>"$work/rounds"
done

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
column() { awk -v c="$1" '{ print $c }' "$work/rounds" | median; }
ratio() { awk -v a="$1" -v b="$2" '{ printf "%.4f\n", $a / $b }' "$work/rounds" | median; }
videos=${#tracks[@]}
echo "load average at the start: $load; ${videos} Track files (640 x 480, 100 frames); medians of $rounds rounds"
printf -- "--verify:       %.2f x ffmpeg -f null (%.3f s against %.3f s for all files)\n" \
    "$(ratio 1 2)" "$(column 1)" "$(column 2)"
printf -- "--convert mp4:  %.2f x ffmpeg -c:v libx264 ${x264[*]} (%.3f s against %.3f s)\n" \
    "$(ratio 3 4)" "$(column 3)" "$(column 4)"
printf -- "--thumbnails:   %.1f ms a video (the call with them less the call without, the worker's start included)\n" \
    "$(awk -v n="$videos" '{ printf "%.4f\n", ($6 - $5) * 1000 / n }' "$work/rounds" | median)"
read -r first reused cpu < <("$thumbnail" "$((rounds * 5))" "$work/out/thumbnail.png" "${tracks[@]}")
printf -- "a thumbnail:    %.1f ms of CPU a video, program and reused worker, its start shared (on the clock %.1f ms; the first, with the start, %.1f ms)\n" \
    "$cpu" "$reused" "$first"
# The worker's, in MiB (the program's own is far less; its time counts its reaped worker's too).
peak() { sort -n -k2 "$work/peaks-$1" | tail -1 | awk '{ print $2 / 1024 }'; }
printf -- "peak memory:    the worker %.1f MiB --verify, %.1f MiB writing with --thumbnails, %.1f MiB --convert mp4\n" \
    "$(peak verify)" "$(peak write)" "$(peak convert)"
mib() { awk '{ printf "%.1f", $1 / 1024 }' "$work/peak-both"; }
worker() { awk '{ printf "%.1f", $2 / 1024 }' "$work/peak-both"; }
seconds ffmpeg -nostdin -y -v error -i "${tracks[0]}" -c:v libx264 "${x264[@]}" -pix_fmt yuv420p "$work/ref/out.mp4" >/dev/null
printf -- "                ffmpeg converting %s: %.1f MiB\n" "${tracks[0]##*/}" "$(mib)"
for h in "$work"/hd/*; do
    seconds "$cli" --exact --overwrite --output-dir "$work/out" --convert mp4 "$h" >/dev/null
    mine=$(worker)
    seconds ffmpeg -nostdin -y -v error -i "$h" -c:v libx264 "${x264[@]}" -pix_fmt yuv420p "$work/ref/out.mp4" >/dev/null
    printf "%-15s worker %s MiB for --convert mp4 at 1280 x 720, ffmpeg %s MiB\n" "${h##*/}:" "$mine" "$(mib)"
done
for h in many.bik large.smk large.bik; do
    seconds "$cli" --exact --list --verify "$work/hostile/$h" >/dev/null
    mine=$(worker)
    seconds ffmpeg -nostdin -v error -i "$work/hostile/$h" -f null - >/dev/null || true
    printf "%-15s worker %s MiB for --verify, ffmpeg %s MiB\n" "$h:" "$mine" "$(mib)"
done
for h in flood.smk flood-1hz.smk raw-1hz.smk glacial.bik; do
    took=$(seconds "$cli" --exact --overwrite --output-dir "$work/out" --convert mp4 "$work/hostile/$h")
    mine=$(worker)
    converted=$([[ -e $work/out/Track001.mp4 ]] && echo converted || echo "not converted")
    rm -f "$work"/out/*
    printf "%-15s worker %s MiB and %.1f s for --convert mp4, %s\n" "$h:" "$mine" "$took" "$converted"
done
