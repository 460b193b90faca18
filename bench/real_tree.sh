#!/usr/bin/env bash
# Benchmark of the duplicate filter on a tree of real files: about 50,000
# files that Debian installed on this machine (documentation, translations,
# icons, Python's library, headers, manuals, programs; symbolic links kept,
# /usr/bin's X11 -> . among them), copied by tests/dupes/real_tree.py, with a
# few case-only copies, empty files, hard links and folder links added. In the
# same run, in turns (one warm-up each, then three rounds): the real filter
# window from its start button to the grouping's message (the program in
# bench/real_tree_bench_win.cpp, which also walks the tree with a bare
# FindFirstFileW loop, the walker and the main window's whole-tree listing),
# and `jdupes -r -s -z` over the same tree. Medians are printed, with the
# aims: filter wall <= 2x jdupes, processor time (program + wineserver) <= 4x
# jdupes's, listing <= 1.2x the bare walk, peak working set <= 64 MB + 0.5 KB
# per listed file.
# Usage: bench/real_tree.sh [files] [--keep]   (files: 50000 by default)
#   QV_BENCH_WORKERS=N runs the hashing on N workers instead of the program's choice.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/env.sh"
source "$here/scripts/xvfb.sh"
cd "$QV_ROOT"

files=50000 keep=0
for a in "$@"; do
  case "$a" in
    --keep) keep=1 ;;
    *) files=$a ;;
  esac
done
command -v jdupes >/dev/null || { echo "jdupes is missing: run scripts/setup.sh" >&2; exit 1; }

toolchain=mingw-i686.cmake
[ "$QV_ARCH" = x86_64 ] && toolchain=mingw-x86_64.cmake
[ -f "$QV_RUN_BUILD/CMakeCache.txt" ] ||
  cmake -S . -B "$QV_RUN_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$QV_ROOT/cmake/$toolchain" >/dev/null
cmake --build "$QV_RUN_BUILD" -j2 --target real_tree_bench_win >/dev/null
# The program people run is stripped (see bench/filter_window.sh).
bench_exe="$QV_RUN_BUILD/real_tree_bench_win.stripped.exe"
"$QV_ARCH-w64-mingw32-strip" -o "$bench_exe" "$QV_RUN_BUILD/real_tree_bench_win.exe"
bash "$here/scripts/wineprefix.sh" >/dev/null
[ -n "${DISPLAY:-}" ] || { start_xvfb; trap stop_xvfb EXIT; }

tree="$QV_ROOT/build/bench-real/tree"
if [ ! -f "$tree.made" ] || [ "$(cat "$tree.made")" != "$files" ]; then
  rm -rf "$tree" "$tree.made"
  echo "copying $files installed files into $tree ..." >&2
  python3 "$here/tests/dupes/real_tree.py" make "$tree" "$files"
fi
echo "== $(find "$tree" -type f | wc -l) files, $(find "$tree" -type l | wc -l) links," \
  "$(du -sb "$tree" | awk '{ printf "%.2f GB", $1 / 1e9 }') (links not followed)"
find -L "$tree" -xdev -type f -print0 2>/dev/null | xargs -0 cat >/dev/null 2>&1 || true  # warm cache

# A persistent Wine server, so that its processor time can be read: it is the
# server whose folder belongs to this prefix (server-<device>-<inode>).
# A server this script starts is ended with it (scripts/test.sh starts its own).
server_dir=$(printf 'server-%x-%x' $(stat -c '%d %i' "$WINEPREFIX"))
find_server() {
  server_pid=""
  for p in $(pgrep -x 'wineserver(64)?' || true); do
    case "$(readlink "/proc/$p/cwd" 2>/dev/null)" in */"$server_dir") server_pid=$p ;; esac
  done
}
find_server
if [ -z "$server_pid" ]; then
  wineserver -p >/dev/null 2>&1 || true
  "$QV_WINE" cmd /c exit >/dev/null 2>&1 </dev/null || true
  find_server
  if [ -n "$server_pid" ]; then
    if [ -n "${QV_XVFB_PID:-}" ]; then trap 'wineserver -k 2>/dev/null || true; stop_xvfb' EXIT
    else trap 'wineserver -k 2>/dev/null || true' EXIT; fi
  fi
fi
[ -n "$server_pid" ] || echo "(the Wine server's processor time cannot be read)" >&2

wintree="Z:$(printf '%s' "$tree" | tr / '\\')"
window_run() {
  "$QV_WINE" "$bench_exe" "$wintree" "${server_pid:-0}" ${QV_BENCH_WORKERS:-} </dev/null 2>/dev/null | tail -1
}
jdupes_run() {  # wall user system maxrss(KB)
  /usr/bin/time -f '%e %U %S %M' -o /tmp/qv-jdupes-time.$$ jdupes -r -s -z -q "$tree" >/dev/null 2>&1 || true
  cat /tmp/qv-jdupes-time.$$
  rm -f /tmp/qv-jdupes-time.$$
}

window_run >/dev/null  # warm-up
jdupes_run >/dev/null
results=() jresults=()
for round in 1 2 3; do
  line=$(window_run)
  echo "  filter window, round $round: $line" >&2
  results+=("$line")
  j=$(jdupes_run)
  echo "  jdupes -r -s -z, round $round: $j (wall user system maxrss-KB)" >&2
  jresults+=("$j")
done

printf '%s\n' "${results[@]}" | python3 -c '
import statistics, sys
rows = [dict(kv.split("=") for kv in line.split()) for line in sys.stdin if "=" in line]
j = [list(map(float, l.split())) for l in sys.argv[1].strip().split("\n")]
med = lambda key: statistics.median(float(r[key]) for r in rows)
jw = statistics.median(x[0] for x in j)
jc = statistics.median(x[1] + x[2] for x in j)
jm = statistics.median(x[3] for x in j) / 1024
files = int(rows[0]["rows"])
cpu = med("cpu_s") + max(0.0, med("server_cpu_s"))
limit = 64 + 0.5 * files / 1024
def line(what, ours, theirs, aim, unit="s"):
    print("  %-44s %8.2f %s  %8.2f %s  %5.2fx  (aim <= %gx)" % (what, ours, unit, theirs, unit, ours / theirs, aim))
print("  listed files %d (bare walk %s), duplicate rows %s" % (files, rows[0]["bare_files"], rows[0]["duplicate_rows"]))
line("filter wall vs jdupes", med("filter_s"), jw, 2)
print("  %-44s %8.2f s   (hashing end message)" % ("  of it, to the hashing end message", med("hash_end_s")))
line("processor, program + wineserver vs jdupes", cpu, jc, 4)
print("  %-44s %8.2f s + %.2f s" % ("  program, wineserver", med("cpu_s"), med("server_cpu_s")))
line("walker (walkFiles) vs bare FindFirstFileW", med("walker_s"), med("bare_s"), 1.2)
line("listing (main window) vs bare FindFirstFileW", med("listing_s"), med("bare_s"), 1.2)
print("  %-44s %8.2f s" % ("opening the filter window on the list", med("open_s")))
print("  %-44s %8.1f MB  (aim <= %.1f MB; during the run %.1f MB; jdupes %.1f MB)" % (
    "peak working set", med("ws_peak_mib"), limit, med("ws_run_peak_mib"), jm))
' "$(printf '%s\n' "${jresults[@]}")"
[ "$keep" = 1 ] || rm -rf "$tree" "$tree.made"
