#!/bin/sh
# Repaint of a visible editor at the start and at the end of a 1 GiB document.
# Usage: bench/bench_paint.sh [build folder, default build] [size in MiB, default 1024]
set -e
build=${1:-build}
QT_QPA_PLATFORM=offscreen "$build/bench/bench_paint" "${2:-1024}" "${TMPDIR:-/tmp}"
