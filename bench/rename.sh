#!/usr/bin/env bash
# Benchmark of the rename run and its undo: a click on "Rename" over 10,000 numbered rows
# (100 folders of 100 real files) against a bare MoveFileW loop over the same
# moves, then "撤销上次操作"; all under Wine in one process. Usage: bench/rename.sh [tree folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/env.sh"
source "$here/scripts/xvfb.sh"
bash "$here/scripts/build.sh" bench >/dev/null
tree="${1:-$QV_ROOT/build/bench-rename-tree}"
mkdir -p "$(dirname "$tree")"
[ -n "${DISPLAY:-}" ] || { start_xvfb; trap stop_xvfb EXIT; }
"$QV_WINE" "$QV_RUN_BUILD/rename_bench_win.exe" "Z:$(printf '%s' "$tree" | tr / '\\')" </dev/null 2>/dev/null
