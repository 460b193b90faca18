# Sourced by the project's scripts: the environment under which Quorvane is
# built and run under Wine.
#
# The program is a 32-bit Windows program (build/win32/quorvane.exe), and that
# build is what runs and is tested, by the first route this machine allows
# (QV_ROUTE):
#   native     32-bit Wine, where the machine runs 32-bit code;
#   emulation  otherwise 32-bit Wine with its i386 binaries under QEMU's
#              user-mode emulator, each Wine program in a namespace of its own
#              (scripts/emulation.sh; needs Linux 6.7 or later, user
#              namespaces, and the qemu-i386 that scripts/setup.sh fetches);
# and only where neither can run, the same sources built for 64-bit Windows
# (build/win64) under 64-bit Wine. QV_ARCH=i686 or x86_64 forces the choice of
# the build (i686 takes the first of the two routes that runs).
QV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export QV_ROOT
source "$QV_ROOT/scripts/emulation.sh"
case "${QV_ARCH:-}:${QV_ROUTE:-}" in
  x86_64:*) QV_ROUTE=native ;;
  i686:native | i686:emulation) ;;  # chosen by the script that started this one
  *)
    if [ -x /usr/lib/wine/wine ] && /usr/lib/wine/wine --version >/dev/null 2>&1; then
      QV_ARCH=i686
      # Inside a namespace of the emulation route already (a command that
      # scripts/emulation.sh runs), where Wine runs without further help.
      if [ -n "${QV_EMULATED:-}" ]; then QV_ROUTE=emulation; else QV_ROUTE=native; fi
    elif qv_emulation_qemu >/dev/null && bash "$QV_ROOT/scripts/emulation.sh" check; then
      QV_ARCH=i686
      QV_ROUTE=emulation
    else
      QV_ARCH=${QV_ARCH:-x86_64}
      QV_ROUTE=native
    fi
    ;;
esac
export QV_ARCH QV_ROUTE
if [ "$QV_ARCH" = i686 ]; then
  export WINEARCH=win32
  export WINEPREFIX="${QV_WINEPREFIX:-$QV_ROOT/build/wineprefix32}"
  QV_WINE=wine
  if [ "$QV_ROUTE" = emulation ] && [ -z "${QV_EMULATED:-}" ]; then
    QV_WINE="$QV_ROOT/scripts/wine-emulated.sh"
  fi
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
