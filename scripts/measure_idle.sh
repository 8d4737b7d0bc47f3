#!/usr/bin/env bash
# Counts the context switches of the whole program while nothing happens:
# starts quillon in the background (no page open, no browser), waits until
# its page host answers, then reads the switches of every thread of the
# process over SECONDS and prints them per second.
#   measure_idle.sh linux|windows [SECONDS]
# windows: build/windows/src/quillon.exe under Wine on a virtual display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
side=${1:?linux or windows}
seconds=${2:-60}
port=$((20000 + RANDOM % 20000))
settings=$(mktemp)
echo '{}' > "$settings"

case $side in
  linux) command=("$root/build/linux/src/quillon" --background --no-browser --page-port "$port"
                  --settings "$settings" --instance-lock "$settings.lock") ;;
  windows) command=("$root/scripts/wine-x-run.sh" "$root/build/windows/src/quillon.exe" --background
                    --no-browser --page-port "$port") ;;
  *) echo "measure_idle: linux or windows, not $side" >&2; exit 2 ;;
esac

# The Linux program's typing pad reads standard input: keep it open and silent.
sleep infinity | "${command[@]}" >/dev/null 2>&1 &
started=$!
cleanup() {
  [ -n "${program:-}" ] && kill "$program" 2>/dev/null || true
  kill "$started" 2>/dev/null || true
  rm -f "$settings" "$settings.lock"
}
trap cleanup EXIT

# The host answers a request without the session cookie with 403.
for _ in $(seq 1 3000); do
  code=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/" || true)
  [ "$code" = 403 ] && break
  sleep 0.1
done
[ "$code" = 403 ] || { echo "measure_idle: the page host did not answer on port $port" >&2; exit 1; }

# The process whose command line names the program, among those this script started.
name=$([ "$side" = linux ] && echo "$root/build/linux/src/quillon" || echo 'quillon.exe')
program=""
for pid in $(pgrep -s 0 2>/dev/null || true) $(pgrep -g "$(ps -o pgid= $$ | tr -d ' ')" 2>/dev/null || true); do
  if tr '\0' ' ' 2>/dev/null < "/proc/$pid/cmdline" | grep -q -- "$name"; then
    case $(tr '\0' ' ' 2>/dev/null < "/proc/$pid/cmdline") in
      *wine-x-run*|*xvfb-run*|bash*) continue ;;
    esac
    program=$pid
    break
  fi
done
[ -n "$program" ] || { echo "measure_idle: cannot find the program's process" >&2; exit 1; }

switches() {
  local total=0
  for status in /proc/"$program"/task/*/status; do
    while read -r key value; do
      case $key in voluntary_ctxt_switches:|nonvoluntary_ctxt_switches:) total=$((total + value)) ;; esac
    done < "$status" 2>/dev/null || true
  done
  echo "$total"
}
# Settle: the start itself switches.
sleep 5
threads=$(ls /proc/"$program"/task | wc -l)
first=$(switches)
sleep "$seconds"
last=$(switches)
echo "$side: process $program ($(tr '\0' ' ' 2>/dev/null < /proc/$program/cmdline | cut -c1-60)), $threads threads, $((last - first)) context switches in ${seconds} s" \
  "($(awk -v n=$((last - first)) -v s="$seconds" 'BEGIN { printf "%.2f", n / s }') a second)"
