#!/usr/bin/env bash
# Runs a Windows program of the build under Wine in the project's prefix.
# CTest uses it as the emulator of the cross build.
source "$(dirname "$0")/env.sh"
# Folders of this run only, removed when the program ends. They lie in
# /var/tmp, not /tmp: a folder browser that a test opens on its folder lists
# every folder beside each one on the path, and /tmp holds hundreds on a
# machine that runs much (listing them under the load of a compilation took the
# browser over 30 s).
own_folders=()
runs_dir=/var/tmp
[ -d "$runs_dir" ] && [ -w "$runs_dir" ] || runs_dir=${TMPDIR:-/tmp}
# Test programs work in a Linux temporary folder of their own, seen through
# drive Z:.
if [ -z "${QV_TEST_TMP:-}" ]; then
  test_tmp=$(mktemp -d "$runs_dir/qv-tests.XXXXXX")
  own_folders+=("$test_tmp")
  QV_TEST_TMP="Z:$(printf '%s' "$test_tmp" | tr / '\\')"
  export QV_TEST_TMP
fi
# The recycle bin of a test run is a trash folder of its own (Wine moves
# recycled items into the freedesktop trash under XDG_DATA_HOME), on the same
# file system as the tests' folder.
if [ -z "${QV_KEEP_TRASH:-}" ]; then
  XDG_DATA_HOME=$(mktemp -d "$runs_dir/qv-data.XXXXXX")
  own_folders+=("$XDG_DATA_HOME")
  export XDG_DATA_HOME
fi
if [ ${#own_folders[@]} -eq 0 ]; then
  exec "$QV_WINE" "$@"
fi
"$QV_WINE" "$@"
rc=$?
rm -rf "${own_folders[@]}"
exit $rc
