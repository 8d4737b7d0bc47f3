#!/usr/bin/env bash
# Builds everything (Linux and Windows) and runs every test: the native tests
# on Linux, the same tests built for Windows under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

echo "== Packages and the Windows build's library sources (a first run installs them)"
bash scripts/setup.sh --windows --pages

jobs=$(nproc)
echo "== Layout: includes go one way"
bash scripts/check_layout.sh
echo "== Format: native sources in the house format"
bash scripts/format.sh --check

echo "== Linux build"
cmake -S native -B build/linux -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build/linux -j "$jobs"
echo "== Linux tests"
ctest --test-dir build/linux --output-on-failure -j "$jobs"

echo "== Windows build (mingw-w64)"
cmake -S native -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/native/cmake/mingw-w64.cmake" \
  -DQUILLON_WINDOWS_DEPS="$root/build/windows-deps" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/wine-run.sh" >/dev/null
ninja -C build/windows -j "$jobs"
echo "== Windows tests (Wine)"
# The first start creates the prefix; do it once before the tests run side by side.
scripts/wine-run.sh cmd /c exit >/dev/null 2>&1 || true
ctest --test-dir build/windows --output-on-failure -j "$jobs"

echo "== Page tests (Chromium)"
bash scripts/test_pages.sh

echo "== The program with its pages (Chromium)"
bash scripts/test_pages.sh app
