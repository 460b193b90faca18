#!/usr/bin/env bash
# Sets up the machine, builds the program and starts it under Wine. Without a
# display it starts a private X server, waits for the main window, writes a
# screenshot of it to out/quorvane-main.png and ends the program.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/setup.sh"
bash "$here/build.sh" program
source "$here/env.sh"
cd "$QV_ROOT"
exe="$QV_RUN_BUILD/quorvane.exe"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$QV_WINE" "$exe"
fi

echo "run: no display; starting a private X server for a screenshot"
bash "$here/screenshot.sh"
