#!/usr/bin/env bash
# The shipped 32-bit tolvane-pack.exe on the i386 root's Wine against the Linux
# program: the same payload bytes from the same tree (a ZIP, and a solid one
# with another number of threads), the same refusals.
set -uo pipefail
[ -n "${TOLVANE_X86_ROOT:-}" ] || { echo "runs only in the 32-bit suite: tests/harness/run-x86.sh" >&2; exit 1; }
. "$(dirname "$0")/../harness/lib.sh"

native=$TOLVANE_ROOT/build/native/tolvane-pack
x86=$TOLVANE_BUILD/tolvane-pack.exe
work=$(tolvane_work_folder)
src=$work/src

mkdir -p "$src/docs/乗/誠" "$src/empty"
printf 'exe' >"$src/Tolvane.exe"
printf '使用说明\r\n' >"$src/说明.txt"
printf 'gbk\n' >"$src/docs/乗/誠/表.txt"
seq 200000 >"$src/docs/big.txt"
head -c 100000 /dev/urandom >"$src/docs/noise.bin"
printf 'read only\n' >"$src/docs/readonly.txt" && chmod a-w "$src/docs/readonly.txt"
touch -d '2001-02-03 04:05:07' "$src/说明.txt"

tolvane_check "the Linux program packs the tree" "$native" build "$src" "$work/native.dat"
tolvane_check "the 32-bit program packs it" wine "$x86" build "$(winpath "$src")" "$(winpath "$work/x86.dat")"
tolvane_check "into the same bytes" cmp "$work/native.dat" "$work/x86.dat"
tolvane_check "and finds nothing in them" wine "$x86" check "$(winpath "$work/native.dat")"
tolvane_check "the Linux program packs it solid on three threads" \
  "$native" build --solid --threads 3 "$src" "$work/native-solid.dat"
tolvane_check "the 32-bit program on one, into the same bytes" eval \
  'wine "$x86" build --solid --threads 1 "$(winpath "$src")" "$(winpath "$work/x86-solid.dat")" &&
   cmp "$work/native-solid.dat" "$work/x86-solid.dat"'
tolvane_check "and finds nothing in them" wine "$x86" check "$(winpath "$work/native-solid.dat")"

# (Wine shows a Linux name with a character Windows forbids under another name: none here.)
printf 'x' >"$src/CON.txt" && printf 'x' >"$src/한.txt" && printf '1' >"$src/Readme.txt" && printf '2' >"$src/README.TXT"
refusals() { "$@" 2>/dev/null; echo "exit $?"; }
expected=$(printf '%s\n' 'CON.txt is the name of a device on Windows' \
  'README.TXT differs only in case from Readme.txt (one name on Windows)' \
  'Readme.txt differs only in case from README.TXT (one name on Windows)' 'exit 1')
tolvane_check "the Linux program refuses three names with exit 1, and not 한.txt" tolvane_equal "$expected" \
  "$(refusals "$native" build "$src" "$work/refused.dat")"
tolvane_check "the 32-bit program refuses the same" tolvane_equal "$expected" \
  "$(refusals wine "$x86" build "$(winpath "$src")" "$(winpath "$work/refused.dat")")"
