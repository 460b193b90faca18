#!/usr/bin/env bash
# Benchmark of the hashing run's digest: digestFile on one 1 GiB file under
# Wine (beside a bare read loop, the MD5 arithmetic alone and cryptdll's MD5 in
# the same process) and native `md5sum` on the same file, warm cache.
# Usage: bench/md5.sh [file] [size in MiB]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/env.sh"
cd "$QV_ROOT"
toolchain=mingw-i686.cmake
[ "$QV_ARCH" = x86_64 ] && toolchain=mingw-x86_64.cmake
[ -f "$QV_RUN_BUILD/CMakeCache.txt" ] ||
  cmake -S . -B "$QV_RUN_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$QV_ROOT/cmake/$toolchain" >/dev/null
cmake --build "$QV_RUN_BUILD" -j2 --target md5_bench_win >/dev/null
file="${1:-$QV_ROOT/build/bench-md5/1gib.bin}"
mib="${2:-1024}"
mkdir -p "$(dirname "$file")"
winfile="Z:$(printf '%s' "$(realpath -m "$file")" | tr / '\\')"
# The benchmark makes the file on first use; its first round warms the cache.
"$QV_WINE" "$QV_RUN_BUILD/md5_bench_win.exe" "$winfile" "$mib" </dev/null 2>/dev/null
bytes=$(stat -c %s "$file")
cat "$file" >/dev/null
best=""
for _ in 1 2 3; do
  start=$(date +%s.%N)
  sum=$(md5sum "$file" | cut -d' ' -f1)
  end=$(date +%s.%N)
  t=$(awk -v s="$start" -v e="$end" 'BEGIN { print e - s }')
  best=$(awk -v b="${best:-1e30}" -v t="$t" 'BEGIN { print (t < b ? t : b) }')
done
awk -v t="$best" -v n="$bytes" -v d="$sum" \
  'BEGIN { printf "%-38s %8.3f s  %7.1f MB/s  %s\n", "native md5sum", t, n / t / 1e6, d }'
