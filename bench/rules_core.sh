#!/usr/bin/env bash
# Native benchmark of the rename rules' core on 100,000 rows (letter case,
# regular-expression replace, template, conflict marking) and of the photo
# dates of 10,000 JPEG files: builds the portable core with -O2 (no
# sanitizers) and bench/rules_core_bench.cpp, and runs it.
# Usage: bench/rules_core.sh [folder for the 10,000 photos]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out="$here/build/bench-rules-core"
photos="${1:-$out/photos}"
mkdir -p "$out/obj" "$photos"
objs=()
for src in $(cd "$here" && find src -name '*.cpp' ! -name '*_win.cpp' | sort) bench/rules_core_bench.cpp; do
  obj="$out/obj/$(echo "$src" | tr / _).o"
  if [ ! -e "$obj" ] || [ "$here/$src" -nt "$obj" ]; then
    g++ -std=c++17 -O2 -DNDEBUG -Wall -Wextra -Werror -fexec-charset=GBK -finput-charset=UTF-8 \
      -I"$here/src" -c "$here/$src" -o "$obj"
  fi
  objs+=("$obj")
done
g++ -o "$out/rules_core_bench" "${objs[@]}"
"$out/rules_core_bench" "$photos"
