#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine (run as root), and
# unpacks the sources of the C libraries that the Windows build compiles itself.
# Idempotent: a second run installs and downloads nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(cmake ninja-build g++ pkg-config dpkg-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  nlohmann-json3-dev libutf8proc-dev libpng-dev zlib1g-dev
  libbrotli-dev libcpp-httplib-dev
  g++-mingw-w64-x86-64-posix wine64 wine
  chromium fonts-dejavu-core
  xvfb xauth x11-apps imagemagick curl)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The page tests run on Node.js with npm; machine images usually bring a newer
# Node.js, so Debian's is installed only when there is none.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "setup: installing nodejs npm"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends nodejs npm >/dev/null
fi

# Sources of the libraries that Debian ships only for Linux, for the Windows build.
deps="$root/build/windows-deps"
mkdir -p "$deps"
# source package:folder prefix of its unpacked tarball
sources=(utf8proc:utf8proc zlib:zlib libpng1.6:libpng cpp-httplib:cpp-httplib brotli:brotli)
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
    apt-get update -qq
  fi
  (cd "$deps" && for s in "${sources[@]}"; do
     package=${s%%:*}
     compgen -G "${s#*:}-*/" >/dev/null && continue
     apt-get source --download-only -qq "$package" 2>&1 | grep -v unsandboxed || true
     tarball=$(ls "${package}"_*.orig.tar.* | head -n 1)
     # Unpacked under the folder name the build looks for (prefix-version), as
     # some tarballs name their top folder otherwise.
     version=$(basename "$tarball" | sed -E 's/^[^_]+_(.*)\.orig\.tar\..*$/\1/')
     folder="${s#*:}-$version"
     mkdir -p "$folder" && tar -xf "$tarball" -C "$folder" --strip-components=1
   done)
fi
