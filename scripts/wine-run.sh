#!/usr/bin/env bash
# Runs a Windows program of the build under Wine in the project's prefix.
# CTest uses it as the emulator of the cross build.
source "$(dirname "$0")/env.sh"
# Folders of this run only, removed when the program ends.
own_folders=()
# Test programs work in a Linux temporary folder of their own, seen through
# drive Z: (a folder browser that a test opens there then shows only the
# test's own folders, not whatever else the machine keeps in /tmp).
if [ -z "${QV_TEST_TMP:-}" ]; then
  test_tmp=$(mktemp -d "${TMPDIR:-/tmp}/qv-tests.XXXXXX")
  own_folders+=("$test_tmp")
  QV_TEST_TMP="Z:$(printf '%s' "$test_tmp" | tr / '\\')"
  export QV_TEST_TMP
fi
# The recycle bin of a test run is a trash folder of its own (Wine puts recycled
# items into the freedesktop trash under XDG_DATA_HOME).
if [ -z "${QV_KEEP_TRASH:-}" ]; then
  XDG_DATA_HOME=$(mktemp -d "${TMPDIR:-/tmp}/qv-data.XXXXXX")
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
