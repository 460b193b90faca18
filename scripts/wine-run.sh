#!/usr/bin/env bash
# Runs a Windows program of the build under Wine in the project's prefix.
# CTest uses it as the emulator of the cross build.
source "$(dirname "$0")/env.sh"
# Test programs work in a Linux temporary folder, seen through drive Z:.
if [ -z "${QV_TEST_TMP:-}" ]; then
  QV_TEST_TMP="Z:$(printf '%s' "${TMPDIR:-/tmp}" | tr / '\\')"
  export QV_TEST_TMP
fi
# The recycle bin of a test run is a trash folder of its own (Wine puts recycled
# items into the freedesktop trash under XDG_DATA_HOME).
if [ -z "${QV_KEEP_TRASH:-}" ]; then
  XDG_DATA_HOME=$(mktemp -d "${TMPDIR:-/tmp}/qv-data.XXXXXX")
  export XDG_DATA_HOME
fi
exec "$QV_WINE" "$@"
