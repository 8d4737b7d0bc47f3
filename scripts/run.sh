#!/usr/bin/env bash
# Builds the programs for Linux and starts quillon: on Linux the whole program
# runs on the stand-in desktop, its settings page in a Chromium window, its
# settings in ~/.config/quillon/settings.json and the terminal as its typing
# pad (Ctrl+O shows the settings window again, Ctrl+Q quits). Arguments go to
# quillon (quillon --help lists them).
# Each step says what it does, as a first run installs packages and builds
# from scratch for some minutes; the Windows build's needs are left alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
echo "== Packages for the Linux build (a first run installs them)"
bash scripts/setup.sh
echo "== Building quillon for Linux (a first build takes some minutes)"
cmake -S native -B build/linux -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build/linux quillon quillon-desk
echo "== Starting quillon"
exec build/linux/src/quillon "$@"
