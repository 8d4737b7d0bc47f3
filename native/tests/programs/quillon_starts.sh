#!/usr/bin/env bash
# quillon as the autostart entry starts it (in the background, so that no
# browser opens): it serves the settings page behind its launch address, a
# second start ends at once with code 0 and no output, and the tray's "quit"
# (through the control channel) ends it with code 0.
#   quillon_starts.sh RUNNER QUILLON     (RUNNER: "" natively, or "wine")
# Under Wine the program needs a display for its windows: run the script inside
# xvfb-run. Its Wine prefix is its own, since other tests end theirs with
# wineserver -k, which would end this program too.
set -uo pipefail
runner=$1
exe=$2
if [ "$runner" = wine ]; then
  root=$(cd "$(dirname "$0")/../../.." && pwd)
  export WINEPREFIX="$root/build/wineprefix-program" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  wine cmd /c exit >/dev/null 2>&1 || true
fi
dir=$(mktemp -d)
first=
cleanup() {
  [ -n "$first" ] && kill "$first" 2>/dev/null
  [ "$runner" = wine ] && wineserver -k 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; echo "--- output"; cat "$dir/out" 2>/dev/null; echo "--- errors"; cat "$dir/err" 2>/dev/null; exit 1; }

cmd=("$exe")
[ -n "$runner" ] && cmd=("$runner" "$exe")
# Waits up to a minute for the command to succeed.
eventually() { for _ in $(seq 600); do "$@" && return 0; sleep 0.1; done; return 1; }

secret=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
lock=(--instance-lock "$dir/quillon.lock")
[ -n "$runner" ] && lock=()
QUILLON_CONTROL_SECRET=$secret "${cmd[@]}" --background --page-port 0 --no-browser "${lock[@]}" </dev/null >"$dir/out" 2>"$dir/err" &
first=$!

eventually grep -q "Quillon settings page: " "$dir/out" || fail "no settings page address"
url=$(sed -n 's/.*Quillon settings page: \([^[:space:]]*\).*/\1/p' "$dir/out" | head -1)
origin=${url%%/__launch*}

page=$(curl -s -L -c "$dir/cookies" -b "$dir/cookies" "$url") || fail "the launch address did not answer"
grep -qi "<html" <<<"$page" || fail "the launch address gave no page: $page"

second_out=$(timeout 60 "${cmd[@]}" --page-port 0 --no-browser "${lock[@]}" </dev/null 2>&1)
second_code=$?
[ "$second_code" = 0 ] || fail "a second instance ended with $second_code"
# Wine's own diagnostics are no output of the program.
second_out=$(grep -v '^wine' <<<"$second_out" || true)
[ -z "$second_out" ] || fail "a second instance said: $second_out"
kill -0 "$first" 2>/dev/null || fail "the first instance is gone"

control() { curl -s -X POST -H "X-Quillon-Control: $secret" -H "Content-Type: application/json" -d "$2" "$origin/__control/$1"; }
state=$(control state '{}')
grep -q '"main":{[^}]*"visible":false' <<<"$state" || fail "the settings window is shown: $state"
control tray-menu '{"id":"quit"}' >/dev/null
for _ in $(seq 600); do kill -0 "$first" 2>/dev/null || break; sleep 0.1; done
wait "$first"
code=$?
first=
[ "$code" = 0 ] || fail "quit ended with $code"
echo "quillon started, served its page, kept to one instance and quit"
