#!/usr/bin/env bash
# Usage: build.sh FLAVOUR [TARGET...]   (FLAVOUR: x86, x64 or native)
# Builds TARGETs, or everything, in build/FLAVOUR. The tree is configured once,
# always with the tests on, whichever make goal comes first: `make demo` builds
# a few targets of the very tree that `make build` and `make test` later
# complete, so nothing is configured or compiled twice.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
flavour=$1
shift
tree=$top/build/$flavour

if [ ! -f "$tree/CMakeCache.txt" ]; then
  toolchain=()
  [ "$flavour" = native ] || toolchain=(-DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-$flavour.cmake")
  cmake -S "$top" -B "$tree" -DTOLVANE_TESTS=ON "${toolchain[@]}" >/dev/null
fi
# The installer's version (make build VERSION=a.b.c.d), kept by the tree until
# it is given again.
[ -z "${VERSION:-}" ] || cmake "$tree" -DTOLVANE_VERSION="$VERSION" >/dev/null

targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$tree" -j"${JOBS:-$(nproc)}" "${targets[@]}" -- --no-print-directory -s
