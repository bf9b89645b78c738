#!/usr/bin/env bash
# No two unpackings into one folder at once. While the folder's lock is held
# (by tolvane-folderlock, with the installer's own lock code, under another
# spelling of the folder), installers into that folder wait and write nothing
# there; let go, they install one after the other.
set -uo pipefail
INSTALLER_IMAGE=TolvaneSetupTest.exe
. "$(dirname "$0")/common.sh"

cp "$TOLVANE_BUILD/tolvane-probe.exe" "$PAYLOAD_SRC/Tolvane.exe"
mkdir -p "$PAYLOAD_SRC/文档"
printf '说明文字\r\n' >"$PAYLOAD_SRC/文档/说明.txt"
head -c 300000 /dev/urandom | base64 >"$PAYLOAD_SRC/data.bin"
tolvane_check "a payload" make_payload "$SETUP_DIR/qzr.dat" 文档/ 文档/说明.txt Tolvane.exe data.bin
tolvane_check "drive D: is mapped" map_drives
SIGNALS=$DRIVE_D/lock
LOG=$SETUP_DIR/both.log
WAITING='另一个安装程序正在安装到这个文件夹，等它结束。'
ENTRY_LINES=$(printf '已解压：%s\n' 'D:\tolv\文档\' 'D:\tolv\文档\说明.txt' 'D:\tolv\Tolvane.exe' 'D:\tolv\data.bin')

# hold_lock: the lock of D:\tolv, spelt d:\TOLV, held until release_lock.
hold_lock() {
  rm -rf "$SIGNALS" && mkdir -p "$SIGNALS"
  tolvane_start "$TOLVANE_BUILD/tolvane-folderlock.exe" 'd:\TOLV' 'D:\lock'
  HOLDER=$TOLVANE_PID
  wait_for_file "$SIGNALS/held" 10
}
release_lock() { touch "$SIGNALS/go" && tolvane_wait_exit "$HOLDER" 10 >/dev/null; }
# waiting_lines FILE: how many installers have logged that they wait.
waiting_lines() { log_lines "$1" 2>/dev/null | grep -cx "$WAITING"; }
# wait_for_waiting FILE COUNT: until COUNT installers wait.
wait_for_waiting() { tolvane_until 10 waiting_at_least "$1" "$2" || { echo "$2 installers do not wait" >&2; return 1; }; }
waiting_at_least() { [ "$(waiting_lines "$1")" -ge "$2" ]; }
running() { local state; read -r _ _ state _ <"/proc/$1/stat" && [ "$state" != Z ]; }

echo "--- two silent installs at once into one folder"
tolvane_check "the folder's lock is held" hold_lock
tolvane_start "$SETUP_DIR/TolvaneSetup.exe" /S '/LOG=D:\setup\both.log'
first=$TOLVANE_PID
tolvane_start "$SETUP_DIR/TolvaneSetup.exe" /S '/LOG=D:\setup\both.log'
second=$TOLVANE_PID
tolvane_check "both installers wait" wait_for_waiting "$LOG" 2
tolvane_check "both still run" eval 'running "$first" && running "$second"'
tolvane_check "nothing was written into the folder" test ! -e "$INSTALL_DIR"
tolvane_check "the lock is let go" release_lock
tolvane_check "the first ends" tolvane_wait_exit "$first" 30
tolvane_check "with exit code 0" tolvane_equal 0 "$TOLVANE_EXIT"
tolvane_check "the second ends" tolvane_wait_exit "$second" 30
tolvane_check "with exit code 0" tolvane_equal 0 "$TOLVANE_EXIT"
tolvane_check "the tree is the payload's, byte for byte" payload_tree_is "$PAYLOAD_SRC" "$INSTALL_DIR"
# Two start lines and two waits, then the entries of one unpacking after the
# other's (those of two at once would mix), and two results.
tolvane_check "the log has the entries of one unpacking after the other's" \
  tolvane_equal "$(printf '%s\n%s' "$ENTRY_LINES" "$ENTRY_LINES")" "$(log_lines "$LOG" | tail -n +5 | grep '^已解压：')"
tolvane_check "and two results" tolvane_equal "2 10" "$(log_lines "$LOG" | grep -cx '安装成功。') $(log_lines "$LOG" | tail -n +5 | wc -l)"
tolvane_check "after two starts and two waits" \
  tolvane_equal "2 2" "$(log_lines "$LOG" | head -n 4 | grep -c '开始安装。') $(log_lines "$LOG" | head -n 4 | grep -cx "$WAITING")"

echo "--- the window's install waits too"
rm -rf "$INSTALL_DIR" "$LOG"
tolvane_check "the folder's lock is held" hold_lock
tolvane_check "the installer shows its window" start_installer '/LOG=D:\setup\both.log'
tolvane_check "click 立即安装" click_install
tolvane_check "the installer waits" wait_for_waiting "$LOG" 1
tolvane_check "its bar is shown, empty" tolvane_equal "1 0" "$(bar_state)"
tolvane_check "nothing was written into the folder" test ! -e "$INSTALL_DIR"
tolvane_check "the lock is let go" release_lock
tolvane_check "the installer ends" tolvane_wait_exit "$INSTALLER_PID" 20
tolvane_check "with exit code 0" tolvane_equal 0 "$TOLVANE_EXIT"
tolvane_check "the payload is there" cmp "$PAYLOAD_SRC/data.bin" "$INSTALL_DIR/data.bin"
tolvane_check "the log has the run after the wait" \
  tolvane_equal "$(printf '%s\n直接启动程序：D:\\tolv\\Tolvane.exe\n安装成功。' "$ENTRY_LINES")" "$(log_lines "$LOG" | tail -n +3)"
tolvane_check "the program was started" wait_for_file "$INSTALL_DIR/Tolvane.exe.start.txt" 5
tolvane_check "the started program is closed" stop_probe

echo "--- the window closed while its install waits"
rm -rf "$INSTALL_DIR" "$LOG"
tolvane_check "the folder's lock is held" hold_lock
tolvane_check "the installer shows its window" start_installer '/LOG=D:\setup\both.log'
tolvane_check "click 立即安装" click_install
tolvane_check "the installer waits" wait_for_waiting "$LOG" 1
tolvane_check "Esc closes the window" tolvane_key Escape
tolvane_check "the installer ends" tolvane_wait_exit "$INSTALLER_PID" 10
tolvane_check "with exit code 0" tolvane_equal 0 "$TOLVANE_EXIT"
tolvane_check "the log says the run was cut short" \
  tolvane_equal '安装中断：解压时窗口被关闭。' "$(log_lines "$LOG" | tail -n 1)"
tolvane_check "nothing was written into the folder" test ! -e "$INSTALL_DIR"
tolvane_check "the lock is let go" release_lock

# The next installer into the folder must find the install finished: its
# uninstaller and entry are written before the lock goes. (The installer reads
# the program file for its version then; a second installer that went ahead
# would find the file in use.)
echo "--- the lock goes only after the install is registered"
rm -rf "$INSTALL_DIR" "$LOG"
remove_entry
make_hold_entry
tolvane_check "a payload held in the middle" make_payload "$SETUP_DIR/qzr.dat" 文档/ 文档/说明.txt hold.bin Tolvane.exe data.bin
tolvane_check "the run will be held" hold_run
tolvane_start "$SETUP_DIR/TolvaneSetup.exe" /S
installer=$TOLVANE_PID
tolvane_check "the run is held, holding the lock" wait_held "$INSTALL_DIR/hold.bin"
rm -rf "$SIGNALS" && mkdir -p "$SIGNALS"
tolvane_start "$TOLVANE_BUILD/tolvane-folderlock.exe" 'D:\tolv' 'D:\lock'
HOLDER=$TOLVANE_PID
tolvane_check "the run goes on" release_run
tolvane_check "the next one has the lock" wait_for_file "$SIGNALS/held" 30
tolvane_check "when it took it, the uninstaller was written" grep -qx uninstall.exe "$SIGNALS/held"
tolvane_check "and the entry" eval '! no_entry'
tolvane_check "the lock is let go" release_lock
tolvane_check "the installer ends" tolvane_wait_exit "$installer" 30
tolvane_check "with exit code 0" tolvane_equal 0 "$TOLVANE_EXIT"

# A lock held by a process that never lets go (anyone may make its name
# first): the installer waits its bounded time, which the test build takes
# from TOLVANE_LOCK_WAIT_MS, then fails with its reason and writes nothing.
# The holder holds until the test lets go, so the bound alone ends the wait.
echo "--- a squatted lock: the install gives up with a clear reason"
rm -rf "$INSTALL_DIR" "$LOG"
remove_entry
tolvane_check "a payload" make_payload "$SETUP_DIR/qzr.dat" 文档/ 文档/说明.txt Tolvane.exe data.bin
tolvane_check "the folder's lock is held" hold_lock
TOLVANE_LOCK_WAIT_MS=500 tolvane_start "$SETUP_DIR/TolvaneSetup.exe" /S '/LOG=D:\setup\both.log'
tolvane_check "the installer ends while the lock is held" tolvane_wait_exit "$TOLVANE_PID" 30
tolvane_check "with exit code 1" tolvane_equal 1 "$TOLVANE_EXIT"
tolvane_check "the log says another install runs" \
  tolvane_equal "$(printf '%s\n安装失败。\n另一个安装正在进行，请稍后重试。' "$WAITING")" "$(log_lines "$LOG" | tail -n 3)"
tolvane_check "nothing was written into the folder" test ! -e "$INSTALL_DIR"
tolvane_check "the holder still holds it" running "$HOLDER"
echo "--- the window's install: a box says so"
tolvane_check "the installer shows its window" eval 'TOLVANE_LOCK_WAIT_MS=500 start_installer'
tolvane_check "click 立即安装" click_install
tolvane_check "the error box appears" eval 'box=$(tolvane_find_msgbox Tolvane安装程序 30)'
tolvane_check "it says another install runs" \
  tolvane_equal "$(printf '安装失败。\n\n另一个安装正在进行，请稍后重试。')" "$(tolvane_msgbox_text "$box")"
tolvane_check "nothing was written into the folder" test ! -e "$INSTALL_DIR"
tolvane_check "the box is dismissed" tolvane_dismiss_msgbox "$box"
tolvane_check "the window is closed" tolvane_key Escape
tolvane_check "the installer ends" tolvane_wait_exit "$INSTALLER_PID" 20
tolvane_check "the lock is let go" release_lock
