#!/usr/bin/env bash
# Builds and runs Quorvane's tests; ends with CTest's summary.
#
#   bash scripts/test.sh             sets up the machine, builds everything and runs
#                                    every test in one CTest run: the native core
#                                    tests under the sanitizers, the fuzz targets for
#                                    a short while, and the Windows test programs
#                                    under Wine on a private X server
#   bash scripts/test.sh core        builds and runs the native core tests only
#                                    (build/native), without Wine
#   bash scripts/test.sh fuzz        builds and runs the fuzz targets only (build/native)
#   bash scripts/test.sh windows     builds and runs the Windows test programs only
#
# Further arguments go to CTest, e.g. `bash scripts/test.sh core -R Numbering`
# or `bash scripts/test.sh -R win.memmod` (everything, filtered).
#
# Just before CTest's closing summary a line says which build was tested: the
# 32-bit or the 64-bit Windows build (env.sh picks the one this machine runs),
# or the native core.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

what=all
case "${1:-}" in
  all | core | fuzz | windows) what=$1; shift ;;
esac

# The inner loop of the core and the fuzz targets needs no Wine: the machine is
# set up only when a tool they need is missing. (The environment is read after
# the set-up, which makes the locale it names.)
if [ "$what" = core ] || [ "$what" = fuzz ]; then
  if ! command -v cmake >/dev/null || ! command -v g++ >/dev/null || ! command -v clang++ >/dev/null ||
    [ ! -d /usr/src/googletest ]; then
    bash "$here/setup.sh"
  fi
else
  bash "$here/setup.sh"
fi

arch_asked=${QV_ARCH:-}
source "$here/env.sh"
cd "$QV_ROOT"

if [ "$QV_ARCH" = i686 ] && [ "$QV_ROUTE" = emulation ]; then
  windows_build="the 32-bit Windows build, under emulation (build/win32, i686, 32-bit Wine with its i386 binaries under qemu-i386; this machine runs no 32-bit code)"
elif [ "$QV_ARCH" = i686 ]; then
  windows_build="the 32-bit Windows build, natively (build/win32, i686, 32-bit Wine)"
elif [ "$arch_asked" = x86_64 ]; then
  windows_build="the 64-bit Windows build (build/win64, x86_64, 64-bit Wine; chosen by QV_ARCH)"
else
  windows_build="the 64-bit Windows build (build/win64, x86_64, 64-bit Wine; this machine runs no 32-bit code, natively or under emulation)"
fi
case "$what" in
  core) tested="the portable core, natively (build/native, ASan/UBSan)" ;;
  fuzz) tested="the fuzz targets of the portable core (build/native)" ;;
  windows) tested="$windows_build" ;;
  all) tested="$windows_build, the native core and its fuzz targets (build/native)" ;;
esac
if [ "$QV_ARCH" = i686 ]; then other=win64; else other=win32; fi

# The other word size's build (build.sh other) is compiled within the CTest run
# below, at a lower priority, beside the Windows test programs that mostly wait
# on their windows: it is no test of its own, but warnings are errors there too.
QV_BUILD_OTHER=later bash "$here/build.sh" "$what"

# One CTest run over the builds, so that one summary closes the run. The native
# build holds both the core tests and the fuzz targets (fuzz.*).
select=()
case "$what" in
  core) dirs=(native) select=(-E '^fuzz\.') ;;
  fuzz) dirs=(native) select=(-R '^fuzz\.') ;;
  windows) dirs=("$(basename "$QV_RUN_BUILD")") ;;
  all) dirs=(native "$(basename "$QV_RUN_BUILD")") ;;
esac
{
  echo "# Written by scripts/test.sh: the builds of its last run."
  for d in "${dirs[@]}"; do echo "subdirs(\"$d\")"; done
  if [ "$what" = all ]; then
    echo "add_test(build.$other nice -n 10 bash \"$here/build.sh\" other)"
    echo "set_tests_properties(build.$other PROPERTIES TIMEOUT 2400)"
  fi
} > build/CTestTestfile.cmake

if [ "$what" = all ] || [ "$what" = windows ]; then
  source "$here/xvfb.sh"
  start_xvfb
  # A persistent Wine server for the whole run.
  wineserver -p >/dev/null 2>&1
  # One Wine program kept waiting for the whole run, detached from CTest's
  # output pipes: Wine's desktop process (explorer.exe) quits when the last
  # Wine program ends, and the next test program would start it again as its
  # child, which holds that test's output pipe, and so its CTest slot, until
  # the last Wine program of the whole run ends (a test program of five
  # seconds took a hundred). It is a command interpreter reading a pipe that
  # this script holds open, and it must be connected before Wine's services
  # and desktop are started below: a Wine program that only starts the desktop
  # and ends (as those below do) leaves it to quit at once, and a slow start of
  # the waiting one (seconds, under emulation) would come too late. It is
  # connected once it has carried out a command: writing a file.
  keeper_input=$(mktemp -u "${TMPDIR:-/tmp}/qv-wine-keeper.XXXXXX")
  mkfifo "$keeper_input"
  "$QV_WINE" cmd <"$keeper_input" >/dev/null 2>&1 &
  keeper=$!
  exec 9>"$keeper_input"  # returns once the program has the other end
  rm -f "$keeper_input"
  trap 'exec 9>&-; wineserver -k 2>/dev/null || true; stop_xvfb' EXIT
  keeper_ready="$keeper_input.ready"
  printf 'echo ready>"Z:%s"\r\n' "$(printf '%s' "$keeper_ready" | tr / '\\')" >&9
  for _ in $(seq 1 1200); do
    [ -e "$keeper_ready" ] || ! kill -0 "$keeper" 2>/dev/null && break
    sleep 0.1
  done
  rm -f "$keeper_ready"
  # Wine's own services and its desktop, started now, also detached.
  "$QV_WINE" cmd /c exit >/dev/null 2>&1 </dev/null || true
fi

# CTest runs a test more than the machine has cores: the Windows test programs
# wait on their windows and Wine's server part of the time, and the native tests
# and fuzz targets use that time. At most two Windows programs run at a time
# (the resource "wine" of their tests, CMakeLists.txt), and of those that open
# windows only one (the lock "desktop" there).
cat > "$QV_ROOT/build/ctest-resources.json" <<'JSON'
{"version": {"major": 1, "minor": 0}, "local": [{"wine": [{"id": "x", "slots": 2}]}]}
JSON
jobs=$(($(nproc) + 1))

# CTest's output passes through unchanged, line by line, with one line put in
# just before its summary ("NN% tests passed, ..."), so that the summary stays
# the closing lines a CI log ends with. Should CTest print no summary (no tests
# found), the line comes last. The exit status is CTest's.
set +e
ctest --test-dir build --output-on-failure -j"$jobs" --resource-spec-file "$QV_ROOT/build/ctest-resources.json" \
  "${select[@]}" "$@" 2>&1 |
  awk -v line="Tested: $tested" '
    !said && /^[0-9]+% tests passed/ { print line; said = 1 }
    { print; fflush() }
    END { if (!said) print line }'
rc=${PIPESTATUS[0]}
exit "$rc"
