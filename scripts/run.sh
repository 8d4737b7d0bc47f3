#!/usr/bin/env bash
# Builds the programs for Linux and starts quillon: on Linux the whole program
# runs on the stand-in desktop, its settings page in Chromium and the terminal
# as its typing pad. Arguments go to quillon (quillon --help lists them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake -S native -B build/linux -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build/linux quillon quillon-desk
exec build/linux/src/quillon "$@"
