#!/usr/bin/env bash
# Installs that fail are reported as failures: an error box owned by the
# installer window names what failed, with no bar behind it that reads as
# success and no half-written file; nothing is started, no shortcut is
# written, and the window is idle again (bar hidden, install folder shown).
# Once the cause is gone, a second click in the same window installs.
set -uo pipefail
. "$(dirname "$0")/common.sh"

TITLE="Tolvane安装程序"
DRIVE_E=$INSTALL_SCRATCH/e   # made only when its case fixes it: a drive without a medium
# Drive F: a disk of 8 MB, filled by its case until the payload no longer fits: refused before anything is written.
tolvane_check "a small disk is mounted" mount_small_disk

cp "$TOLVANE_BUILD/tolvane-probe.exe" "$PAYLOAD_SRC/Tolvane.exe"
head -c 300000 /dev/urandom | base64 >"$PAYLOAD_SRC/data.bin"
GOOD=$INSTALL_SCRATCH/good.dat
tolvane_check "a good payload" make_payload "$GOOD" Tolvane.exe data.bin
tolvane_check "drives D:, E: (without its folder) and F: are mapped" \
  map_drives "E=$INSTALL_SCRATCH:hd" "F=$SMALL_DISK:hd"
# E: now leads to a folder that is not there yet.
ln -sfn "$DRIVE_E" "$WINEPREFIX/dosdevices/e:"

# A case's advice when it has none of its own.
RETRY_ADVICE=请检查后重试，或选择其他驱动器。

# Cases: name | what is done before the click | the reason in the box | the advice under it (empty:
# $RETRY_ADVICE) | the fix | the drive
cases=$(cat <<'CASES'
missing payload|rm -f "$SETUP_DIR/qzr.dat"|找不到安装包：D:\setup\qzr.dat||cp "$GOOD" "$SETUP_DIR/qzr.dat"|D
truncated payload|head -c $(($(stat -c %s "$GOOD") / 2)) "$GOOD" >"$SETUP_DIR/qzr.dat"|安装包已损坏：D:\setup\qzr.dat||cp "$GOOD" "$SETUP_DIR/qzr.dat"|D
corrupt entry|corrupt_copy "$GOOD" "$SETUP_DIR/qzr.dat"|文件数据已损坏：D:\tolv\data.bin||cp "$GOOD" "$SETUP_DIR/qzr.dat"|D
file that cannot be written|cp "$GOOD" "$SETUP_DIR/qzr.dat" && mkdir -p "$INSTALL_DIR/data.bin"|无法写入文件：D:\tolv\data.bin||rmdir "$INSTALL_DIR/data.bin"|D
folder that cannot be made|cp "$GOOD" "$SETUP_DIR/qzr.dat"|无法创建文件夹：E:\tolv||mkdir "$DRIVE_E"|E
payload larger than the free space|fill_small_disk|$(space_reason)||rm "$SMALL_DISK/filler"|F
reinstall while the program runs|run_installed|文件正在使用中：D:\tolv\Tolvane.exe|Tolvane可能正在运行，请先关闭Tolvane，然后重试。|stop_probe && tolvane_wait_exit "$PROGRAM_PID" 10|D
CASES
)

while IFS='|' read -r name prepare reason advice fix drive; do
  echo "--- $name"
  rm -rf "$INSTALL_DIR"
  folder="$drive:\\tolv"
  case $drive in
    D) unix_folder=$INSTALL_DIR ;;
    E) unix_folder=$DRIVE_E/tolv ;;
    F) unix_folder=$SMALL_DISK/tolv ;;
  esac
  tolvane_check "$name: prepared" eval "$prepare"
  reason=$(eval "echo \"$reason\"")
  tolvane_check "$name: the installer shows its window" start_installer
  if [ "$drive" != D ]; then
    # The drop-down list: C:, D:, E:, F:, Z:, 16 pixels apart from 360.
    before=CDEF && before=${before%%"$drive"*} && item=$((360 + 16 * ${#before}))
    tolvane_check "$name: drive $drive: is chosen" choose_item "$item"
    tolvane_check "$name: the status label follows" status_becomes "$folder"
  fi
  tolvane_check "$name: click 立即安装" click_install
  tolvane_check "$name: the error box appears" eval 'box=$(tolvane_find_msgbox "$TITLE" 10)'
  tolvane_check "$name: it names what failed" tolvane_equal \
    "$(printf '安装失败。\n\n%s\n\n%s' "$reason" "${advice:-$RETRY_ADVICE}")" "$(tolvane_msgbox_text "$box")"
  tolvane_check "$name: it belongs to the installer window" \
    eval 'tolvane_winspy owner "$TITLE" && tolvane_equal TolvaneForm "$(cat "$TOLVANE_OUTPUT/winspy.out")"'
  # The box holds the run's end: what shows behind it stays as it is.
  tolvane_check "$name: behind the box the bar is hidden, not full" bar_shown 0
  shot=$TOLVANE_OUTPUT/box-${name// /-}.png
  tolvane_check "$name: behind the box the bar's row is white" eval 'tolvane_shot "$shot" && row_is_white "$shot"'
  tolvane_check "$name: no half-written data.bin is left" test ! -f "$unix_folder/data.bin"
  tolvane_check "$name: the box is dismissed" tolvane_dismiss_msgbox "$box"
  tolvane_check "$name: idle again: the bar is hidden" bar_shown 0
  tolvane_check "$name: idle again: the install folder is shown" status_becomes "$folder"
  shot=$TOLVANE_OUTPUT/idle-${name// /-}.png
  tolvane_check "$name: the bar's row is white on the screen" eval 'tolvane_shot "$shot" && row_is_white "$shot"'
  tolvane_check "$name: nothing was started" test ! -e "$unix_folder/Tolvane.exe.start.txt"
  tolvane_check "$name: no shortcut was written" test ! -e "$DESKTOP_LINK"
  tolvane_check "$name: the installer still runs" eval 'ps -o stat= -p "$INSTALLER_PID" | grep -qv Z'

  tolvane_check "$name: fixed" eval "$fix"
  tolvane_check "$name: click 立即安装 again" click_install
  tolvane_check "$name: the installer ends" tolvane_wait_exit "$INSTALLER_PID" 15
  tolvane_check "$name: with exit code 0" tolvane_equal 0 "$TOLVANE_EXIT"
  tolvane_check "$name: the files are there" cmp "$PAYLOAD_SRC/data.bin" "$unix_folder/data.bin"
  tolvane_check "$name: the program was started" wait_for_file "$unix_folder/Tolvane.exe.start.txt" 5
  tolvane_check "$name: the shortcut points to it" \
    tolvane_equal "$folder\\Tolvane.exe" "$(lnk_field "$DESKTOP_LINK" 'Local path')"
  tolvane_check "$name: the started program is closed" stop_probe
done <<<"$cases"
