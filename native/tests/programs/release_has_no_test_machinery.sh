#!/usr/bin/env bash
# The program a user installs carries no stand-in and no control channel:
# none of their symbols is linked in, and a control request with the secret
# given in both ways is refused like any unknown address.
#   release_has_no_test_machinery.sh NM QUILLON_EXE     (run inside xvfb-run)
set -uo pipefail
nm=$1
exe=$2
fail() { echo "FAILED: $*"; echo "--- output"; cat "$dir/out" 2>/dev/null; exit 1; }

symbols=$("$nm" -C "$exe" | grep -i -E 'standin|control_channel|handle_control|ControlDesk' | head -5)
[ -z "$symbols" ] || { echo "FAILED: test machinery linked in:"; echo "$symbols"; exit 1; }

root=$(cd "$(dirname "$0")/../../.." && pwd)
export WINEPREFIX="$root/build/wineprefix-release" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine cmd /c exit >/dev/null 2>&1 || true
dir=$(mktemp -d)
first=
cleanup() {
  [ -n "$first" ] && kill "$first" 2>/dev/null
  wineserver -k 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
secret=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
QUILLON_CONTROL_SECRET=$secret wine "$exe" --background --page-port 0 --no-browser --control-secret "$secret" \
  </dev/null >"$dir/out" 2>&1 &
first=$!
for _ in $(seq 600); do grep -q "Quillon settings page: " "$dir/out" && break; sleep 0.1; done
url=$(sed -n 's/.*Quillon settings page: \([^[:space:]]*\).*/\1/p' "$dir/out" | head -1)
[ -n "$url" ] || fail "no settings page address"
origin=${url%%/__launch*}
status=$(curl -s -o "$dir/answer" -w '%{http_code}' -X POST -H "X-Quillon-Control: $secret" \
  -H "Content-Type: application/json" -d '{}' "$origin/__control/state")
case "$status" in
  2*) fail "a control request was answered ($status): $(cat "$dir/answer")" ;;
esac
echo "the release program links no stand-in and refused the control request ($status)"
