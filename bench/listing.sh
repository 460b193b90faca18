#!/usr/bin/env bash
# Benchmark of the listing command on 100,000 files: from the click to the list
# shown in the main window, against a bare walk of the same tree, under Wine.
# Usage: bench/listing.sh [tree folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/env.sh"
source "$here/scripts/xvfb.sh"
bash "$here/scripts/build.sh" bench >/dev/null
tree="${1:-$QV_ROOT/build/bench-tree}"
mkdir -p "$(dirname "$tree")"
[ -n "${DISPLAY:-}" ] || { start_xvfb; trap stop_xvfb EXIT; }
"$QV_WINE" "$QV_RUN_BUILD/listing_bench_win.exe" "Z:$(printf '%s' "$tree" | tr / '\\')" </dev/null 2>/dev/null
