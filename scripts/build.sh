#!/usr/bin/env bash
# Builds Quorvane. What to build is the first argument:
#   program  (default) build/win32/quorvane.exe, the 32-bit program a user
#            copies to Windows; where this machine runs neither 32-bit Wine nor
#            its emulation (see env.sh) also the 64-bit build in build/win64,
#            which is what runs here
#   core     the portable core and its native tests (build/native, clang); no Windows build
#   fuzz     the fuzz targets of the portable core (build/native); no Windows build
#   windows  the program, and the Windows test programs of the build that runs
#            here
#   bench    the program and the benchmarks (bench/) of the build that runs here
#   other    the other word size's build, compiled with warnings as errors
#            though it does not run here: the 64-bit program and test programs
#            (build/win64) where the 32-bit build runs here, or the 32-bit test
#            programs where the 64-bit build is the one that runs
#   all      windows, core, fuzz and other (other not with QV_BUILD_OTHER=later:
#            scripts/test.sh compiles it in its CTest run); no benchmarks
# A build folder is configured on first use (with Ninja where it is installed);
# when CMake's configure step fails its whole output is shown. Compilers run
# through ccache where it is installed (CMakeLists.txt).
set -euo pipefail
source "$(dirname "$0")/env.sh"
cd "$QV_ROOT"
what="${1:-program}"
jobs=$(nproc)

configure() {  # dir, extra cmake args...
  local dir=$1; shift
  if [ -f "$dir/CMakeCache.txt" ] && { [ -f "$dir/Makefile" ] || [ -f "$dir/build.ninja" ]; }; then
    return 0
  fi
  mkdir -p "$dir"
  local generator=()
  if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
  if ! cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >"$dir/configure.log" 2>&1; then
    cat "$dir/configure.log" >&2
    echo "build: configuring $dir failed (output above, also in $dir/configure.log)" >&2
    exit 1
  fi
}

build_windows() {  # target... (none: every target of the build that runs here)
  configure build/win32 -DCMAKE_TOOLCHAIN_FILE="$QV_ROOT/cmake/mingw-i686.cmake"
  if [ "$QV_ARCH" = x86_64 ]; then
    configure build/win64 -DCMAKE_TOOLCHAIN_FILE="$QV_ROOT/cmake/mingw-x86_64.cmake"
    cmake --build build/win32 -j"$jobs" --target quorvane
  fi
  if [ $# -gt 0 ]; then
    cmake --build "$QV_RUN_BUILD" -j"$jobs" --target "$@"
  else
    cmake --build "$QV_RUN_BUILD" -j"$jobs"
  fi
}

# The native build: the core once, under the sanitizers, for its tests and its
# fuzz targets (clang). A folder configured with another compiler (the native
# tests were once built with gcc there) is configured anew.
build_native() {  # target...
  if [ -f build/native/CMakeCache.txt ] &&
    ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' build/native/CMakeCache.txt; then
    rm -rf build/native
  fi
  configure build/native -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  cmake --build build/native -j"$jobs" --target "$@"
}

build_other() {
  if [ "$QV_ARCH" = x86_64 ]; then
    configure build/win32 -DCMAKE_TOOLCHAIN_FILE="$QV_ROOT/cmake/mingw-i686.cmake"
    cmake --build build/win32 -j"$jobs" --target wintests
  else
    configure build/win64 -DCMAKE_TOOLCHAIN_FILE="$QV_ROOT/cmake/mingw-x86_64.cmake"
    cmake --build build/win64 -j"$jobs"
  fi
}

case "$what" in
  program) build_windows quorvane ;;
  core) build_native qv_core_tests qv_make_icon ;;
  fuzz) build_native fuzz_targets ;;
  windows) build_windows ;;
  bench) build_windows quorvane benches ;;
  other) build_other ;;
  all)
    build_windows
    if [ "${QV_BUILD_OTHER:-}" != later ]; then build_other; fi
    build_native all
    ;;
  *)
    echo "usage: build.sh [program|core|fuzz|windows|bench|other|all]" >&2
    exit 2
    ;;
esac
