#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: the native core
# tests under the sanitizers, the fuzz targets for a short while, and the
# Windows test programs under Wine on a private X server. Ends with CTest's summary.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/setup.sh"
bash "$here/build.sh" all
source "$here/env.sh"
source "$here/xvfb.sh"
cd "$QV_ROOT"

# One CTest run over the three builds, so that one summary closes the run.
cat > build/CTestTestfile.cmake <<EOT
subdirs("native")
subdirs("fuzz")
subdirs("$(basename "$QV_RUN_BUILD")")
EOT

start_xvfb
# A persistent Wine server for the whole run, and Wine's own services started
# now, detached from CTest's output pipes (which they would otherwise hold open).
wineserver -p >/dev/null 2>&1
"$QV_WINE" cmd /c exit >/dev/null 2>&1 </dev/null || true
trap 'wineserver -k 2>/dev/null || true; stop_xvfb' EXIT
set +e
ctest --test-dir build --output-on-failure -j2 "$@"
rc=$?
exit $rc
