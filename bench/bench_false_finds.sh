#!/usr/bin/env bash
# What the exact cut finds where there is no game video: reeltrawl-cli
# --exact --list over SIZE_MIB of random bytes, a disk image of zeros of that
# size (formatted as ext4 where mkfs.ext4 is at hand), and every file under
# /usr (-r). Prints each input's valid videos, by format, and the time; a
# video in the random bytes or the zeros is a false find, and so is one under
# /usr that is no video (look at each one listed).
#
#   bench/bench_false_finds.sh [SIZE_MIB=1024] [FOLDER=/usr]
#
# BUILD names the build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
size=${1:-1024}
folder=${2:-/usr}
cli=$(realpath "$build/cli/reeltrawl-cli")
[[ -x $cli ]] || { echo "build reeltrawl-cli in $build first" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-finds-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

head -c "${size}M" /dev/urandom > "$work/random.bin"
truncate -s "${size}M" "$work/zeros.img"
if command -v mkfs.ext4 > /dev/null; then mkfs.ext4 -q -F "$work/zeros.img"; fi

report() { # $1 the input's name, then the cli's arguments
    local name=$1 start end
    shift
    start=$(date +%s.%N)
    "$cli" --exact --json "$@" > "$work/found.json" 2> "$work/errors.txt" || true
    end=$(date +%s.%N)
    python3 - "$name" "$start" "$end" "$work/found.json" <<'PY'
import collections, json, sys
name, start, end, path = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
videos = json.load(open(path))
valid = [v for v in videos if v["header"]["valid"]]
formats = collections.Counter(v["format"] for v in valid)
print(f"{name}: {len(valid)} videos ({', '.join(f'{n} {f}' for f, n in sorted(formats.items())) or 'none'}),"
      f" {len(videos) - len(valid)} candidates skipped, {end - start:.1f} s")
for v in valid:
    print(f"  {v['format']:10} {v['file']} at {v['offset']}, {v['length']} bytes")
PY
}
report "random bytes, $size MiB" --list "$work/random.bin"
report "disk image of zeros, $size MiB$(command -v mkfs.ext4 > /dev/null && echo ', ext4')" --list "$work/zeros.img"
report "files under $folder" --list -r "$folder"
echo "  $(tail -1 "$work/errors.txt")"
