#!/usr/bin/env bash
# Prepares a Debian 12 machine for building, running and testing Quorvane.
# Idempotent: installs only what is missing, and does nothing when all is there.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi

packages=(cmake make ninja-build ccache g++ g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32:i386
          wine64 xvfb xauth fonts-wqy-microhei locales googletest clang libclang-rt-14-dev
          imagemagick x11-utils zip unzip libimage-exiftool-perl libtiff-tools unicode-data python3)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# The package tools' chatter (notes from debconf and the like) goes to a log
# that is shown when something fails.
log=$(mktemp "${TMPDIR:-/tmp}/quorvane-setup.XXXXXX")
trap 'rm -f "$log"' EXIT
quietly() {
  if ! "$@" >>"$log" 2>&1; then
    cat "$log" >&2
    echo "setup: failed: $*" >&2
    exit 1
  fi
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    quietly $SUDO dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  quietly $SUDO apt-get update -qq
  quietly $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The Chinese locale: under it Wine's ANSI code page is 936.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
  echo "setup: generating zh_CN.UTF-8"
  $SUDO sed -i 's/^# *\(zh_CN.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  quietly $SUDO locale-gen
fi

# The project's own Wine prefix.
"$here/scripts/wineprefix.sh"
