#!/usr/bin/env bash
# The page host's benchmark side by side with an earlier revision's host, in
# one run: the same benchmark source is built against both, then the two run
# in turn, REPEAT times each.
#   bench_page_host.sh [REVISION] [REPEAT]   (REVISION: main by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
revision=${1:-main}
repeat=${2:-2}
before="$root/build/bench-before"

ninja -C "$root/build/linux" page_host_bench >/dev/null
if [ ! -d "$before/tree" ]; then
  git -C "$root" worktree add --detach "$before/tree" "$revision" >/dev/null
fi
git -C "$before/tree" checkout -q --detach "$revision"
cp "$root/native/bench/page_host_bench.cpp" "$before/tree/native/bench/"
cp "$root/native/tests/page_host/raw_client.h" "$before/tree/native/tests/page_host/"
cmake -S "$before/tree/native" -B "$before/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$before/build" -j4 page_host_bench >/dev/null

for i in $(seq 1 "$repeat"); do
  echo "== before ($revision), run $i"
  "$before/build/bench/page_host_bench" --benchmark_min_time=2 2>&1 | grep -E '^BM_'
  echo "== this tree, run $i"
  "$root/build/linux/bench/page_host_bench" --benchmark_min_time=2 2>&1 | grep -E '^BM_'
done
