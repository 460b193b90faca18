#!/usr/bin/env bash
# Prepares a Debian 12 machine for building, running and testing Quorvane.
# Idempotent: installs only what is missing, and does nothing when all is there.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi

packages=(cmake make ninja-build ccache g++ g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine32:i386
          wine64 xvfb xauth fonts-wqy-microhei locales googletest clang libclang-rt-14-dev
          imagemagick x11-utils zip unzip libimage-exiftool-perl libtiff-tools unicode-data python3 dpkg-dev nodejs jdupes)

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

# PCRE2, the engine of the regular-expression replace: Debian's source package,
# compiled by the project's CMake for every build (cmake/pcre2.cmake). Its
# sources are fetched once, through a private source list (deb-src lines for
# the machine's own Debian mirrors; the machine's apt sources stay as they
# are), into $QV_DEPS_CACHE (default /var/cache/quorvane), unpacked with
# Debian's patches; "pcre2" there points at the version unpacked. Once there,
# no build and no later run of this script uses the network for it.
deps=${QV_DEPS_CACHE:-/var/cache/quorvane}
if [ ! -f "$deps/pcre2/src/pcre2.h.generic" ]; then
  echo "setup: fetching the sources of pcre2 into $deps"
  . /etc/os-release
  codename=${VERSION_CODENAME:-bookworm}
  apt="$deps/apt"
  $SUDO rm -rf "$apt"
  $SUDO mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/src"
  # The machine's own mirrors, as its sources name them (deb822 or one-line).
  uris=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '/^URIs:/ { for (i = 2; i <= NF; i++) print $i }'
         awk '$1 == "deb" { print ($2 ~ /^\[/ ? $3 : $2) }' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true)
  main=$(printf '%s\n' $uris | grep -v -e security -e '^$' | grep -m1 '/debian/\?$' || true)
  security=$(printf '%s\n' $uris | grep -m1 'debian-security' || true)
  [ -n "$main" ] || main=http://deb.debian.org/debian
  {
    printf 'Types: deb-src\nURIs: %s\nSuites: %s %s-updates\nComponents: main\n' "$main" "$codename" "$codename"
    printf 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n'
    if [ -n "$security" ]; then
      printf '\nTypes: deb-src\nURIs: %s\nSuites: %s-security\nComponents: main\n' "$security" "$codename"
      printf 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n'
    fi
  } | $SUDO tee "$apt/parts/pcre2.sources" >/dev/null
  o=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt/parts"
     -o Dir::State::Lists="$apt/lists" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
     -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
  quietly $SUDO apt-get "${o[@]}" update -qq
  # The newest version the mirrors serve (a mirror may list a version whose
  # files it does not hold: then the one before). apt checks the files against
  # the signed index; dpkg-source unpacks them and applies Debian's patches.
  fetched=""
  for v in $(apt-cache "${o[@]}" madison pcre2 | awk -F'|' '$3 ~ /Sources/ { gsub(/ /, "", $2); print $2 }' |
             sort -u -r -V); do
    $SUDO rm -rf "$apt/src"/*
    if (cd "$apt/src" && $SUDO apt-get "${o[@]}" source -qq "pcre2=$v" >>"$log" 2>&1); then
      fetched=$v
      break
    fi
  done
  [ -n "$fetched" ] || { cat "$log" >&2; echo "setup: no mirror gave the sources of pcre2" >&2; exit 1; }
  unpacked=$(cd "$apt/src" && ls -d pcre2-*/ | head -n 1)
  [ -n "$unpacked" ] && [ -f "$apt/src/$unpacked/src/pcre2.h.generic" ] ||
    { echo "setup: the sources of pcre2 did not unpack" >&2; exit 1; }
  version=$(cd "$apt/src" && ls pcre2_*.dsc | sed 's/^pcre2_\(.*\)\.dsc$/\1/' | head -n 1)
  $SUDO rm -rf "$deps/pcre2-$version"
  $SUDO mv "$apt/src/$unpacked" "$deps/pcre2-$version"
  $SUDO ln -sfn "pcre2-$version" "$deps/pcre2"
  $SUDO rm -rf "$apt"
fi

# Where this machine runs no 32-bit code, the 32-bit program runs by the
# emulation route (scripts/emulation.sh): its QEMU is fetched once into a cache
# outside the clone. Should that fail (no mirror, no backports), the scripts
# take the 64-bit build as before.
if [ "${QV_ARCH:-}" != x86_64 ] && ! { [ -x /usr/lib/wine/wine ] && /usr/lib/wine/wine --version >/dev/null 2>&1; }; then
  if ! bash "$here/scripts/emulation.sh" fetch; then
    echo "setup: no QEMU for the 32-bit build; the 64-bit build runs here instead" >&2
  fi
fi

# The project's own Wine prefix.
"$here/scripts/wineprefix.sh"
