#!/bin/sh
# Insert and delete one byte at position 0 of a large document and undo
# both, against a plain cp of the same file, in several paired runs; the
# medians are compared. Targets: peak memory under 100 MiB, and each undo no
# slower than the edit it reverts.
# Usage: bench/bench_edit.sh [build folder, default build] [size in MiB, default 512] [runs, default 5]
set -e
. "$(dirname "$0")/paired_runs.sh"

one_run() {
    start=$(date +%s%N)
    cp "$work/doc.bin" "$work/copy.bin"
    echo "cp_ms $(ms_since "$start")"
    rm -f "$work/copy.bin"
    TMPDIR="$work" QT_QPA_PLATFORM=offscreen "$build/bench/bench_edit" "$work/doc.bin"
}
run_all one_run
awk '
    { m[$1] = $2 }
    END {
        cp = m["cp_ms"] < 1 ? 1 : m["cp_ms"]
        printf "insert_vs_cp %.2fx\ndelete_vs_cp %.2fx\n", m["insert_ms"] / cp, m["delete_ms"] / cp
        printf "undo_insert_vs_insert %.2fx\nundo_delete_vs_delete %.2fx\n", m["undo_insert_ms"] / m["insert_ms"], m["undo_delete_ms"] / m["delete_ms"]
        printf "peak_under_100_mib %s\n", m["peak_mib"] < 100 ? "yes" : "NO"
        printf "document_intact %s\n", m["document_intact"]
    }' "$work/median.txt"
