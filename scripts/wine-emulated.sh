#!/usr/bin/env bash
# 32-bit Wine by the emulation route (scripts/emulation.sh): the Wine program
# "$@" in a namespace where i386 binaries run under qemu-i386. The project's
# scripts call it as Wine (QV_WINE, env.sh) where that route is taken.
exec bash "$(dirname "$0")/emulation.sh" run wine "$@"
