#!/usr/bin/env bash
# Runs the browser tests of the web pages (src/) in Debian's Chromium, driven by
# playwright-core at the version pinned in the suite's package-lock.json.
# The page suite leaves screenshots of the pages in build/page-screenshots.
# Both suites run the whole Linux program, built in build/linux.
#   test_pages.sh [SUITE]   SUITE: a folder of tests/ ("pages" by default, or "app")
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/setup.sh" --pages
# playwright-core and the test runner's options need Node.js 20 or newer;
# Debian 12's own Node.js, which setup.sh installs where there is none, is 18.
if [ "$(node -p 'process.versions.node.split(".")[0]')" -lt 20 ]; then
  echo "test_pages: the page tests need Node.js 20 or newer; this is $(node --version)" >&2
  exit 1
fi
# The scripts the pages run are valid JavaScript (the page bridge is packed
# into the program as it is, so a syntax error would only show in a browser).
node --check "$root/src/bridge.js"
node --check "$root/src/main.js"
cd "$root/tests/${1:-pages}"
if [ ! -d node_modules/playwright-core ] || ! npm ls --silent playwright-core >/dev/null 2>&1; then
  npm ci --no-audit --no-fund --loglevel=error
fi
node --test --test-concurrency=1 *.test.mjs
