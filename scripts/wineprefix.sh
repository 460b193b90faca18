#!/usr/bin/env bash
# Creates the project's Wine prefix on first use: a 32-bit prefix, the Chinese
# UI font substituted for the one the program asks for, and no window manager
# wait on window destruction. Does nothing when the prefix is ready.
set -euo pipefail
source "$(dirname "$0")/env.sh"

stamp="$WINEPREFIX/.quorvane-ready"
[ -f "$stamp" ] && exit 0

echo "setup: creating the Wine prefix in $WINEPREFIX"
mkdir -p "$WINEPREFIX"
"$QV_WINE" wineboot -i >/dev/null 2>&1 || true
wineserver -w || true

reg="$WINEPREFIX/quorvane.reg"
printf '%s\r\n' \
  'Windows Registry Editor Version 5.00' '' \
  '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
  '"微软雅黑"="WenQuanYi Micro Hei"' \
  '"Microsoft YaHei"="WenQuanYi Micro Hei"' \
  '"宋体"="WenQuanYi Micro Hei"' \
  '"SimSun"="WenQuanYi Micro Hei"' '' \
  '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' \
  '"Managed"="N"' '"Decorated"="Y"' '' \
  '[HKEY_CURRENT_USER\Software\Wine\WineDbg]' \
  '"ShowCrashDialog"=dword:00000000' '' \
  | { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; } > "$reg"
"$QV_WINE" regedit /S "Z:$(printf %s "$reg" | tr / "\\\\")" >/dev/null 2>&1
wineserver -w || true
touch "$stamp"
