#!/bin/sh
# Saving a large document against cp of the same file, in several paired
# runs; the medians are compared. A save also puts the file on disk, so cp
# followed by sync of the copy is shown beside plain cp.
# Target: at most 1.5 times cp.
# Usage: bench/bench_save.sh [build folder, default build] [size in MiB, default 512] [runs, default 5]
set -e
. "$(dirname "$0")/paired_runs.sh"

one_run() {
    sync
    start=$(date +%s%N)
    cp "$work/doc.bin" "$work/copy.bin"
    echo "cp_ms $(ms_since "$start")"
    sync "$work/copy.bin"
    echo "cp_sync_ms $(ms_since "$start")"
    rm -f "$work/copy.bin" "$work/saved.bin"
    sync
    TMPDIR="$work" QT_QPA_PLATFORM=offscreen "$build/bench/bench_save" "$work/doc.bin" "$work/saved.bin"
    cmp -s "$work/doc.bin" "$work/saved.bin" || echo "saved_file_differs 1"
}
run_all one_run
awk '
    { m[$1] = $2 }
    END {
        cp = m["cp_ms"] < 1 ? 1 : m["cp_ms"]
        printf "save_vs_cp %.2fx\nsave_vs_cp_sync %.2fx\n", m["save_ms"] / cp, m["save_ms"] / m["cp_sync_ms"]
        printf "within_1.5x_cp %s\n", m["save_ms"] <= 1.5 * cp ? "yes" : "NO"
        printf "saved_file_equal %s\n", m["saved_file_differs"] == "" ? "yes" : "NO"
    }' "$work/median.txt"
