#!/usr/bin/env bash
# Runs the browser tests of the web pages (src/) in Debian's Chromium, driven by
# playwright-core at the version pinned in the suite's package-lock.json.
# The page suite leaves screenshots of the pages in build/page-screenshots.
# Both suites run the whole Linux program, built in build/linux.
#   test_pages.sh [SUITE]   SUITE: a folder of tests/ ("pages" by default, or "app")
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

bash "$root/scripts/setup.sh" --pages
cd "$root/tests/${1:-pages}"
if [ ! -d node_modules/playwright-core ] || ! npm ls --silent playwright-core >/dev/null 2>&1; then
  npm ci --no-audit --no-fund --loglevel=error
fi
node --test --test-concurrency=1 *.test.mjs
