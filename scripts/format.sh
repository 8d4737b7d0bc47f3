#!/usr/bin/env bash
# Formats the native C++ sources and headers in the house format (.clang-format
# at the repository's root), or checks that they are in it.
#   format.sh           rewrites every file that is not in the house format
#   format.sh --check   changes nothing; names each file that is not in the
#                       house format and exits with 1 when there is one
# The files are those git knows under native/ (tracked, or new and not ignored),
# so build folders are never touched. Other clang-format versions lay some
# lines out differently, so only the one the format was chosen with is used;
# CLANG_FORMAT names another binary of that version.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

check=0
case ${1:-} in
  --check) check=1 ;;
  "") ;;
  *) echo "format: unknown option $1 (format.sh [--check])" >&2; exit 2 ;;
esac

clang_format=${CLANG_FORMAT:-clang-format}
wanted=14
if ! command -v "$clang_format" >/dev/null; then
  echo "format: $clang_format is missing (bash scripts/setup.sh installs it)" >&2
  exit 2
fi
version=$("$clang_format" --version | sed -nE 's/.*version ([0-9]+)\..*/\1/p')
if [ "$version" != "$wanted" ]; then
  echo "format: the house format is clang-format $wanted's; $clang_format is version ${version:-unknown}" >&2
  exit 2
fi

# NUL-separated, sorted, existing files only (a file deleted but still in the
# index is skipped).
list_files() {
  git ls-files -z --cached --others --exclude-standard -- \
      'native/*.cpp' 'native/*.h' 'native/*.hpp' 'native/*.cc' 'native/*.inl' \
    | sort -z -u \
    | while IFS= read -r -d '' f; do [ -f "$f" ] && printf '%s\0' "$f"; done
}

jobs=$(nproc 2>/dev/null || echo 2)
if [ $check = 0 ]; then
  list_files | xargs -0 -r -n 40 -P "$jobs" "$clang_format" --style=file -i
  exit 0
fi

# --dry-run names each file it would change in a warning of its own kind; one
# process, so that the warnings of different files never interleave.
unformatted=$(list_files | xargs -0 -r "$clang_format" --style=file --dry-run 2>&1 \
  | sed -nE 's/^(native\/[^:]+):[0-9]+:[0-9]+: (warning|error): code should be clang-formatted.*/\1/p' | sort -u) \
  || { echo "format: $clang_format failed on a native source" >&2; exit 2; }
if [ -n "$unformatted" ]; then
  echo "format: not in the house format (bash scripts/format.sh rewrites them):"
  sed 's/^/  /' <<<"$unformatted"
  exit 1
fi
echo "format: every native source is in the house format"
