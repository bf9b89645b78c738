#!/usr/bin/env bash
# A payload made by tolvane-pack and installed by the real installer comes out
# as its source tree: GBK names (one with a 0x5C trail byte), nested and empty
# folders, a read-only, an empty and a 20 MB file, each file's contents and
# times. The payload is the same bytes from the Linux program and from the x64
# one on Wine, and from a second tree made in another order with other folder
# times.
set -uo pipefail
. "$(dirname "$0")/../install/common.sh"

native=$TOLVANE_ROOT/build/native/tolvane-pack
x64=$TOLVANE_BUILD/tolvane-pack.exe
work=$(tolvane_work_folder)
src=$PAYLOAD_SRC

# 乗 is 81 5C in code page 936: its trail byte is a "\".
mkdir -p "$src/docs/乗/誠" "$src/empty/nested" "$src/data"
cp "$TOLVANE_BUILD/tolvane-probe.exe" "$src/Tolvane.exe"
printf '使用说明\r\n' >"$src/说明.txt"
printf 'gbk\n' >"$src/docs/乗/誠/表.txt"
printf 'trail byte\n' >"$src/docs/乗.txt"
: >"$src/data/empty.txt"
printf 'read only\n' >"$src/data/readonly.txt"
{ head -c 10000000 /dev/urandom; seq 2000000 | head -c 10000000; } >"$src/data/big.bin"
touch -d '2001-02-03 04:05:07' "$src/说明.txt"
touch -d '1975-06-07 08:09:11' "$src/docs/乗.txt"
touch -d '2019-12-31 23:59:59' "$src/data/big.bin"
touch -d '2024-02-29 12:00:01' "$src/docs/乗/誠/表.txt"
chmod a-w "$src/data/readonly.txt"

tolvane_check "the Linux program packs the tree" "$native" build "$src" "$SETUP_DIR/qzr.dat"
tolvane_check "and its check finds nothing" "$native" check "$SETUP_DIR/qzr.dat"
tolvane_check "the x64 program on Wine packs the same tree" \
  wine "$x64" build "$(winpath "$src")" "$(winpath "$work/x64.dat")"
tolvane_check "into the same bytes" cmp "$SETUP_DIR/qzr.dat" "$work/x64.dat"
tolvane_check "and its check finds nothing either" wine "$x64" check "$(winpath "$work/x64.dat")"

# Every character of code page 936 (as Python knows it) in names: the Linux
# program (iconv) and the x64 one (Windows' tables) store the same bytes.
all_chars() {
  mkdir -p "$work/chars" && printf 'x' >"$work/chars/Tolvane.exe" &&
  python3 - "$work/chars" <<'PY'
import os, sys
chars = [chr(c) for c in range(0x80, 0x10000)
         if not 0xD800 <= c < 0xE000 and not chr(c).isspace() and chr(c).encode('cp936', 'ignore')]
for i in range(0, len(chars), 40):
    open(os.path.join(sys.argv[1], '%05d' % i + ''.join(chars[i:i + 40])), 'w').write('x')
PY
}
tolvane_check "names with every character of code page 936" all_chars
tolvane_check "pack to the same bytes from both programs" eval \
  '"$native" build "$work/chars" "$work/chars-native.dat" && wine "$x64" build "$(winpath "$work/chars")" "$(winpath "$work/chars-x64.dat")" && cmp "$work/chars-native.dat" "$work/chars-x64.dat"'

# The same files, made in the opposite order, with other folder times.
copy=$work/copy
copy_reversed() {
  local name
  (cd "$src" && find . -mindepth 1 -type d | sort -r) | while read -r name; do mkdir -p "$copy/$name"; done
  (cd "$src" && find . -type f | sort -r) | while read -r name; do cp -p "$src/$name" "$copy/$name"; done
  find "$copy" -type d -exec touch -d '2030-01-01 00:00:00' {} +
}
tolvane_check "a copy made in the opposite order" copy_reversed
tolvane_check "packs into the same bytes" eval '"$native" build "$copy" "$work/copy.dat" && cmp "$SETUP_DIR/qzr.dat" "$work/copy.dat"'

tolvane_check "drive D: is mapped" map_drives
tolvane_check "the installer shows its window" start_installer
tolvane_check "click 立即安装" click_install
tolvane_check "the installer ends" tolvane_wait_exit "$INSTALLER_PID" 60
tolvane_check "with exit code 0" tolvane_equal 0 "$TOLVANE_EXIT"
tolvane_check "the program was started" wait_for_file "$INSTALL_DIR/Tolvane.exe.start.txt" 5
tolvane_check "the started program is closed" stop_probe
rm -f "$INSTALL_DIR/Tolvane.exe.start.txt"

# Before anything reads the files: reading sets the last-access time. The
# started program has been read already.
times_match() {
  local name
  while read -r name; do
    tolvane_equal "$name $(stat -c %Y "$src/$name")" "$name $(stat -c %Y "$INSTALL_DIR/$name")" || return 1
    [ "$name" = ./Tolvane.exe ] ||
      tolvane_equal "$name $(stat -c %Y "$src/$name")" "$name $(stat -c %X "$INSTALL_DIR/$name")" || return 1
  done < <(cd "$src" && find . -type f)
}
tolvane_check "every file has its last-write time, to the second, and that as its last-access time" times_match
tolvane_check "every file and folder is there with its contents" payload_tree_is "$src" "$INSTALL_DIR"
# The installer leaves every file it writes normal, a read-only one too.
tolvane_check "the read-only file comes out writable" tolvane_equal w "$(stat -c %A "$INSTALL_DIR/data/readonly.txt" | cut -c3)"
