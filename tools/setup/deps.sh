#!/usr/bin/env bash
# Fetches zlib (for minizip), zstd and libpng from Debian's source packages and builds
# them as static libraries for both flavours into build/deps/<flavour>, and for
# the host into build/deps/native (the payload tool's Linux build).
# With flavours as arguments only those; "fuzz" is the host's with clang, the
# address sanitizer and the fuzzer's coverage (tools/fuzz/run.sh asks for it).
# Idempotent: a flavour whose stamp names the current build configuration
# (cmake/deps/) is skipped; a changed configuration builds it again. The two
# fetches, and the flavours, run side by side: each alone mostly waits (on the
# archive, on configure steps that use one core).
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
fetch libzstd 'libzstd-*/lib/zstd.h' &
zstd_fetch=$!
fetch libpng1.6 'libpng1.6-*/png.c' &
wait_all "deps: fetching the sources" "$zlib_fetch" "$zstd_fetch" $!
zsrc=$(dirname "$(dirname "$(compgen -G "$src/zlib-*/contrib/minizip/unzip.c" | head -n1)")")
zsrc=$(dirname "$zsrc")
psrc=$(dirname "$(compgen -G "$src/libpng1.6-*/png.c" | head -n1)")
zstdsrc=$(dirname "$(dirname "$(compgen -G "$src/libzstd-*/lib/zstd.h" | head -n1)")")

config=$(cat "$top"/cmake/deps/* | sha1sum | cut -c1-12)
build_flavour() {
  local flavour=$1 toolchain=()
  echo "deps: building minizip, zstd (and libpng for Windows) for $flavour" >&2
  case $flavour in
    native) ;;
    # minizip and zstd's decoder read the hostile bytes too: their memory
    # errors count and their branches guide the fuzzer. zlib is fuzzed by
    # others and stays as Debian built it.
    fuzz) toolchain=(-DCMAKE_C_COMPILER=clang -DCMAKE_C_FLAGS="-g -fsanitize=address,fuzzer-no-link"
                     -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address) ;;
    *) toolchain=(-DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-$flavour.cmake" -DPNG_SRC="$psrc") ;;
  esac
  rm -rf "${deps:?}/build-$flavour" "${deps:?}/$flavour"
  cmake -S "$top/cmake/deps" -B "$deps/build-$flavour" -DCMAKE_BUILD_TYPE=Release "${toolchain[@]}" \
    -DCMAKE_INSTALL_PREFIX="$deps/$flavour" -DZLIB_SRC="$zsrc" -DZSTD_SRC="$zstdsrc" >/dev/null
  cmake --build "$deps/build-$flavour" -j"$(nproc)" >/dev/null
  cmake --install "$deps/build-$flavour" >/dev/null
  echo "$config" >"$deps/$flavour/.built"
}

flavours=("$@")
[ $# -gt 0 ] || flavours=(x86 x64 native)
builds=()
for flavour in "${flavours[@]}"; do
  [ "$(cat "$deps/$flavour/.built" 2>/dev/null)" = "$config" ] && continue
  build_flavour "$flavour" &
  builds+=($!)
done
wait_all "deps: building" "${builds[@]}"
