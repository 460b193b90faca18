#!/usr/bin/env bash
# Runs a Windows program of the build under Wine in the project's prefix.
# CTest uses it as the emulator of the cross build.
source "$(dirname "$0")/env.sh"
# Test programs work in a Linux temporary folder, seen through drive Z:.
if [ -z "${QV_TEST_TMP:-}" ]; then
  QV_TEST_TMP="Z:$(printf '%s' "${TMPDIR:-/tmp}" | tr / '\\')"
  export QV_TEST_TMP
fi
exec "$QV_WINE" "$@"
