#!/usr/bin/env bash
# The release archive: scripts/package.sh run twice, in two build folders of
# different names and lengths, must give the same bytes (archive and debug
# file); then the archive's contents are checked and it is unpacked into
# <work>/unpacked for the resource checks of the program in it
# (qv_release_wintests with QV_RELEASE_DIR).
#
# Both builds lie beside build/win32, at its depth, so the compiler cache gives
# them the objects compiled for build/win32 (or for the same folder of another
# clone), and each links and packages them in its own folder. Whether an object
# depends on where it is compiled is shown apart: a third folder, deeper and
# named otherwise, compiles anew without the cache the objects where a folder
# could show (the program's own source, a core and a Windows source, the
# resources, and the skin library the program carries), and each must equal
# the first build's byte for byte; so a compilation anew in any folder gives
# the cached bytes, and the cache changes no byte.
#
#   check_release.sh <work folder>
set -euo pipefail
export LC_ALL=C  # the tools' output untranslated, file names as bytes
work=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
fail() { echo "release: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
first="$root/build/release-a"
QV_NO_SETUP=1 QV_PACKAGE_BUILD="$first" QV_PACKAGE_DIST="$work/dist-a" \
  bash "$root/scripts/package.sh" 2>&1 | sed "s/^/[a] /"
second="$root/build/release-second-build-folder"
QV_NO_SETUP=1 QV_PACKAGE_BUILD="$second" QV_PACKAGE_DIST="$work/dist-second-build-folder" \
  bash "$root/scripts/package.sh" 2>&1 | sed "s/^/[second-build-folder] /"
rm -rf "$second"

# The objects compiled anew in a third folder, configured as package.sh
# configures a build. Each object's own command alone (the build would first
# make everything the generated skin data waits for); the skin library is
# built whole, DLL and all.
third="$work/deeper/third-build-folder"
objects=(CMakeFiles/quorvane.dir/src/app/winmain_win.cpp.obj
         CMakeFiles/quorvane.dir/src/app/quorvane.rc.res
         CMakeFiles/qvcore_base.dir/src/base/text936.cpp.obj
         CMakeFiles/qvwin_app.dir/src/app/main_window_win.cpp.obj)
command -v ninja >/dev/null || fail "ninja is needed to compile single objects (scripts/setup.sh installs it)"
export CCACHE_DISABLE=1
cmake -S "$root" -B "$third" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
for object in "${objects[@]}"; do
  command=$(ninja -C "$third" -t commands "$object" | tail -n 1)
  (cd "$third" && mkdir -p "$(dirname "$object")" && sh -c "$command") ||
    fail "compiling $object in the third folder failed"
done
cmake --build "$third" --target qv_skin >/dev/null
unset CCACHE_DISABLE
# (The skin library's object names its options in another order through the
# cache, which passes the input charset last; the DLL, stripped, is the same.)
objects+=(qvskin.dll)
for object in "${objects[@]}"; do
  [ -f "$first/$object" ] || fail "the first build has no $object"
  cmp "$first/$object" "$third/$object" ||
    fail "$object compiled anew in another folder differs from the first build's"
done
echo "release: ${#objects[@]} objects compiled anew in a third folder equal the first build's"

num() { sed -n "s/^#define QV_VERSION_$1 \([0-9][0-9]*\)\$/\1/p" "$root/src/version.h"; }
name="quorvane-$(num MAJOR).$(num MINOR).$(num PATCH)-win32"
zip_a="$work/dist-a/$name.zip"
zip_b="$work/dist-second-build-folder/$name.zip"
[ -f "$zip_a" ] || fail "no archive $zip_a"
cmp "$zip_a" "$zip_b" || fail "two builds of one commit gave different archives"
cmp "$work/dist-a/$name.debug" "$work/dist-second-build-folder/$name.debug" ||
  fail "two builds gave different debug files"
echo "release: two builds are byte-identical ($(stat -c %s "$zip_a") bytes)"

# Contents, in order; the guide's name in GBK (see package.sh).
guide=$(printf '使用说明.txt' | iconv -f UTF-8 -t GBK)
expected=$(printf '%s\n' quorvane.exe "$guide" LICENSE.txt SHA256SUMS)
actual=$(unzip -Z1 "$zip_a")
[ "$actual" = "$expected" ] || fail "archive lists: $(printf '%s' "$actual" | tr '\n' ' ')"
# No extra fields (owners, times) and no UTF-8 flag; every file's time is the commit's.
grep -q "length of extra field: *[1-9]" <<<"$(unzip -Z -v "$zip_a")" && fail "extra fields in the archive"
# A zip keeps times in steps of two seconds, and zip rounds an odd second up
# (a commit at 11:41:59 is stored as 11:42:00).
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 1767225600)}
stamp=$(TZ=UTC date -d "@$((epoch + epoch % 2))" +%Y%m%d.%H%M%S)
unzip -Z -T "$zip_a" | awk -v s="$stamp" 'NR>1 && /^[-d]/ { if ($7 != s) bad=1 } END { exit bad }' ||
  fail "a file time in the archive is not the commit's ($stamp)"

unpacked="$work/unpacked"
mkdir -p "$unpacked"
(cd "$unpacked" && LC_ALL=C unzip -q "$zip_a")

# The program: 32-bit, stripped, naming its debug file; the debug file holds the debug information.
exe="$unpacked/quorvane.exe"
grep -q "file format pei-i386" <<<"$(i686-w64-mingw32-objdump -f "$exe")" || fail "quorvane.exe is not a 32-bit program"
headers=$(i686-w64-mingw32-objdump -h "$exe")
grep -q "\.debug_" <<<"$headers" && fail "quorvane.exe still carries debug sections"
grep -q "\.gnu_debuglink" <<<"$headers" || fail "quorvane.exe does not name its debug file"
i686-w64-mingw32-objcopy --dump-section .gnu_debuglink="$work/debuglink" "$exe" "$work/exe-copy"
link=$(head -c 200 "$work/debuglink" | tr -d '\0')
case "$link" in "$name.debug"*) ;; *) fail "quorvane.exe names '$link' as its debug file" ;; esac
grep -q "\.debug_info" <<<"$(i686-w64-mingw32-objdump -h "$work/dist-a/$name.debug")" ||
  fail "the debug file holds no debug information"
for f in "$exe" "$work/dist-a/$name.debug"; do
  pe=$(i686-w64-mingw32-objdump -p "$f")
  grep -q "Time/Date.*1970" <<<"$pe" || fail "$(basename "$f") has a time stamp"
done

# Text files: CR LF line ends, the guide UTF-8 with BOM.
for f in "$guide" LICENSE.txt SHA256SUMS; do
  lf=$(tr -cd '\n' < "$unpacked/$f" | wc -c)
  crlf=$(grep -c $'\r$' "$unpacked/$f" || true)
  [ "$lf" -gt 0 ] && [ "$lf" = "$crlf" ] || fail "$f: $lf lines, $crlf of them with CR LF"
done
[ "$(head -c 3 "$unpacked/$guide" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "the guide has no UTF-8 BOM"
iconv -f UTF-8 -t UTF-8 "$unpacked/$guide" >/dev/null || fail "the guide is not UTF-8"
grep -q "quorvane.exe" "$unpacked/$guide" || fail "the guide does not say how to start the program"
cmp <(tr -d '\r' < "$unpacked/LICENSE.txt") "$root/LICENSE" || fail "LICENSE.txt is not the licence"

# The digests, under the names the files have on a Chinese Windows.
while IFS= read -r line; do
  line=${line%$'\r'}
  sum=${line%%  *}
  file=${line#*  }
  stored=$file
  [ "$file" = "使用说明.txt" ] && stored=$guide
  [ -f "$unpacked/$stored" ] || fail "SHA256SUMS names '$file', which is not in the archive"
  [ "$(sha256sum < "$unpacked/$stored" | cut -d' ' -f1)" = "$sum" ] || fail "digest of $file differs"
done < "$unpacked/SHA256SUMS"
[ "$(grep -c . "$unpacked/SHA256SUMS")" = 3 ] || fail "SHA256SUMS should list the three other files"

(cd "$work/dist-a" && sha256sum -c --quiet SHA256SUMS) || fail "dist/SHA256SUMS does not match"
echo "release: $name.zip checked; quorvane.exe $(stat -c %s "$exe") bytes (stripped)"
