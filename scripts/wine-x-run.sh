#!/usr/bin/env bash
# Runs one Windows executable under Wine on a virtual X display of its own
# (xvfb-run), in a prefix of its own: a prefix whose desktop was started
# without a display would keep drawing nowhere. Without xvfb-run the program
# runs without a display (its screen tests then skip).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="$root/build/wineprefix-x"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if ! command -v xvfb-run >/dev/null; then
  unset DISPLAY
  exec wine "$@"
fi
# The first start in a new prefix shows a window for a while; get it over
# with before the program looks at the screen. Both runs share one display.
# Several people's tests may start displays at once: start looking for a free
# display number at a random one, so that two runs seldom race for the same.
exec xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 1024x768x24 -nolisten tcp" bash -c '
  wine cmd /c exit >/dev/null 2>&1 || true
  wine "$@"
  status=$?
  wineserver -k 2>/dev/null || true
  exit $status' wine-x-run "$@"
