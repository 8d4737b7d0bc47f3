#!/usr/bin/env bash
# Installs what building, testing and running need on a Debian machine (run as
# root). Idempotent: a second run installs and downloads nothing.
#   setup.sh [--windows] [--pages]
#   (no option)  the Linux build, its tests and the program (scripts/run.sh):
#                Chromium for its settings window, zenity for its file dialogs,
#                xclip for the desktop's clipboard; clang-format for the house
#                format of the native sources (scripts/format.sh)
#   --windows    also the cross compiler, Wine, the virtual X display, and the
#                sources of the C libraries the Windows build compiles itself
#   --pages      also Node.js and npm, for the browser tests of the pages
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

windows=0
pages=0
for option in "$@"; do
  case $option in
    --windows) windows=1 ;;
    --pages) pages=1 ;;
    *) echo "setup: unknown option $option (setup.sh [--windows] [--pages])" >&2; exit 2 ;;
  esac
done

packages=(cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  nlohmann-json3-dev libutf8proc-dev libpng-dev zlib1g-dev
  libbrotli-dev libmicrohttpd-dev libcpp-httplib-dev
  chromium fonts-dejavu-core curl zenity xclip clang-format)
if [ $windows = 1 ]; then
  packages+=(dpkg-dev g++-mingw-w64-x86-64-posix wine64 wine xvfb xauth x11-apps imagemagick)
fi

# Installs the packages, showing apt's progress: a first run takes minutes.
install_packages() {
  echo "setup: installing $*"
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$@"
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  install_packages "${missing[@]}"
fi

# The page tests run on Node.js with npm; machine images usually bring a newer
# Node.js, so Debian's is installed only when there is none.
if [ $pages = 1 ] && { ! command -v node >/dev/null || ! command -v npm >/dev/null; }; then
  install_packages nodejs npm
fi

[ $windows = 1 ] || exit 0

# Sources of the libraries that Debian ships only for Linux, for the Windows build.
deps="$root/build/windows-deps"
mkdir -p "$deps"
# source package:folder prefix of its unpacked tarball
sources=(utf8proc:utf8proc zlib:zlib libpng1.6:libpng cpp-httplib:cpp-httplib brotli:brotli
  libmicrohttpd:libmicrohttpd)
need_download=0
for s in "${sources[@]}"; do
  compgen -G "$deps/${s#*:}-*/" >/dev/null || need_download=1
done
if [ $need_download = 1 ]; then
  if ! compgen -G "/etc/apt/sources.list.d/quillon-deb-src.*" >/dev/null; then
    # Source packages from the main archive only: the security archive keeps no
    # original tarball of packages it did not patch.
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      awk 'BEGIN{RS=""; ORS="\n\n"} NR==1' /etc/apt/sources.list.d/debian.sources \
        | sed -e 's/^Types: deb$/Types: deb-src/' > /etc/apt/sources.list.d/quillon-deb-src.sources
    else
      for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        if [ -f "$list" ]; then grep -h -E '^deb ' "$list" || true; fi
      done | { grep -v -- '-security' || true; } | sed -e 's/^deb /deb-src /' \
        > /etc/apt/sources.list.d/quillon-deb-src.list
    fi
    echo "setup: reading the lists of Debian source packages"
    apt-get update -q
  fi
  (cd "$deps" && for s in "${sources[@]}"; do
     package=${s%%:*}
     compgen -G "${s#*:}-*/" >/dev/null && continue
     echo "setup: fetching the source of $package for the Windows build"
     apt-get source --download-only -qq "$package" 2>&1 | grep -v unsandboxed || true
     tarball=$(ls "${package}"_*.orig.tar.* | head -n 1)
     # Unpacked under the folder name the build looks for (prefix-version), as
     # some tarballs name their top folder otherwise; unpacked aside first, so
     # that an unpacking cut short is not taken for a whole one by the next run.
     version=$(basename "$tarball" | sed -E 's/^[^_]+_(.*)\.orig\.tar\..*$/\1/')
     folder="${s#*:}-$version"
     rm -rf ".unpacking-$folder"
     mkdir ".unpacking-$folder"
     tar -xf "$tarball" -C ".unpacking-$folder" --strip-components=1
     mv ".unpacking-$folder" "$folder"
   done)
fi
