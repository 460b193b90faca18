#!/usr/bin/env bash
# Starts the real program under a private X server, waits for its windows and
# writes a PNG of each top-level window of the program into out/ (or $1).
# Expects a built program (scripts/build.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/env.sh"
source "$here/xvfb.sh"
outdir="${1:-$QV_ROOT/out}"
mkdir -p "$outdir"
start_xvfb
"$QV_WINE" "$QV_RUN_BUILD/quorvane.exe" >/dev/null 2>&1 </dev/null &
prog=$!
cleanup() { kill "$prog" 2>/dev/null || true; wineserver -k 2>/dev/null || true; stop_xvfb; }
trap cleanup EXIT

# The main window's caption begins with "Quorvane".
ids=""
for _ in $(seq 1 200); do
  ids=$(xwininfo -root -tree 2>/dev/null | grep -a '"Quorvane' | awk '{print $1}' || true)
  [ -n "$ids" ] && break
  sleep 0.1
done
if [ -z "$ids" ]; then
  echo "screenshot: the program showed no window" >&2
  exit 1
fi
sleep 1.5  # let the window paint
n=0
for id in $ids; do
  file="$outdir/quorvane-main.png"
  [ $n -gt 0 ] && file="$outdir/quorvane-window-$n.png"
  import -window "$id" "$file"
  echo "screenshot: $file"
  n=$((n + 1))
done
