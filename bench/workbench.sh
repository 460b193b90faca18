#!/usr/bin/env bash
# Benchmark of the rename workbench on 100,000 rows under Wine: opening it from
# the main window's menu, scrolling, the sorts, numbering, a removal rule, the
# regular-expression replace, letter case and template, the marking of the
# rows, and a reload, on a tree of 100,000 files with distinct unordered names
# (1,000 folders of 100; one name in seven begins with a Chinese character);
# then the photo dates of 10,000 JPEGs (Exif written by exiftool) beside
# reading their first 64 KiB.
# Usage: bench/workbench.sh [tree folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/env.sh"
source "$here/scripts/xvfb.sh"
bash "$here/scripts/build.sh" bench >/dev/null
tree="${1:-$QV_ROOT/build/bench-workbench-tree}"

if [ ! -e "$tree.complete" ]; then
  echo "making the tree in $tree ..."
  for ((d = 0; d < 1000; d++)); do
    printf -v dir '%s/d%03d' "$tree" "$d"
    mkdir -p "$dir"
    for ((f = 0; f < 100; f++)); do
      i=$((d * 100 + f))
      printf -v name '%08x' $(((i * 2654435761) & 0xffffffff))
      if ((i % 7 == 0)); then name="张$name"; fi
      : >"$dir/$name.dat"
    done
  done
  : >"$tree.complete"
fi

photos="$QV_ROOT/build/bench-workbench-photos"
if [ ! -e "$photos.complete" ] && command -v exiftool >/dev/null; then
  echo "making 10,000 photos in $photos ..."
  bash "$here/tests/workbench/make_photos.sh" "$photos.source"
  rm -rf "$photos"
  mkdir -p "$photos"
  python3 - "$photos.source/first.jpg" "$photos" <<'PY'
import shutil, sys
for i in range(10000):
    shutil.copyfile(sys.argv[1], "%s/IMG_%04d.jpg" % (sys.argv[2], i))
PY
  : >"$photos.complete"
fi
photo_arg=()
[ -e "$photos.complete" ] && photo_arg=("Z:$(printf '%s' "$photos" | tr / '\\')")

[ -n "${DISPLAY:-}" ] || { start_xvfb; trap stop_xvfb EXIT; }
"$QV_WINE" "$QV_RUN_BUILD/workbench_bench_win.exe" "Z:$(printf '%s' "$tree" | tr / '\\')" "${photo_arg[@]}" </dev/null 2>/dev/null
