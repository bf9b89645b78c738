#!/usr/bin/env bash
# The fuzzers' seed corpus, made afresh: the unpacking tests' valid and
# damaged archives (fuzz_seeds), and a few real payloads of the same small
# tree made by tolvane-pack (a ZIP and two solid ones) and by Info-ZIP's zip.
# make_corpus.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$1 out=$2
rm -rf "$out" && mkdir -p "$out"
"$build/fuzz_seeds" "$out" 200

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/src/data/深层" "$tree/src/empty"
printf 'exe' >"$tree/src/Tolvane.exe"
printf '' >"$tree/src/data/empty.txt"
printf '说明' >"$tree/src/data/深层/说明.txt"
# One entry large enough to take the reader's large reads (past its windows) once unpacked.
seq 1 4000 >"$tree/src/data/numbers.txt"
head -c 3000 /dev/urandom >"$tree/src/data/noise.bin"
chmod a-w "$tree/src/data/noise.bin"
"$build/tolvane-pack" build "$tree/src" "$out/real-pack.dat" >/dev/null
"$build/tolvane-pack" build --solid "$tree/src" "$out/real-solid.dat" >/dev/null
"$build/tolvane-pack" build --solid --level 1 --window-log 20 "$tree/src" "$out/real-solid-fast.dat" >/dev/null
(cd "$tree/src" && zip -q -r -9 "$out/real-zip.zip" . && zip -q -r -0 "$out/real-zip-stored.zip" Tolvane.exe data &&
  zip -q -r -D "$out/real-zip-no-folders.zip" .)
