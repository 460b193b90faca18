#!/usr/bin/env bash
# Benchmark of the directory walker: walkFiles against a bare FindFirstFileA
# loop (both under Wine, in one process) and against native `find` on the same
# tree of 100,000 files; then walkFiles against the bare loop on a tree of
# 20,000 Chinese names (made beside it, "<tree folder>-中文"), where every name
# goes through the exact conversion to code page 936.
# Usage: bench/walk.sh [tree folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/env.sh"
bash "$here/scripts/build.sh" bench >/dev/null
tree="${1:-$QV_ROOT/build/bench-tree}"
mkdir -p "$(dirname "$tree")"
wintree="Z:$(printf '%s' "$tree" | tr / '\\')"
"$QV_WINE" "$QV_RUN_BUILD/walk_bench_win.exe" "$wintree" </dev/null
find "$tree" -type f >/dev/null  # warm the cache the same way
start=$(date +%s.%N)
find "$tree" -type f | wc -l >/dev/null
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" 'BEGIN { printf "native find                   %8.3f s\n", e - s }'
