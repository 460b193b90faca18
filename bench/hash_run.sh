#!/usr/bin/env bash
# Benchmark of the hashing run without its window (digestFile per row, the
# grouping, keep one of each), directly and as chained jobs on the worker pool,
# against a bare open/read/close loop under Wine, then native `md5sum` (and
# `fdupes -r` / `jdupes -r` where installed) over the same files, warm cache.
# Usage: bench/hash_run.sh [mixed|small] [folder]
#   mixed: 2,000 files of 1 KiB to 20 MiB, about 1.5 GiB; small: 20,000 files of 4 KiB.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/env.sh"
cd "$QV_ROOT"
kind="${1:-mixed}"
set_dir="${2:-$QV_ROOT/build/bench-hash-$kind}"
toolchain=mingw-i686.cmake
[ "$QV_ARCH" = x86_64 ] && toolchain=mingw-x86_64.cmake
[ -f "$QV_RUN_BUILD/CMakeCache.txt" ] ||
  cmake -S . -B "$QV_RUN_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$QV_ROOT/cmake/$toolchain" >/dev/null
cmake --build "$QV_RUN_BUILD" -j2 --target hash_run_bench_win >/dev/null
mkdir -p "$set_dir"
winset="Z:$(printf '%s' "$(realpath -m "$set_dir")" | tr / '\\')"
"$QV_WINE" "$QV_RUN_BUILD/hash_run_bench_win.exe" "$winset" "$kind" </dev/null 2>/dev/null

timed() {  # label, command...: best of three, warm cache
  local label=$1 best="" start end t
  shift
  for _ in 1 2 3; do
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    t=$(awk -v s="$start" -v e="$end" 'BEGIN { print e - s }')
    best=$(awk -v b="${best:-1e30}" -v t="$t" 'BEGIN { print (t < b ? t : b) }')
  done
  awk -v l="$label" -v t="$best" 'BEGIN { printf "%-44s %8.3f s\n", l, t }'
}
md5all() { find "$set_dir" -type f -print0 | xargs -0 md5sum; }
timed "native md5sum over the same files" md5all
for tool in fdupes jdupes; do
  if command -v "$tool" >/dev/null; then
    timed "native $tool -r" "$tool" -r "$set_dir"
  else
    printf '%-44s not installed\n' "native $tool -r"
  fi
done
