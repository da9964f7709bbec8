# Shared by the scripts that time a program against a plain command in
# several paired runs. Sourced, after the script set its usage line.
# Arguments: [build folder, default build] [size in MiB, default 512] [runs, default 5]
# Sets build, runs and work, and makes $work/doc.bin of random bytes.
build=${1:-build}
mib=${2:-512}
runs=${3:-5}
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

head -c "${mib}M" /dev/urandom >"$work/doc.bin"
sync
cat "$work/doc.bin" >/dev/null # same page-cache start for every run

# Milliseconds since a start taken with date +%s%N.
ms_since() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }

# Calls the function named $1 once per run; it prints "name value" lines.
# Writes the median of each figure to $work/median.txt and shows them.
run_all() {
    : >"$work/all.txt"
    i=0
    while [ "$i" -lt "$runs" ]; do
        "$1" >>"$work/all.txt"
        i=$((i + 1))
    done
    sort -k1,1 -k2,2n "$work/all.txt" | awk '
        $1 != key { if (key != "") print key, v[int((n + 1) / 2)]; key = $1; n = 0 }
        { v[++n] = $2 }
        END { print key, v[int((n + 1) / 2)] }' >"$work/median.txt"
    cat "$work/median.txt"
}
