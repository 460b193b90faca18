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
mkdir -p "$out/obj" "$out/pcre2" "$photos"
objs=()
# PCRE2 as cmake/pcre2.cmake compiles it, from the sources scripts/setup.sh fetched.
pcre2=$(readlink -f "${QV_PCRE2_SOURCE:-${QV_DEPS_CACHE:-/var/cache/quorvane}/pcre2}")
[ -f "$pcre2/src/pcre2.h.generic" ] || { echo "no PCRE2 sources in $pcre2: run scripts/setup.sh" >&2; exit 1; }
cp "$pcre2/src/pcre2.h.generic" "$out/pcre2/pcre2.h"
cp "$pcre2/src/config.h.generic" "$out/pcre2/config.h"
cp "$pcre2/src/pcre2_chartables.c.dist" "$out/pcre2/pcre2_chartables.c"
pcre2_sources=("$out/pcre2/pcre2_chartables.c")
for n in auto_possess compile config context error extuni find_bracket jit_compile maketables \
         match match_data newline ord2utf pattern_info script_run string_utils study substring \
         tables ucd valid_utf xclass; do
  pcre2_sources+=("$pcre2/src/pcre2_$n.c")
done
for src in "${pcre2_sources[@]}"; do
  obj="$out/obj/pcre2_$(basename "$src" .c).o"
  if [ ! -e "$obj" ] || [ "$src" -nt "$obj" ]; then
    gcc -O2 -w -DHAVE_CONFIG_H -DPCRE2_CODE_UNIT_WIDTH=16 -DPCRE2_STATIC -DSUPPORT_PCRE2_16 \
      -DSUPPORT_UNICODE -DHAVE_MEMMOVE -DHAVE_STDINT_H -DHAVE_INTTYPES_H \
      -I"$out/pcre2" -I"$pcre2/src" -c "$src" -o "$obj"
  fi
  objs+=("$obj")
done
for src in $(cd "$here" && find src -name '*.cpp' ! -name '*_win.cpp' | sort) bench/rules_core_bench.cpp; do
  obj="$out/obj/$(echo "$src" | tr / _).o"
  if [ ! -e "$obj" ] || [ "$here/$src" -nt "$obj" ]; then
    g++ -std=c++17 -O2 -DNDEBUG -Wall -Wextra -Werror -fexec-charset=GBK -finput-charset=UTF-8 \
      -DPCRE2_CODE_UNIT_WIDTH=16 -DPCRE2_STATIC -I"$here/src" -I"$out/pcre2" -c "$here/$src" -o "$obj"
  fi
  objs+=("$obj")
done
g++ -o "$out/rules_core_bench" "${objs[@]}"
"$out/rules_core_bench" "$photos"
