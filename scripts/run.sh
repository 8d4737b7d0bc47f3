#!/usr/bin/env bash
# Builds the program for Linux and starts it: on Linux the keyboard side runs
# on the stand-in desktop, driven by quillon-desk (an interactive typing pad on
# a terminal, or a key script given as an argument).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake -S native -B build/linux -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build/linux quillon-desk >/dev/null
exec build/linux/src/quillon-desk "$@"
