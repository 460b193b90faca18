#!/usr/bin/env bash
# The emulation route: runs Debian's 32-bit Wine (wine32:i386) on an x86-64
# machine whose kernel or hypervisor runs no 32-bit code, by handing its i386
# ELF binaries to QEMU's user-mode emulator (qemu-i386). The 64-bit wineserver
# stays native and serves the emulated clients.
#
# Nothing machine-wide changes: each Wine program runs in a user and mount
# namespace of its own, with a binfmt_misc instance of that namespace (Linux
# 6.7 and later give every user namespace one) in which i386 ELF executables
# and shared objects go to qemu-i386. Within it every exec of an i386 binary,
# Wine's own children included (wineboot, services.exe, explorer.exe, programs
# a program starts), runs under the emulator; outside it such an exec fails as
# before.
#
# QEMU must be version 8 or later: Debian 12's own qemu-user (7.2) takes Wine's
# MAP_FIXED_NOREPLACE for a mere hint and Wine's reservation of its address
# space loops through tens of thousands of mmap/munmap pairs. `fetch` takes the
# qemu-user package of the release's backports (QEMU 10) from the machine's own
# Debian mirror with apt-get, through a source list of its own (the machine's
# apt sources stay as they are, nothing is installed), and keeps qemu-i386 (a
# static binary) in the cache ($QV_EMULATION_HOME, default
# ~/.cache/quorvane/emulation), once for every clone. QV_QEMU names another
# qemu-i386 to use instead.
#
#   bash scripts/emulation.sh fetch         puts qemu-i386 into the cache (once)
#   bash scripts/emulation.sh check         0 when 32-bit Wine starts this way
#   bash scripts/emulation.sh run CMD...    runs CMD where i386 binaries run
#
# Sourced (by env.sh), it defines qv_emulation_qemu, which prints the
# qemu-i386 to use (none: status 1).
QV_EMULATION_HOME=${QV_EMULATION_HOME:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/quorvane/emulation}

qv_qemu_major() {
  "$1" --version 2>/dev/null | sed -n '1s/.*version \([0-9]*\)\..*/\1/p'
}

qv_emulation_qemu() {
  local q m
  for q in "${QV_QEMU:-}" "$QV_EMULATION_HOME/qemu-i386"; do
    [ -n "$q" ] && [ -x "$q" ] || continue
    m=$(qv_qemu_major "$q")
    if [ -n "$m" ] && [ "$m" -ge 8 ]; then
      printf '%s\n' "$q"
      return 0
    fi
  done
  return 1
}

# Everything below runs only when the file is run, not sourced.
if [ "${BASH_SOURCE[0]}" != "$0" ]; then return 0; fi
set -euo pipefail

die() { echo "emulation: $*" >&2; exit 1; }

fetch() {
  qv_emulation_qemu >/dev/null && return 0
  local apt="$QV_EMULATION_HOME/apt"
  rm -rf "$apt"
  mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/archives/partial" "$apt/debs"
  local codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  # The machine's own Debian mirror, as its apt sources name it.
  local uri
  uri=$(awk '/^URIs:/ && $2 !~ /security/ { print $2; exit }' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
  [ -n "$uri" ] || uri=$(awk '$1 == "deb" && $0 !~ /security/ { print ($2 ~ /^\[/ ? $3 : $2); exit }' \
    /etc/apt/sources.list 2>/dev/null || true)
  [ -n "$uri" ] || die "no Debian mirror in the machine's apt sources"
  cat > "$apt/parts/backports.sources" <<SOURCES
Types: deb
URIs: $uri
Suites: $codename-backports
Components: main
Architectures: amd64
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  local o=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt/parts"
           -o Dir::State::Lists="$apt/lists" -o Dir::Cache::Archives="$apt/archives"
           -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= -o Debug::NoLocking=1)
  [ "$(id -u)" -ne 0 ] || o+=(-o APT::Sandbox::User=root)
  echo "setup: fetching qemu-user from $codename-backports into $QV_EMULATION_HOME (not installed)"
  apt-get "${o[@]}" update -qq >/dev/null
  local version
  version=$(apt-cache "${o[@]}" madison qemu-user | awk -F'|' '/backports/ { gsub(/ /, "", $2); print $2; exit }')
  [ -n "$version" ] || die "no qemu-user in $codename-backports"
  (cd "$apt/debs" && apt-get "${o[@]}" download "qemu-user=$version" >/dev/null)
  local x="$apt/x"
  dpkg-deb -x "$apt/debs"/qemu-user_*.deb "$x"
  cp "$x/usr/bin/qemu-i386" "$QV_EMULATION_HOME/qemu-i386.new"
  cp "$x/usr/share/doc/qemu-user/copyright" "$QV_EMULATION_HOME/qemu-copyright" 2>/dev/null || true
  mv "$QV_EMULATION_HOME/qemu-i386.new" "$QV_EMULATION_HOME/qemu-i386"
  rm -rf "$apt"
  qv_emulation_qemu >/dev/null || die "the fetched qemu-i386 does not run"
  echo "setup: $("$QV_EMULATION_HOME/qemu-i386" --version | head -1)"
}

# Runs "$@" in a user and mount namespace whose binfmt_misc hands i386 ELF
# files to qemu-i386. The interpreter is a link whose name ends in
# "-binfmt-P": that is how qemu learns that binfmt_misc passed it the
# program's path and then its original argv[0] (flag P); flag F opens the
# interpreter at registration, flag O hands it the open program file. Outside
# the user's own id (root), the namespace maps root to the user for the mount
# and a nested one maps the user back, so that Wine sees its prefix and its
# server's folder owned by the same user as outside.
run() {
  local qemu
  qemu=$(qv_emulation_qemu) || die "no qemu-i386 of version 8 or later (bash scripts/setup.sh fetches one)"
  local link="$QV_EMULATION_HOME/i386-binfmt-P"
  if [ "$(readlink "$link" 2>/dev/null)" != "$qemu" ]; then
    mkdir -p "$QV_EMULATION_HOME"
    ln -sfn "$qemu" "$link.$$" && mv -fT "$link.$$" "$link"
  fi
  local rule
  rule=$(printf ':qv-i386:M::\\x7fELF\\x01\\x01\\x01\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x02\\x00\\x03\\x00:\\xff\\xff\\xff\\xff\\xff\\xfe\\xfe\\x00\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xfe\\xff\\xff\\xff:%s:OPF' "$link")
  local back=()
  if [ "$(id -u)" -ne 0 ]; then
    back=(unshare --user --map-user="$(id -u)" --map-group="$(id -g)" --)
  fi
  QV_EMULATED=1 exec unshare --user --map-root-user --mount --fork --kill-child -- \
    bash -c 'mount -t binfmt_misc qv-binfmt /proc/sys/fs/binfmt_misc || exit 125
      printf "%s" "$1" > /proc/sys/fs/binfmt_misc/register || exit 125
      shift; exec "$@"' qv-emulation "$rule" "${back[@]}" "$@"
}

check() {
  local out
  out=$(bash "${BASH_SOURCE[0]}" run /usr/lib/wine/wine --version 2>&1) || {
    [ -z "${1:-}" ] || echo "$out" >&2
    return 1
  }
  [ -z "${1:-}" ] || echo "emulation: 32-bit Wine starts under $(qv_emulation_qemu): $out"
}

case "${1:-}" in
  fetch) fetch ;;
  check) check "${2:-}" ;;
  run) shift; [ $# -gt 0 ] || die "run: which command?"; run "$@" ;;
  *) sed -n '2,/^QV_EMULATION_HOME=/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
esac
