#!/usr/bin/env bash
# Uninstalling with a window: after an install in the window, the entry's
# UninstallString asks first; No changes nothing; a running program is told
# and nothing is removed; a file held open by another program is named; Yes
# removes the install, says so, and leaves nothing behind.
set -uo pipefail
. "$(dirname "$0")/common.sh"

mkdir -p "$PAYLOAD_SRC/docs"
cp "$TOLVANE_BUILD/tolvane-probe.exe" "$PAYLOAD_SRC/Tolvane.exe"
printf 'Tolvane\r\n' >"$PAYLOAD_SRC/docs/readme.txt"
head -c 100000 /dev/urandom >"$PAYLOAD_SRC/data.bin"
tolvane_check "a payload" make_payload "$SETUP_DIR/qzr.dat" docs/ docs/readme.txt Tolvane.exe data.bin
tolvane_check "drive D: is mapped" map_drives
# The installed program records its start outside the install folder.
export TOLVANE_PROBE_RECORD=$INSTALL_SCRATCH/started.txt
holder=$INSTALL_SCRATCH/holder/holder.exe
mkdir -p "${holder%/*}" && cp "$TOLVANE_BUILD/tolvane-probe.exe" "$holder"

tolvane_check "the installer shows its window" start_installer
tolvane_check "click 立即安装" click_install
tolvane_check "the installer ends" tolvane_wait_exit "$INSTALLER_PID" 20
tolvane_check "with exit code 0" tolvane_equal 0 "$TOLVANE_EXIT"
tolvane_check "the installed program was started" tolvane_find_window "Tolvane probe" 10
tolvane_check "the entry names the uninstaller and the folder" tolvane_equal \
  "$(printf '%s\n' '"D:\tolv\uninstall.exe"' 'D:\tolv')" "$(entry_value UninstallString; entry_value InstallLocation)"
tree=$(tree_of "$INSTALL_DIR")

# ask_uninstall: run the UninstallString and wait for its question; sets UNINSTALLER_PID and BOX.
ask_uninstall() {
  run_registered UninstallString || return 1
  UNINSTALLER_PID=$TOLVANE_PID
  BOX=$(tolvane_find_msgbox "$TITLE" "$INSTALL_WAIT") || return 1
  tolvane_equal "确定要卸载Tolvane吗？" "$(tolvane_msgbox_text "$BOX")"
}
# the_box_says TEXT: the next box says TEXT; it is dismissed.
the_box_says() {
  BOX=$(tolvane_find_msgbox "$TITLE" "$INSTALL_WAIT") &&
    tolvane_equal "$1" "$(tolvane_msgbox_text "$BOX")" && tolvane_dismiss_msgbox "$BOX"
}
# unchanged: the install is there as it was, with its entry and shortcut.
unchanged() {
  tolvane_equal "$tree" "$(tree_of "$INSTALL_DIR")" && tolvane_equal 'D:\tolv' "$(entry_value InstallLocation)" &&
    test -f "$DESKTOP_LINK"
}

echo "--- while the program runs"
tolvane_check "the uninstaller asks" ask_uninstall
tolvane_check "Yes" tolvane_dismiss_msgbox "$BOX" yes
tolvane_check "it says that Tolvane runs" the_box_says "Tolvane正在运行，请先关闭Tolvane，然后重试。"
tolvane_check "exit code 1" eval 'tolvane_wait_exit "$UNINSTALLER_PID" 10 && tolvane_equal 1 "$TOLVANE_EXIT"'
tolvane_check "nothing is removed" unchanged
tolvane_check "the program is closed" eval 'stop_probe && until_true 10 eval "! tolvane_find_window \"Tolvane probe\" 0"'

echo "--- No"
tolvane_check "the uninstaller asks" ask_uninstall
tolvane_check "No" tolvane_dismiss_msgbox "$BOX" no
tolvane_check "exit code 1, and no other box" eval 'tolvane_wait_exit "$UNINSTALLER_PID" 10 && tolvane_equal 1 "$TOLVANE_EXIT"'
tolvane_check "nothing is removed" unchanged

echo "--- a file held open by another program"
tolvane_check "D:\\tolv\\data.bin is held open" eval 'tolvane_start "$holder" "--hold=D:\\tolv\\data.bin" &&
  holder_pid=$TOLVANE_PID && tolvane_find_window "Tolvane probe" 10'
tolvane_check "the uninstaller asks" ask_uninstall
tolvane_check "Yes" tolvane_dismiss_msgbox "$BOX" yes
tolvane_check "it names the file" the_box_says "$(printf '卸载未完成。\n\n无法删除：D:\\tolv\\data.bin\n\n请关闭使用这些文件的程序，然后重试。')"
tolvane_check "exit code 1" eval 'tolvane_wait_exit "$UNINSTALLER_PID" 10 && tolvane_equal 1 "$TOLVANE_EXIT"'
tolvane_check "the entry stays" tolvane_equal 'D:\tolv' "$(entry_value InstallLocation)"
tolvane_check "the holder is closed" eval 'stop_probe && tolvane_wait_exit "$holder_pid" 10'

echo "--- Yes"
printf 'mine\r\n' >"$INSTALL_DIR/notes.txt"
tolvane_check "the uninstaller asks" ask_uninstall
tolvane_check "Yes" tolvane_dismiss_msgbox "$BOX" yes
BOX=$(tolvane_find_msgbox "$TITLE" "$INSTALL_WAIT")
tolvane_check "it says it is done" tolvane_equal "Tolvane已成功卸载。" "$(tolvane_msgbox_text "$BOX")"
tolvane_check "by then the entry is gone" no_entry
tolvane_check "and the shortcut" test ! -e "$DESKTOP_LINK"
tolvane_check "the box is dismissed" tolvane_dismiss_msgbox "$BOX"
tolvane_check "exit code 0" eval 'tolvane_wait_exit "$UNINSTALLER_PID" 10 && tolvane_equal 0 "$TOLVANE_EXIT"'
tolvane_check "uninstall.exe, the bookkeeping and the copy go after it" until_true 20 cleanup_done "$INSTALL_DIR"
tolvane_check "the user's file is left, and only that" \
  tolvane_equal "$(printf '%s\n' . ./notes.txt)" "$(cd "$INSTALL_DIR" && find . | LC_ALL=C sort)"
