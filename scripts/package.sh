#!/usr/bin/env bash
# Builds the release archive dist/quorvane-<version>-win32.zip from a clean
# build of the 32-bit program, with, beside it in dist/:
#   quorvane-<version>-win32.debug   the program's debug information (for crash
#                                    analysis; the program names it in its
#                                    .gnu_debuglink section), not in the archive
#   SHA256SUMS                       digests of the archive and the debug file
# The archive holds, in this order:
#   quorvane.exe    the program, stripped
#   使用说明.txt    the user guide (docs/使用说明.txt), UTF-8 with BOM, CR LF
#   LICENSE.txt     the licence, CR LF
#   SHA256SUMS      digests of the three files above (sha256sum -c format)
#
# The same commit gives the same bytes, whoever builds it where: no time
# stamps in the program (CMakeLists.txt), file times in the archive set to the
# commit's time (SOURCE_DATE_EPOCH, when set, wins), a fixed order, no owners
# or extra attributes. tests/release/check_release.sh builds it twice and compares.
#
# Environment: QV_PACKAGE_BUILD (build folder, default build/package; emptied
# first), QV_PACKAGE_DIST (output folder, default dist), QV_NO_SETUP=1 (skip
# scripts/setup.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ "${QV_NO_SETUP:-}" = 1 ] || bash "$here/setup.sh"
root=$(cd "$here/.." && pwd)
build=${QV_PACKAGE_BUILD:-$root/build/package}
dist=${QV_PACKAGE_DIST:-$root/dist}

# The version: src/version.h, the one place it is set.
num() { sed -n "s/^#define QV_VERSION_$1 \([0-9][0-9]*\)\$/\1/p" "$root/src/version.h"; }
version="$(num MAJOR).$(num MINOR).$(num PATCH)"
case "$version" in
  [0-9]*.[0-9]*.[0-9]*) ;;
  *) echo "package: cannot read the version from src/version.h" >&2; exit 1 ;;
esac
name="quorvane-$version-win32"

# The time written into the archive: the commit's, or a fixed one outside git.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 1767225600)
fi
export SOURCE_DATE_EPOCH
if [ -n "$(git -C "$root" status --porcelain 2>/dev/null || true)" ]; then
  echo "package: note: the work tree has uncommitted changes; they are in the build" >&2
fi

# A clean build of the program alone, in its own folder, configured as
# scripts/build.sh configures build/win32. Where ccache is installed the build
# takes the objects the cache holds from an earlier compilation of the same
# sources (they are the same bytes: CMakeLists.txt; CCACHE_DISABLE=1 compiles
# everything anew).
rm -rf "$build"
generator=()
if command -v ninja >/dev/null; then generator=(-G Ninja); fi
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build "$build" -j"$(nproc)" --target quorvane >/dev/null

mkdir -p "$dist"
stage="$build/stage"
rm -rf "$stage"
mkdir -p "$stage"

# The program without its debug information, which goes to a file of its own;
# the program keeps the file's name and checksum (.gnu_debuglink), so gdb finds
# it when it lies beside the program.
# objcopy and strip write the time SOURCE_DATE_EPOCH gives into the PE header
# of what they write (the current time without it): 0 keeps the header as the
# linker left it, without a time stamp.
debug="$dist/$name.debug"
SOURCE_DATE_EPOCH=0 i686-w64-mingw32-objcopy --only-keep-debug "$build/quorvane.exe" "$debug"
SOURCE_DATE_EPOCH=0 i686-w64-mingw32-strip --strip-all -o "$stage/quorvane.exe" "$build/quorvane.exe"
SOURCE_DATE_EPOCH=0 i686-w64-mingw32-objcopy --add-gnu-debuglink="$debug" "$stage/quorvane.exe"

# Text files for Notepad: CR LF line ends (Notepad before Windows 10 1809 shows
# a file with bare LF as one long line). The guide is UTF-8 with a BOM: every
# Notepad since Windows XP reads a BOM, so the guide reads right whatever the
# machine's ANSI code page; GBK without BOM would read right only where that
# code page is 936, and BOM-less UTF-8 only in Notepad from Windows 10 1903 on.
crlf() { sed -e 's/\r$//' -e 's/$/\r/' "$1"; }
guide=$(printf '\xe4\xbd\xbf\xe7\x94\xa8\xe8\xaf\xb4\xe6\x98\x8e.txt')  # 使用说明.txt
{ printf '\xef\xbb\xbf'; crlf "$root/docs/$guide"; } > "$stage/$guide"
crlf "$root/LICENSE" > "$stage/LICENSE.txt"
(cd "$stage" && sha256sum quorvane.exe "$guide" LICENSE.txt | sed 's/$/\r/' > SHA256SUMS)

# Names in a zip without the UTF-8 flag are read in the OEM code page of the
# unpacking Windows, which is 936 on Chinese Windows: there, Explorer's
# "Extract all" of every version from Windows 7 on, 7-Zip and WinRAR all show
# the guide's name right when it is stored in GBK. (With UTF-8 and its flag,
# Windows 7's Explorer garbles it.) Linux: unzip -O GBK.
guide_gbk=$(printf '%s' "$guide" | iconv -f UTF-8 -t GBK)
mv "$stage/$guide" "$stage/$guide_gbk"
files=(quorvane.exe "$guide_gbk" LICENSE.txt SHA256SUMS)
for f in "${files[@]}"; do
  chmod 0644 "$stage/$f"
  touch -h -d "@$SOURCE_DATE_EPOCH" "$stage/$f"
done
chmod 0755 "$stage/quorvane.exe"
zip_file="$dist/$name.zip"
rm -f "$zip_file"
# -X: no extra fields (owners, Unix times); -D: no folder entries; the time
# zone fixes the DOS times the archive keeps; LC_ALL=C takes the names as bytes.
(cd "$stage" && TZ=UTC LC_ALL=C zip -q -X -D -9 "$zip_file" "${files[@]}")

(cd "$dist" && sha256sum "$name.zip" "$name.debug" > SHA256SUMS)
size=$(stat -c %s "$stage/quorvane.exe")
echo "package: $zip_file (quorvane.exe $size bytes, stripped)"
echo "package: $debug"
