#!/usr/bin/env bash
# Benchmark of start-up: time from starting the program to its main window
# being shown, under Wine on a private X server, beside a program that only
# opens an empty window, measured in the same run, taking turns
# (bench/startup_bench_win.cpp). Also prints the size of the stripped program.
# Usage: bench/startup.sh [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/env.sh"
source "$here/scripts/xvfb.sh"
cd "$QV_ROOT"
runs="${1:-10}"
toolchain=mingw-i686.cmake
[ "$QV_ARCH" = x86_64 ] && toolchain=mingw-x86_64.cmake
[ -f "$QV_RUN_BUILD/CMakeCache.txt" ] ||
  cmake -S . -B "$QV_RUN_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$QV_ROOT/cmake/$toolchain" >/dev/null
cmake --build "$QV_RUN_BUILD" -j2 --target quorvane startup_bench_win startup_empty_window_win >/dev/null

strip_tool=i686-w64-mingw32-strip
[ "$QV_ARCH" = x86_64 ] && strip_tool=x86_64-w64-mingw32-strip
tmp=$(mktemp -d)
start_xvfb
trap 'wineserver -k 2>/dev/null || true; stop_xvfb; rm -rf "$tmp"' EXIT
wineserver -p >/dev/null 2>&1
# Both programs stripped, as a user gets them, from the same folder.
"$strip_tool" --strip-all -o "$tmp/quorvane.exe" "$QV_RUN_BUILD/quorvane.exe"
"$strip_tool" --strip-all -o "$tmp/empty.exe" "$QV_RUN_BUILD/startup_empty_window_win.exe"
win() { printf 'Z:%s' "$1" | tr / '\\'; }
echo "startup ($QV_ARCH build, Wine $("$QV_WINE" --version 2>/dev/null))"
"$QV_WINE" "$QV_RUN_BUILD/startup_bench_win.exe" "$runs" "$(win "$tmp/quorvane.exe")" \
  "$(win "$tmp/empty.exe")" </dev/null 2>/dev/null
printf '%-34s %8d bytes stripped (%d bytes with debug information)\n' "quorvane.exe size" \
  "$(stat -c %s "$tmp/quorvane.exe")" "$(stat -c %s "$QV_RUN_BUILD/quorvane.exe")"
printf '%-34s %8d bytes stripped\n' "empty window program size" "$(stat -c %s "$tmp/empty.exe")"
