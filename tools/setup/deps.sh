#!/usr/bin/env bash
# Fetches zlib (for minizip) and libpng from Debian's source packages and builds
# them as static libraries for both flavours into build/deps/<flavour>, and for
# the host into build/deps/native (the payload tool's Linux build).
# Idempotent: a flavour whose stamp exists is skipped. The two fetches, and the
# three flavours, run side by side: each alone mostly waits (on the archive, on
# configure steps that use one core).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
deps=$top/build/deps
src=$deps/src
mkdir -p "$src"
. "$top/tools/setup/jobs.sh"

fetch() { # package name, folder glob
  local pkg=$1 glob=$2
  compgen -G "$src/$glob" >/dev/null && return
  echo "deps: fetching the source of $pkg" >&2
  # The security archive does not always carry the sources; the release suite does.
  (cd "$src" && { apt-get source -qq "$pkg" >/dev/null 2>&1 ||
                  apt-get source -qq "$pkg/$(. /etc/os-release && echo "$VERSION_CODENAME")" >/dev/null; })
}

fetch zlib 'zlib-*/contrib/minizip/unzip.c' &
zlib_fetch=$!
fetch libpng1.6 'libpng1.6-*/png.c' &
wait_all "deps: fetching the sources" "$zlib_fetch" $!
zsrc=$(dirname "$(dirname "$(compgen -G "$src/zlib-*/contrib/minizip/unzip.c" | head -n1)")")
zsrc=$(dirname "$zsrc")
psrc=$(dirname "$(compgen -G "$src/libpng1.6-*/png.c" | head -n1)")

build_flavour() {
  local flavour=$1 windows=()
  echo "deps: building minizip (and libpng for Windows) for $flavour" >&2
  [ "$flavour" = native ] ||
    windows=(-DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-$flavour.cmake" -DPNG_SRC="$psrc")
  cmake -S "$top/cmake/deps" -B "$deps/build-$flavour" -DCMAKE_BUILD_TYPE=Release "${windows[@]}" \
    -DCMAKE_INSTALL_PREFIX="$deps/$flavour" -DZLIB_SRC="$zsrc" >/dev/null
  cmake --build "$deps/build-$flavour" -j"$(nproc)" >/dev/null
  cmake --install "$deps/build-$flavour" >/dev/null
  touch "$deps/$flavour/.built"
}

builds=()
for flavour in x86 x64 native; do
  [ -f "$deps/$flavour/.built" ] && continue
  build_flavour "$flavour" &
  builds+=($!)
done
wait_all "deps: building" "${builds[@]}"
