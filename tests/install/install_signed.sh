#!/usr/bin/env bash
# One signed download: the installer carrying its payload, signed with a
# throw-away key, installs the tree byte for byte in the window and with /S,
# from a folder that holds nothing else, and never reads a qzr.dat beside it.
# A changed byte, a cut file, or a bound qzr.dat that was replaced, lengthened
# or cut short is a damaged installer in both modes, and nothing is written.
# Two builds of one tree give the same installer.
set -uo pipefail
. "$(dirname "$0")/common.sh"

TITLE="Tolvane安装程序"
DAMAGED="安装包已损坏，请重新下载。"
PACK=$TOLVANE_ROOT/build/native/tolvane-pack
SIGN=$INSTALL_SCRATCH/sign

cp "$TOLVANE_BUILD/tolvane-probe.exe" "$PAYLOAD_SRC/Tolvane.exe"
mkdir -p "$PAYLOAD_SRC/文档" "$SIGN" "$INSTALL_SCRATCH/bound"
printf '说明文字\r\n' >"$PAYLOAD_SRC/文档/说明.txt"
head -c 300000 /dev/urandom >"$PAYLOAD_SRC/data.bin"
OTHER_SRC=$INSTALL_SCRATCH/other
mkdir -p "$OTHER_SRC" && cp "$PAYLOAD_SRC/Tolvane.exe" "$OTHER_SRC/" && printf 'planted' >"$OTHER_SRC/planted.txt"

# build_one OUT: the one-file installer; sets OFFSET and LENGTH of its payload.
build_one() {
  local said
  said=$("$PACK" build "$PAYLOAD_SRC" "$1" --installer "$TOLVANE_BUILD/TolvaneSetup.exe" | tail -n 1) || return 1
  [[ $said =~ payload\ at\ ([0-9]+),\ ([0-9]+)\ bytes ]] && OFFSET=${BASH_REMATCH[1]} LENGTH=${BASH_REMATCH[2]}
}
sign() { osslsigncode sign -certs "$SIGN/c.pem" -key "$SIGN/k.pem" -h sha256 -time 1700000000 -in "$1" -out "$2" >/dev/null; }
verify() { osslsigncode verify -CAfile "$SIGN/c.pem" -in "$1" >"$TOLVANE_OUTPUT/verify.out" 2>&1; }

tolvane_check "a throw-away key and certificate" \
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=tolvane-test -keyout "$SIGN/k.pem" -out "$SIGN/c.pem" 2>/dev/null
tolvane_check "the one-file installer is built" build_one "$INSTALL_SCRATCH/one.exe"
tolvane_check "a second build of the tree gives the same bytes" \
  eval 'build_one "$INSTALL_SCRATCH/again.exe" && cmp "$INSTALL_SCRATCH/one.exe" "$INSTALL_SCRATCH/again.exe"'
tolvane_check "it is signed" sign "$INSTALL_SCRATCH/one.exe" "$INSTALL_SCRATCH/signed.exe"
tolvane_check "the signature verifies" verify "$INSTALL_SCRATCH/signed.exe"
tolvane_check "tolvane-pack check finds the signed installer clean" "$PACK" check "$INSTALL_SCRATCH/signed.exe"
tolvane_check "a bound qzr.dat and its installer are built" \
  "$PACK" build "$PAYLOAD_SRC" "$INSTALL_SCRATCH/bound/qzr.dat" --installer "$TOLVANE_BUILD/TolvaneSetup.exe" \
  --beside "$INSTALL_SCRATCH/bound/TolvaneSetup.exe"
tolvane_check "tolvane-pack check finds the bound pair clean" "$PACK" check "$INSTALL_SCRATCH/bound/TolvaneSetup.exe"
tolvane_check "another valid payload" "$PACK" build "$OTHER_SRC" "$INSTALL_SCRATCH/other.dat"
tolvane_check "drive D: is mapped" map_drives

# setup FILE...: D:\setup holds these files and nothing else; the first is TolvaneSetup.exe.
setup() {
  rm -rf "$SETUP_DIR" "$INSTALL_DIR" && mkdir -p "$SETUP_DIR" && cp "$1" "$SETUP_DIR/TolvaneSetup.exe" &&
    { [ $# -lt 2 ] || cp "$2" "$SETUP_DIR/qzr.dat"; }
}
installed_tree() { payload_tree_is "$PAYLOAD_SRC" "$INSTALL_DIR" -x Tolvane.exe.start.txt; }

echo "--- in the window, from a folder that holds nothing else"
tolvane_check "D:\\setup holds the signed installer alone" \
  eval 'setup "$INSTALL_SCRATCH/signed.exe" && tolvane_equal TolvaneSetup.exe "$(ls -A "$SETUP_DIR")"'
tolvane_check "the window shows" start_installer
tolvane_check "the watcher has found the bar" start_barwatch
tolvane_check "click 立即安装" click_install
# Every state the window shows is held until let go: the check's own comes first.
for n in $(seq 20); do
  barwatch_holds "$n" || break
  touch "$hold/go-$n"
done
tolvane_check "the watcher ends with the window" tolvane_wait_exit "$watcher" 20
tolvane_check "the installer ends" tolvane_wait_exit "$INSTALLER_PID" 20
tolvane_check "with exit code 0" tolvane_equal 0 "$TOLVANE_EXIT"
held=$(iconv -f GBK -t UTF-8 "$watch" | grep '^hold ')
echo "$held"
tolvane_check "the empty bar shows, then while the check runs the label says so, the bar still empty" \
  tolvane_equal "$(printf 'hold 1 0 1 D:\\tolv\nhold 2 0 1 正在校验安装包…')" "$(head -n 2 <<<"$held")"
entry_held='^hold 3 [0-9]+ 1 D:\\tolv\\.'
tolvane_check "then the entries follow" eval '[[ $(sed -n 3p <<<"$held") =~ $entry_held ]]'
tolvane_check "the tree is the payload's, byte for byte" installed_tree
tolvane_check "the program was started" wait_for_file "$INSTALL_DIR/Tolvane.exe.start.txt" 5
tolvane_check "the started program is closed" stop_probe
tolvane_check "the shortcut points to it" tolvane_equal 'D:\tolv\Tolvane.exe' "$(lnk_field "$DESKTOP_LINK" 'Local path')"

echo "--- /S, with a planted qzr.dat beside it"
tolvane_check "a qzr.dat is planted beside the signed installer" \
  setup "$INSTALL_SCRATCH/signed.exe" "$INSTALL_SCRATCH/other.dat"
tolvane_check "installs" install_with /S '/LOG=D:\setup\install.log'
tolvane_check "with exit code 0" tolvane_equal 0 "$TOLVANE_EXIT"
tolvane_check "the tree is the carried payload's, byte for byte" payload_tree_is "$PAYLOAD_SRC" "$INSTALL_DIR"
tolvane_check "nothing of the planted payload appears" test ! -e "$INSTALL_DIR/planted.txt"
tolvane_check "the log names the installer as the payload" \
  eval '[[ $(log_lines "$SETUP_DIR/install.log" | head -n 1) == *"安装包：D:\setup\TolvaneSetup.exe，"* ]]'
tolvane_check "a bound installer installs its qzr.dat" \
  eval 'setup "$INSTALL_SCRATCH/bound/TolvaneSetup.exe" "$INSTALL_SCRATCH/bound/qzr.dat" && install_with /S &&
        tolvane_equal 0 "$TOLVANE_EXIT" && payload_tree_is "$PAYLOAD_SRC" "$INSTALL_DIR"'

# Damaged downloads. flip FILE AT: one byte changed in place.
flip() { python3 -c 'import sys; f = open(sys.argv[1], "r+b"); f.seek(int(sys.argv[2])); b = f.read(1)[0]; f.seek(int(sys.argv[2])); f.write(bytes([b ^ 0x20]))' "$1" "$2"; }
D=$INSTALL_SCRATCH/damaged
mkdir -p "$D"
cp "$INSTALL_SCRATCH/signed.exe" "$D/flipped.exe" && flip "$D/flipped.exe" $((OFFSET + LENGTH / 2))
head -c $((OFFSET + LENGTH / 2)) "$INSTALL_SCRATCH/signed.exe" >"$D/cut.exe"
cp "$INSTALL_SCRATCH/bound/qzr.dat" "$D/longer.dat" && printf 'x' >>"$D/longer.dat"
head -c -1 "$INSTALL_SCRATCH/bound/qzr.dat" >"$D/shorter.dat"
tolvane_check "the changed byte breaks the signature" eval '! verify "$D/flipped.exe"'
tolvane_check "so does the cut" eval '! verify "$D/cut.exe"'
BOUND=$INSTALL_SCRATCH/bound/TolvaneSetup.exe
# Cases: name | installer | qzr.dat beside it (none: no file)
cases=$(cat <<CASES
a byte changed in the carried payload|$D/flipped.exe|
a one-file installer cut short|$D/cut.exe|
a bound qzr.dat replaced by another valid payload|$BOUND|$INSTALL_SCRATCH/other.dat
a bound qzr.dat lengthened|$BOUND|$D/longer.dat
a bound qzr.dat cut short|$BOUND|$D/shorter.dat
a bound qzr.dat missing|$BOUND|
CASES
)
while IFS='|' read -r name installer beside; do
  echo "--- damaged: $name"
  tolvane_check "$name: prepared" setup "$installer" ${beside:+"$beside"}
  tolvane_check "$name: tolvane-pack check refuses it" \
    eval '"$PACK" check "$SETUP_DIR/TolvaneSetup.exe" >"$TOLVANE_OUTPUT/check.out" 2>&1; tolvane_equal 1 $?'
  tolvane_check "$name: /S runs" install_with /S '/LOG=D:\setup\failed.log'
  tolvane_check "$name: /S: exit code 1" tolvane_equal 1 "$TOLVANE_EXIT"
  tolvane_check "$name: /S: the log gives the reason" \
    tolvane_equal "$(printf '安装失败。\n%s' "$DAMAGED")" "$(log_lines "$SETUP_DIR/failed.log" | tail -n 2)"
  tolvane_check "$name: /S: no install folder" test ! -e "$INSTALL_DIR"
  tolvane_check "$name: /S: no shortcut" test ! -e "$DESKTOP_LINK"

  tolvane_check "$name: the window shows" start_installer
  tolvane_check "$name: click 立即安装" click_install
  tolvane_check "$name: the error box appears" eval 'box=$(tolvane_find_msgbox "$TITLE" 10)'
  tolvane_check "$name: it says the installer is damaged" tolvane_equal "$DAMAGED" "$(tolvane_msgbox_text "$box")"
  tolvane_check "$name: the box is dismissed" tolvane_dismiss_msgbox "$box"
  tolvane_check "$name: idle again: the bar is hidden" bar_shown 0
  tolvane_check "$name: idle again: the install folder is shown" tolvane_equal 'D:\tolv' "$(status_text)"
  tolvane_check "$name: no install folder" test ! -e "$INSTALL_DIR"
  tolvane_check "$name: no shortcut" test ! -e "$DESKTOP_LINK"
  tolvane_check "$name: Esc closes the window" eval 'tolvane_key Escape && tolvane_wait_exit "$INSTALLER_PID" 10 >/dev/null'
done <<<"$cases"
