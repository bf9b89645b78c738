#!/usr/bin/env bash
# The fuzzers' seed corpus, made afresh: the unpacking tests' valid and
# damaged archives (fuzz_seeds), and a few real payloads of the same small
# tree made by tolvane-pack (a ZIP and two solid ones) and by Info-ZIP's zip.
# The journal's target gets journals of each kind of line in OUT_DIR-journal_fuzz.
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

journals=$out-journal_fuzz
rm -rf "$journals" && mkdir -p "$journals"
head='Tolvane install journal 4\r\n'
printf "${head}R\r\nK backup-1a\r\nD 文档\r\nF 文档\\\\说明.txt\r\nB 0 32 Tolvane.exe\r\n" >"$journals/undo"
printf "${head}K backup-2\r\nB #0 5 907060870 32 1 2 3 data\\\\a b.txt\r\nB @5 3 128 1 2 3 c.dll\r\n" >"$journals/copied"
printf "${head}F new.txt\r\nS old.txt\r\nT old\r\nC\r\n" >"$journals/committed"
printf "${head}F ../x\r\nZ later kind\r\nF cut" >"$journals/refused"
