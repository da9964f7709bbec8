#!/bin/sh
# Insert and delete one byte at position 0 of a large document, against a
# plain cp of the same file. Target: peak memory under 100 MiB.
# Usage: bench/bench_edit.sh [build folder, default build] [size in MiB, default 512]
set -e
build=${1:-build}
mib=${2:-512}
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-edit-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

head -c "${mib}M" /dev/urandom >"$work/doc.bin"
sync
cat "$work/doc.bin" >/dev/null # same page-cache start for both runs

start=$(date +%s%N)
cp "$work/doc.bin" "$work/copy.bin"
cp_ms=$(( ($(date +%s%N) - start) / 1000000 ))
rm -f "$work/copy.bin"

TMPDIR="$work" QT_QPA_PLATFORM=offscreen "$build/bench/bench_edit" "$work/doc.bin" >"$work/out.txt"
cat "$work/out.txt"
echo "cp_ms $cp_ms"
awk -v cp="$cp_ms" '
    $1 == "insert_ms" { insert = $2 }
    $1 == "delete_ms" { del = $2 }
    $1 == "peak_mib"  { peak = $2 }
    END {
        if (cp < 1) cp = 1
        printf "insert_vs_cp %.2fx\ndelete_vs_cp %.2fx\n", insert / cp, del / cp
        printf "peak_under_100_mib %s\n", peak < 100 ? "yes" : "NO"
    }' "$work/out.txt"
