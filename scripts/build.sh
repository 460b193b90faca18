#!/usr/bin/env bash
# Builds the program: build/win32/quorvane.exe, the 32-bit program a user
# copies to Windows. Where this machine runs 64-bit Wine only (see env.sh) the
# 64-bit build in build/win64 is what runs here, so it is built too.
# With "all": also the Windows test programs and benchmarks of the build that
# runs here, the native core tests (build/native) and the fuzz targets (build/fuzz).
set -euo pipefail
source "$(dirname "$0")/env.sh"
cd "$QV_ROOT"
what="${1:-program}"
jobs=$(nproc)

configure() {  # dir, extra cmake args...
  local dir=$1; shift
  [ -f "$dir/CMakeCache.txt" ] || cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

configure build/win32 -DCMAKE_TOOLCHAIN_FILE="$QV_ROOT/cmake/mingw-i686.cmake"
if [ "$QV_ARCH" = x86_64 ]; then
  configure build/win64 -DCMAKE_TOOLCHAIN_FILE="$QV_ROOT/cmake/mingw-x86_64.cmake"
  cmake --build build/win32 -j"$jobs" --target quorvane
fi
if [ "$what" = program ]; then
  cmake --build "$QV_RUN_BUILD" -j"$jobs" --target quorvane
  exit 0
fi
cmake --build "$QV_RUN_BUILD" -j"$jobs"
configure build/native -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
cmake --build build/native -j"$jobs"
configure build/fuzz -DQV_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build/fuzz -j"$jobs"
