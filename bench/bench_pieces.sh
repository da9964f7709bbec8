#!/bin/sh
# The viewer's document of pieces over a file, in several paired runs; the
# medians are compared.
# - open to the first painted screen against cat of the same file (random
#   bytes, in the page cache): target well under a quarter of cat;
# - one changed byte saved against cp of the file;
# - one byte inserted at the start, and the peak memory after 3000 edits, on
#   sparse files of 1, 4 and 16 GiB: the insert must not grow with the size,
#   the memory must stay below 64 MiB.
# Usage: bench/bench_pieces.sh [build folder, default build] [size in MiB, default 512] [runs, default 5]
set -e
. "$(dirname "$0")/paired_runs.sh"
program="$build/bench/bench_pieces"

for gib in 1 4 16; do
    truncate -s "${gib}G" "$work/sparse$gib.bin"
done

one_run() {
    start=$(date +%s%N)
    cat "$work/doc.bin" >/dev/null
    echo "cat_ms $(ms_since "$start")"
    "$program" open "$work/doc.bin"
    cp "$work/doc.bin" "$work/edited.bin"
    start=$(date +%s%N)
    cp "$work/doc.bin" "$work/copy.bin"
    echo "cp_ms $(ms_since "$start")"
    rm -f "$work/copy.bin"
    sync # the copies' bytes go to disk now, not in the save's sync
    "$program" save "$work/edited.bin"
    differing=$(cmp -l "$work/doc.bin" "$work/edited.bin" | wc -l)
    echo "bytes_changed_by_save $differing"
    rm -f "$work/edited.bin"
    for gib in 1 4 16; do
        "$program" insert "$work/sparse$gib.bin" | sed "s/^insert_ms/insert_${gib}g_ms/"
        "$program" memory "$work/sparse$gib.bin" | sed "s/^peak_mib/peak_${gib}g_mib/"
    done
}
run_all one_run
awk '
    { m[$1] = $2 }
    END {
        cat_ms = m["cat_ms"] < 1 ? 1 : m["cat_ms"]
        printf "open_vs_cat %.3fx (target < 0.25)\n", m["open_ms"] / cat_ms
        printf "program_start_to_screen_vs_cat %.3fx\n", m["start_ms"] / cat_ms
        printf "save_vs_cp %.3fx\n", m["save_ms"] / (m["cp_ms"] < 1 ? 1 : m["cp_ms"])
        printf "save_wrote_one_byte %s\n", m["bytes_changed_by_save"] == 1 ? "yes" : "NO"
        printf "insert_16g_vs_1g %.2fx\n", m["insert_16g_ms"] / (m["insert_1g_ms"] > 0 ? m["insert_1g_ms"] : 1)
        printf "memory_below_64_mib %s\n", (m["peak_1g_mib"] < 64 && m["peak_4g_mib"] < 64 && m["peak_16g_mib"] < 64) ? "yes" : "NO"
    }' "$work/median.txt"
