# Sourced by the project's scripts: the environment under which Quorvane is
# built and run under Wine.
#
# The program is a 32-bit Windows program (build/win32/quorvane.exe). Some
# Linux machines cannot run 32-bit code at all (no IA-32 emulation in the
# kernel or the hypervisor), and there 32-bit Wine cannot start. On such a
# machine the same sources are also built for 64-bit Windows and that build is
# what runs and is tested, under 64-bit Wine; QV_ARCH=i686 or x86_64 forces
# the choice.
QV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export QV_ROOT
if [ -z "${QV_ARCH:-}" ]; then
  if [ -x /usr/lib/wine/wine ] && /usr/lib/wine/wine --version >/dev/null 2>&1; then
    QV_ARCH=i686
  else
    QV_ARCH=x86_64
  fi
fi
export QV_ARCH
if [ "$QV_ARCH" = i686 ]; then
  export WINEARCH=win32
  export WINEPREFIX="${QV_WINEPREFIX:-$QV_ROOT/build/wineprefix32}"
  QV_WINE=wine
  QV_RUN_BUILD="$QV_ROOT/build/win32"
else
  export WINEARCH=win64
  export WINEPREFIX="${QV_WINEPREFIX:-$QV_ROOT/build/wineprefix64}"
  QV_WINE=/usr/lib/wine/wine64
  QV_RUN_BUILD="$QV_ROOT/build/win64"
fi
export QV_WINE QV_RUN_BUILD
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# The Chinese locale (under it Wine's ANSI code page is 936), once
# scripts/setup.sh has made it: naming a locale that is not there yet would
# only bring warnings from every shell and tool started before then.
if locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
  export LC_ALL=zh_CN.UTF-8
  export LANG=zh_CN.UTF-8
fi
