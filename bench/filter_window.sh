#!/usr/bin/env bash
# Benchmark of the duplicate filter on the path a user takes: the real filter
# window opened on a listed folder, from the click on "开始判定…" to the end
# message of the hashing and to the grouping's message, beside native
# `md5sum`, `fdupes -r` and `jdupes -r` over the same files in the same run
# (warm cache). Sets, made deterministically from fixed seeds, one at a time,
# each deleted after it was measured:
#   mixed   2,000 files of 1 KiB to 20 MiB, about 2.3 GB, 15% of them copies,
#           with files of equal size and files of equal first 64 KiB
#   small   20,000 files of 4 KiB, all of one size (10% copies)
#   copies  50 copies of one 20 MiB file
#   huge    two copies of a 3 GiB file: the working set while they are hashed
# Usage: bench/filter_window.sh [set ...] [--keep] [--plain]
#   --keep: leave the sets in build/bench-filter; --plain: also time the run
#   without shortcuts on one worker.
# fdupes and jdupes are installed with apt-get when missing (benchmark only).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/env.sh"
source "$here/scripts/xvfb.sh"
cd "$QV_ROOT"

sets=() keep=0 plain=0
for a in "$@"; do
  case "$a" in
    --keep) keep=1 ;;
    --plain) plain=1 ;;
    *) sets+=("$a") ;;
  esac
done
[ ${#sets[@]} -gt 0 ] || sets=(mixed small copies huge)

for tool in fdupes jdupes; do
  if ! command -v "$tool" >/dev/null; then
    if [ "$(id -u)" = 0 ]; then apt-get install -y -qq "$tool" >/dev/null 2>&1 || true
    else sudo apt-get install -y -qq "$tool" >/dev/null 2>&1 || true; fi
  fi
done

toolchain=mingw-i686.cmake
[ "$QV_ARCH" = x86_64 ] && toolchain=mingw-x86_64.cmake
[ -f "$QV_RUN_BUILD/CMakeCache.txt" ] ||
  cmake -S . -B "$QV_RUN_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$QV_ROOT/cmake/$toolchain" >/dev/null
cmake --build "$QV_RUN_BUILD" -j2 --target filter_window_bench_win >/dev/null
# The program people run is stripped (the release archive's is): Wine loads an
# image's debug sections with it, which would count some 25 MiB of debug
# information in the working set. The bench runs a stripped copy.
bench_exe="$QV_RUN_BUILD/filter_window_bench_win.stripped.exe"
"$QV_ARCH-w64-mingw32-strip" -o "$bench_exe" "$QV_RUN_BUILD/filter_window_bench_win.exe"
bash "$here/scripts/wineprefix.sh" >/dev/null
[ -n "${DISPLAY:-}" ] || { start_xvfb; trap stop_xvfb EXIT; }

base="$QV_ROOT/build/bench-filter"
mkdir -p "$base"

make_set() {  # name folder: writes the set with fixed seeds
  python3 - "$1" "$2" <<'PY'
import os, random, sys
name, root = sys.argv[1], sys.argv[2]
os.makedirs(root, exist_ok=True)
def write(rel, data):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
if name == "mixed":
    r = random.Random(2300)
    made = []  # (rel, data size, seed, tail seed)
    def content(size, seed, tail):
        head = random.Random(seed).randbytes(min(size, 65536))
        if size <= 65536:
            return head
        return head + random.Random(tail).randbytes(size - 65536)
    for i in range(2000):
        rel = "d%02d/f%04d.bin" % (i // 100, i)
        k = r.random()
        if made and k < 0.15:                      # a copy of an earlier file
            size, seed, tail = r.choice(made)[1:]
        elif made and k < 0.19:                    # the size of an earlier file, other bytes
            size, seed, tail = r.choice(made)[1], r.getrandbits(32), r.getrandbits(32)
        elif made and k < 0.22:                    # the same first 64 KiB, another tail
            size, seed = r.choice(made)[1:3]
            tail = r.getrandbits(32)
        elif k < 0.272:                            # large: 5 to 20 MiB
            size, seed, tail = r.randint(5 << 20, 20 << 20), r.getrandbits(32), r.getrandbits(32)
        else:                                      # 1 KiB to 2 MiB, spread over the powers of two
            size = int(2 ** r.uniform(10, 21))
            seed, tail = r.getrandbits(32), r.getrandbits(32)
        made.append((rel, size, seed, tail))
        write(rel, content(size, seed, tail))
elif name == "small":
    r = random.Random(4096)
    seeds = []
    for i in range(20000):
        seeds.append(r.choice(seeds) if seeds and r.random() < 0.10 else 1000000 + i)
        write("s%02d/f%05d.bin" % (i // 1000, i), random.Random(seeds[-1]).randbytes(4096))
elif name == "copies":
    data = random.Random(20).randbytes(20 << 20)
    for i in range(50):
        write("copy%02d.bin" % i, data)
elif name == "huge":
    r = random.Random(3)
    block = r.randbytes(16 << 20)
    path = os.path.join(root, "huge1.bin")
    with open(path, "wb") as f:
        for i in range(192):  # 3 GiB, blocks told apart by their number
            f.write(i.to_bytes(4, "little") + block[4:])
    os.system("cp '%s' '%s'" % (path, os.path.join(root, "huge2.bin")))
PY
}

best() {  # seconds of the fastest of three runs of a command, warm cache
  local b="" s e t
  for _ in 1 2 3; do
    s=$(date +%s.%N); "$@" >/dev/null 2>&1 || true; e=$(date +%s.%N)
    t=$(awk -v s="$s" -v e="$e" 'BEGIN { print e - s }')
    b=$(awk -v b="${b:-1e30}" -v t="$t" 'BEGIN { print (t < b ? t : b) }')
  done
  echo "$b"
}

window_run() {  # folder [plain]: the filter window's line, best end-message time of two runs
  local win out line best_line="" best_t=1e30 t
  win="Z:$(printf '%s' "$1" | tr / '\\')"
  for _ in 1 2; do
    line=$("$QV_WINE" "$bench_exe" "$win" ${2:-} </dev/null 2>/dev/null | tail -1)
    t=$(printf '%s' "$line" | sed -n 's/.*end message \([0-9.]*\) s.*/\1/p')
    if [ -n "$t" ] && awk -v t="$t" -v b="$best_t" 'BEGIN { exit !(t < b) }'; then
      best_t=$t best_line=$line
    fi
  done
  echo "$best_line"
}

md5all() { find "$1" -type f -print0 | xargs -0 md5sum; }

for set in "${sets[@]}"; do
  dir="$base/$set"
  if [ ! -f "$dir/.complete" ]; then
    rm -rf "$dir"
    echo "making the $set set in $dir ..." >&2
    make_set "$set" "$dir"
    touch "$dir/.complete"
  fi
  files=$(find "$dir" -type f ! -name .complete | wc -l)
  bytes=$(du -sb --exclude=.complete "$dir" | cut -f1)
  find "$dir" -type f -print0 | xargs -0 cat >/dev/null  # warm cache
  rm -f "$dir/.complete"
  echo "== $set: $files files, $(awk -v b="$bytes" 'BEGIN { printf "%.2f GB", b / 1e9 }')"
  printf '  %-34s %s\n' "filter window" "$(window_run "$dir")"
  [ "$plain" = 1 ] && printf '  %-34s %s\n' "filter window, plain, one worker" "$(window_run "$dir" plain)"
  if [ "$set" != huge ]; then
    printf '  %-34s %8.3f s\n' "md5sum (find | xargs md5sum)" "$(best md5all "$dir")"
    for tool in fdupes jdupes; do
      if command -v "$tool" >/dev/null; then
        printf '  %-34s %8.3f s\n' "$tool -r" "$(best "$tool" -r "$dir")"
      else
        printf '  %-34s not installed\n' "$tool -r"
      fi
    done
  fi
  touch "$dir/.complete"
  if [ "$keep" = 0 ]; then rm -rf "$dir"; fi
done
