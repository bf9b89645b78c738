#!/usr/bin/env bash
# The installer window as a screen reader finds it, read from another process
# through the accessibility API: each control's role, name, value and state,
# the window without a title, the focus where the keyboard put it, the bar's
# percent and the status line while a run is held, and the changes of both
# announced as they come.
set -uo pipefail
. "$(dirname "$0")/common.sh"

cp "$TOLVANE_BUILD/tolvane-probe.exe" "$PAYLOAD_SRC/Tolvane.exe"
printf '说明文字\r\n' >"$PAYLOAD_SRC/说明.txt"
head -c 300000 /dev/urandom >"$PAYLOAD_SRC/data.bin"
make_hold_entry
tolvane_check "payload of four entries, the third held" make_payload "$SETUP_DIR/qzr.dat" 说明.txt Tolvane.exe hold.bin data.bin
tolvane_check "drive D: is mapped" map_drives

# accessible MODE [ARGS]: what tolvane-accspy reads of the installer window (UTF-8).
accessible() {
  wine "$TOLVANE_BUILD/tolvane-accspy.exe" "$1" TolvaneForm "${@:2}" </dev/null 2>>"$TOLVANE_OUTPUT/accspy.err"
}
# line_of CLASS NAME: accspy's class, role, name and value of the control of that class and name.
# (The name goes through the environment: awk -v would read a backslash in it as an escape.)
line_of() {
  accessible controls | CLASS=$1 NAME=$2 awk -F'|' '$1 == ENVIRON["CLASS"] && $3 == ENVIRON["NAME"] { print $1 "|" $2 "|" $3 "|" $4 }'
}
# focused: the names of the controls in the focused state.
focused() { accessible controls | awk -F'|' '$5 ~ /(^| )focused( |$)/ { print $3 }'; }
focus_on() { tolvane_equal "$1" "$(focused)"; }
# focus_moved FROM: some control other than FROM is focused now; prints it.
focus_moved() { local now; now=$(focused) && [ -n "$now" ] && [ "$now" != "$1" ] && echo "$now"; }

tolvane_check "the installer shows its window" start_installer
accessible controls >"$TOLVANE_OUTPUT/idle.txt"
tolvane_check "idle: every control is read" test -s "$TOLVANE_OUTPUT/idle.txt"
# The window, then its controls in stacking order, topmost first.
tolvane_check "idle: each control has its role and name; the window no title, the bar no value yet" tolvane_equal "$(cat <<'LINES'
TolvaneForm|client|||focused focusable
TolvaneLabel|progressbar|安装进度||focusable invisible
Static|client|||focusable invisible
ComboBox|combobox|安装路径:|D: （硬盘）|focusable
TolvaneLabel|statictext|安装路径:||focusable
TolvaneLabel|statictext|D:\tolv||focusable
Button|pushbutton|立即安装||focusable
TolvaneLabel|statictext|||focusable
Button|pushbutton|关闭||focusable
Button|pushbutton|最小化||focusable
TolvaneLabel|statictext|||focusable
LINES
)" "$(cat "$TOLVANE_OUTPUT/idle.txt")"

tolvane_check "at the start no control is focused" focus_on ""
seen=() now=
for tab in 1 2 3 4; do
  tolvane_check "Tab $tab moves the focus" eval 'tolvane_key Tab && now=$(wait_for "$INSTALL_WAIT" focus_moved "$now")'
  seen+=("$now")
done
tolvane_check "four Tabs focus each of the four controls that take the focus, one at a time" \
  tolvane_equal "$(printf '%s\n' 关闭 安装路径: 最小化 立即安装 | LC_ALL=C sort)" "$(printf '%s\n' "${seen[@]}" | LC_ALL=C sort)"

echo "--- a run held at hold.bin"
changes=$TOLVANE_OUTPUT/changes.txt
rm -f "$changes" "$changes.ready"
tolvane_start "$TOLVANE_BUILD/tolvane-accspy.exe" watch TolvaneForm "$(winpath "$changes")"
listener=$TOLVANE_PID
tolvane_check "the listener listens" wait_for_file "$changes.ready" "$INSTALL_WAIT"
tolvane_check "the run will be held at hold.bin" hold_run
tolvane_check "click 立即安装" click_install
tolvane_check "the run is held" wait_held "$INSTALL_DIR/hold.bin"
bar_reads() { tolvane_equal "TolvaneLabel|progressbar|安装进度|$1" "$(line_of TolvaneLabel 安装进度)"; }
tolvane_check "the bar reads 25%: the entry before hold.bin is written" wait_for "$INSTALL_WAIT" bar_reads 25%
tolvane_check "the status line reads that entry" \
  tolvane_equal 'TolvaneLabel|statictext|D:\tolv\Tolvane.exe|' "$(line_of TolvaneLabel 'D:\tolv\Tolvane.exe')"
tolvane_check "the run goes on" release_run
tolvane_check "the installer ends" tolvane_wait_exit "$INSTALLER_PID" "$INSTALL_WAIT"
tolvane_check "so does the listener" tolvane_wait_exit "$listener" "$INSTALL_WAIT"
sed -n 's/^value //p' "$changes" >"$TOLVANE_OUTPUT/values.txt"
tolvane_check "the bar announced its percent as it grew, the held 25% among them" eval '
  grep -qx "25%" "$TOLVANE_OUTPUT/values.txt" &&
  ! grep -vqx "[0-9]*%" "$TOLVANE_OUTPUT/values.txt" &&
  sort -n -c "$TOLVANE_OUTPUT/values.txt"'
tolvane_check "the status line announced the entries, the held one among them, nothing outside the folder" eval '
  grep -qx "name D:\\\\tolv\\\\Tolvane.exe" "$changes" &&
  ! grep "^name " "$changes" | grep -vq "^name D:\\\\tolv\\(\\\\\\|$\\)"'
tolvane_check "the program is closed" stop_probe
