#!/usr/bin/env bash
# The native program's folders depend one way. Prints each include that goes
# the wrong way and exits with 1 when there is one.
#   keyboard/          the portable driver: no app, hook adapters, commands,
#                      shell, programs, test machinery or platform implementation
#   hook/              the keyboard side's adapters: nothing of the application
#                      that owns them (app, commands, shell, programs, page host,
#                      app configuration); they get what they use as a record
#   the core libraries (text, settings, the engine, encoding) and the ports
#                      (platform/): nothing of the program around them
#   testing/           the stand-ins and the control channel: included only by
#                      testing/ itself, the programs and the tests
set -uo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)/native/src"
cd "$src" || exit 2
found=0

# forbid FOLDERS PATTERN WHY: no file in FOLDERS includes a header matching PATTERN.
forbid() {
  local folders=$1 pattern=$2 why=$3 hits
  # shellcheck disable=SC2086
  hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"($pattern)/" $folders \
           --include='*.h' --include='*.cpp' 2>/dev/null)
  if [ -n "$hits" ]; then
    echo "$why:"
    sed 's/^/  /' <<<"$hits"
    found=1
  fi
}

upper="app|hook|commands|shell|programs|testing|page_host|app_config"
forbid "keyboard" "$upper|platform/win32|platform/posix" "keyboard/ is the portable driver and reaches nothing around it"
forbid "hook" "app|commands|shell|programs|page_host|app_config" \
  "hook/ holds the keyboard side's adapters and reaches nothing of the application that owns them"
forbid "text settings vnsyllable telex english abbreviation encoding" "$upper|keyboard|platform/win32|platform/posix" \
  "a core library reaches into the program around it"
forbid "platform" "$upper|keyboard" "the ports reach into the program"
forbid "app hook commands shell page_host app_config platform keyboard" "testing" \
  "only the tests, the programs and testing/ itself include the test machinery"

if [ "$found" = 0 ]; then echo "layout: every include goes the right way"; fi
exit "$found"
