#!/bin/sh
# Find of a three-byte pattern with no match over a large document, against
# a plain sequential read (cat) of the same bytes. Target: at most 1.3 times
# the plain read.
# Usage: bench/bench_find.sh [build folder, default build] [size in MiB, default 512]
set -e
build=${1:-build}
mib=${2:-512}
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-find-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

"$build/bench/bench_find" --make "$work/doc.bin" "$mib"
# The editor's working copy is made in $work; the program reads it both ways.
TMPDIR="$work" QT_QPA_PLATFORM=offscreen "$build/bench/bench_find" "$work/doc.bin" 5 >"$work/out.txt"
cat "$work/out.txt"
awk '
    $1 == "find_vs_cat" { ratio = $2 + 0 }
    $1 == "found"       { found = $2 }
    END {
        printf "within_1.3x %s\n", ratio <= 1.3 ? "yes" : "NO"
        if (found != -1) print "unexpected match at " found
    }' "$work/out.txt"
