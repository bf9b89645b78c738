#!/usr/bin/env bash
# Installs from the command line: /S installs without any window or message
# box, /D= picks the folder, /LOG= appends a log in GBK, /RUN starts the
# program; failures end with exit code 1 and their reason in the log, usage
# errors with 2 and nothing written. The same switches in the window.
set -uo pipefail
. "$(dirname "$0")/common.sh"

TITLE="Tolvane安装程序"
DRIVE_E=$INSTALL_SCRATCH/e
mkdir -p "$DRIVE_E"
cp "$TOLVANE_BUILD/tolvane-probe.exe" "$PAYLOAD_SRC/Tolvane.exe"
mkdir -p "$PAYLOAD_SRC/文档"
printf '说明文字\r\n' >"$PAYLOAD_SRC/文档/说明.txt"
head -c 300000 /dev/urandom | base64 >"$PAYLOAD_SRC/data.bin"
GOOD=$INSTALL_SCRATCH/good.dat
tolvane_check "a payload with a folder" make_payload "$GOOD" 文档/ 文档/说明.txt Tolvane.exe data.bin
cp "$GOOD" "$SETUP_DIR/qzr.dat"
tolvane_check "a small disk is mounted" mount_small_disk
tolvane_check "drives D:, E:, F: and G: (the small disk) are mapped" \
  map_drives "E=$DRIVE_E:hd" "F=$INSTALL_SCRATCH:hd" "G=$SMALL_DISK:hd"
# F: now leads to a folder that is not there: a drive without a medium.
ln -sfn "$INSTALL_SCRATCH/f" "$WINEPREFIX/dosdevices/f:"
started_record=$INSTALL_DIR/Tolvane.exe.start.txt
probe_windows() { xdotool search --onlyvisible --name '^Tolvane probe$' 2>/dev/null | wc -l; }
# entry_lines FOLDER: the log lines of the payload's entries unpacked into FOLDER (Windows path).
entry_lines() { printf '已解压：%s\n' "$1\\文档\\" "$1\\文档\\说明.txt" "$1\\Tolvane.exe" "$1\\data.bin"; }

echo "--- /S: the drive of the installer's folder"
LOG=$SETUP_DIR/install.log
tolvane_check "installs" install_with /s '/LOG=D:\setup\install.log'
tolvane_check "with exit code 0" tolvane_equal 0 "$TOLVANE_EXIT"
tolvane_check "without any window on the display" tolvane_equal 0 "$TOLVANE_X_MAPPED"
tolvane_check "the tree is the payload's, byte for byte" payload_tree_is "$PAYLOAD_SRC" "$INSTALL_DIR"
tolvane_check "the shortcut points to the program" \
  tolvane_equal 'D:\tolv\Tolvane.exe' "$(lnk_field "$DESKTOP_LINK" 'Local path')"
tolvane_check "so does the Start menu's, with the same description" \
  tolvane_equal $'D:\\tolv\\Tolvane.exe\nCorvessa' \
  "$(lnk_field "$START_LINK" 'Local path'; lnk_field "$START_LINK" Description)"
tolvane_check "the program was not started" test ! -e "$started_record"
log_lines "$LOG" >"$TOLVANE_OUTPUT/install.log.txt"
size=$(stat -c %s "$SETUP_DIR/qzr.dat")
start_pattern='^[0-9]{4}-[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9] 开始安装。安装程序：D:\\setup\\TolvaneSetup\.exe，版本 1\.0\.0\.0；安装包：D:\\setup\\qzr\.dat，'"$size"' 字节；安装文件夹：D:\\tolv$'
tolvane_check "the log starts with the date, the installer, its version, the payload and the folder" \
  eval '[[ $(head -n 1 "$TOLVANE_OUTPUT/install.log.txt") =~ $start_pattern ]]'
tolvane_check "then one line per entry, and the result" \
  tolvane_equal "$(entry_lines 'D:\tolv'; echo '安装成功。')" "$(tail -n +2 "$TOLVANE_OUTPUT/install.log.txt")"
tolvane_check "its lines end in CR LF" tolvane_equal 6 "$(grep -c $'\r$' "$LOG")"

echo "--- /S /RUN, into the folder of the first install"
tolvane_check "installs" install_with /RUN /S '/LOG=D:\setup\run.log'
tolvane_check "with exit code 0" tolvane_equal 0 "$TOLVANE_EXIT"
# Not elevated (Wine cannot elevate), the installer starts it itself.
tolvane_check "the log says how the program was started, before the result" \
  tolvane_equal "$(printf '直接启动程序：D:\\tolv\\Tolvane.exe\n安装成功。')" "$(log_lines "$SETUP_DIR/run.log" | tail -n 2)"
tolvane_check "the program was started" \
  tolvane_equal '"D:\tolv\Tolvane.exe"' "$(probe_field "$started_record" cmdline)"
tolvane_check "in its own folder" tolvane_equal 'D:\tolv' "$(probe_field "$started_record" cwd)"
tolvane_check "its window shows" tolvane_find_window "Tolvane probe" 10
tolvane_check "once" tolvane_equal 1 "$(probe_windows)"
tolvane_check "the started program is closed" stop_probe
rm -f "$started_record"

echo "--- /S /D=: a nested folder on another drive, a log in GBK there"
target='E:\程序 文件\套件\Tolvane'
tolvane_check "installs" install_with "/D=e:\\程序 文件\\套件\\Tolvane\\" /S '/LOG=E:\安装记录.log'
tolvane_check "with exit code 0" tolvane_equal 0 "$TOLVANE_EXIT"
tolvane_check "without any window on the display" tolvane_equal 0 "$TOLVANE_X_MAPPED"
tolvane_check "the tree is the payload's, byte for byte" payload_tree_is "$PAYLOAD_SRC" "$DRIVE_E/程序 文件/套件/Tolvane"
tolvane_check "the shortcut points to the program there" \
  tolvane_equal "$target\\Tolvane.exe" "$(lnk_field "$DESKTOP_LINK" 'Local path')"
tolvane_check "the log's lines are GBK" iconv -f GBK -t UTF-8 -o /dev/null "$DRIVE_E/安装记录.log"
tolvane_check "and not UTF-8" eval '! iconv -f UTF-8 -t UTF-8 -o /dev/null "$DRIVE_E/安装记录.log" 2>/dev/null'
tolvane_check "its start line names the folder" \
  eval '[[ $(log_lines "$DRIVE_E/安装记录.log" | head -n 1) == *"；安装文件夹：$target" ]]'
tolvane_check "its entries lie in it" \
  tolvane_equal "$(entry_lines "$target"; echo '安装成功。')" "$(log_lines "$DRIVE_E/安装记录.log" | tail -n +2)"
tolvane_check "the program was not started" test ! -e "$DRIVE_E/程序 文件/套件/Tolvane/Tolvane.exe.start.txt"

echo "--- /S /RUN into a folder with a blank: a program planted at its first word never starts"
# An unquoted line without an application name would run E:\my.exe first.
cp "$TOLVANE_BUILD/tolvane-probe.exe" "$DRIVE_E/my.exe"
tolvane_check "installs" install_with /RUN /S '/D=E:\my apps\tolv'
tolvane_check "with exit code 0" tolvane_equal 0 "$TOLVANE_EXIT"
blank_record="$DRIVE_E/my apps/tolv/Tolvane.exe.start.txt"
tolvane_check "the installed program was started" wait_for_file "$blank_record" 10
tolvane_check "by its own file" tolvane_equal 'E:\my apps\tolv\Tolvane.exe' "$(probe_field "$blank_record" image)"
tolvane_check "in its own folder" tolvane_equal 'E:\my apps\tolv' "$(probe_field "$blank_record" cwd)"
tolvane_check "the started program is closed" stop_probe
tolvane_check "the planted E:\my.exe never ran" test ! -e "$DRIVE_E/my.exe.start.txt"
rm -rf "$DRIVE_E/my apps" "$DRIVE_E/my.exe"
remove_entry

# Cases: name | what is done before | the reason in the log | the folder (Windows) | its Unix path |
# the Windows error that the log adds to the reason (none where the installer's own check refused)
cases=$(cat <<CASES
missing payload|rm -f "\$SETUP_DIR/qzr.dat"|找不到安装包：D:\\setup\\qzr.dat|D:\\tolv|$INSTALL_DIR|
truncated payload|head -c \$((\$(stat -c %s "\$GOOD") / 2)) "\$GOOD" >"\$SETUP_DIR/qzr.dat"|安装包已损坏：D:\\setup\\qzr.dat|D:\\tolv|$INSTALL_DIR|
corrupt entry|corrupt_copy "\$GOOD" "\$SETUP_DIR/qzr.dat"|文件数据已损坏：D:\\tolv\\data.bin|D:\\tolv|$INSTALL_DIR|
file that cannot be written|cp "\$GOOD" "\$SETUP_DIR/qzr.dat" && mkdir -p "\$INSTALL_DIR/data.bin"|无法写入文件：D:\\tolv\\data.bin|D:\\tolv|$INSTALL_DIR|5
folder that cannot be made|cp "\$GOOD" "\$SETUP_DIR/qzr.dat"|无法创建文件夹：F:\\tolv|F:\\tolv|$INSTALL_SCRATCH/f/tolv|2
payload larger than the free space|fill_small_disk|\$(space_reason)|G:\\tolv|$SMALL_DISK/tolv|
reinstall while the program runs|run_installed|文件正在使用中：D:\\tolv\\Tolvane.exe|D:\\tolv|$INSTALL_DIR|32
CASES
)
while IFS='|' read -r name prepare reason folder unix_folder code; do
  echo "--- /S fails: $name"
  rm -rf "$INSTALL_DIR" "$SETUP_DIR/failed.log"
  remove_entry
  tolvane_check "$name: prepared" eval "$prepare"
  reason=$(eval "echo \"$reason\"")
  tolvane_check "$name: the installer runs" install_with /S "/D=$folder" '/LOG=D:\setup\failed.log'
  tolvane_check "$name: with exit code 1" tolvane_equal 1 "$TOLVANE_EXIT"
  tolvane_check "$name: without any window or box on the display" tolvane_equal 0 "$TOLVANE_X_MAPPED"
  tolvane_check "$name: the log ends with the result and the reason" \
    tolvane_equal "$(printf '安装失败。\n%s' "$reason")" "$(log_lines "$SETUP_DIR/failed.log" | tail -n 2 | without_system_error)"
  tolvane_check "$name: and what Windows answered, its code with its text" \
    tolvane_equal "$code" "$(log_lines "$SETUP_DIR/failed.log" | tail -n 1 | system_error_code)"
  tolvane_check "$name: no half-written data.bin is left" test ! -f "$unix_folder/data.bin"
  tolvane_check "$name: nothing was started" test ! -e "$unix_folder/Tolvane.exe.start.txt"
  tolvane_check "$name: no shortcut was written" test ! -e "$DESKTOP_LINK"
  tolvane_check "$name: no entry in the list of programs" no_entry
  tolvane_check "$name: no uninstaller" test ! -e "$unix_folder/uninstall.exe"
done <<<"$cases"
tolvane_check "the running program is closed" eval 'stop_probe && tolvane_wait_exit "$PROGRAM_PID" 10'
rm -f "$SMALL_DISK/filler"
rm -rf "$INSTALL_DIR"
cp "$GOOD" "$SETUP_DIR/qzr.dat"

# Usage errors: nothing is written, neither the folder nor the log.
while IFS= read -r args; do
  echo "--- /S usage error: $args"
  eval "arguments=($args)"
  tolvane_check "$args: the installer runs" install_with "${arguments[@]}"
  tolvane_check "$args: exit code 2" tolvane_equal 2 "$TOLVANE_EXIT"
  tolvane_check "$args: without any window or box on the display" tolvane_equal 0 "$TOLVANE_X_MAPPED"
  tolvane_check "$args: no folder" test ! -e "$INSTALL_DIR"
  tolvane_check "$args: no log" test ! -e "$SETUP_DIR/usage.log"
  tolvane_check "$args: no shortcut" test ! -e "$DESKTOP_LINK"
done <<'ARGS'
/S /X '/LOG=D:\setup\usage.log'
/S /D=tolv '/LOG=D:\setup\usage.log'
/S '/D=D:\' '/LOG=D:\setup\usage.log'
'/D=\\server\share\tolv' /S '/LOG=D:\setup\usage.log'
/S /D= '/LOG=D:\setup\usage.log'
/S '/D=D:\tolv' '/D=E:\tolv' '/LOG=D:\setup\usage.log'
'/LOG=D:\setup\usage.log' '/?' /S
/S '/LOG=D:\no such folder\usage.log'
ARGS

echo "--- the usage box in the window's mode"
box_run() {
  tolvane_start "$SETUP_DIR/TolvaneSetup.exe" "$@"
  box_pid=$TOLVANE_PID
  box=$(tolvane_find_msgbox "$TITLE" 10)
}
tolvane_check "/? shows the usage" box_run '/?'
tolvane_check "in Chinese" eval '[[ $(tolvane_msgbox_text "$box") == "用法：TolvaneSetup.exe [/S] [/D=文件夹] [/LOG=文件] [/RUN] [/?]"* ]]'
tolvane_check "the box is dismissed" tolvane_dismiss_msgbox "$box"
tolvane_check "exit code 0" eval 'tolvane_wait_exit "$box_pid" 10 && tolvane_equal 0 "$TOLVANE_EXIT"'
tolvane_check "an unknown switch shows the usage" box_run /Q
tolvane_check "after what is wrong" eval '[[ $(tolvane_msgbox_text "$box") == "未知的参数：/Q"* ]]'
tolvane_check "the box is dismissed" tolvane_dismiss_msgbox "$box"
tolvane_check "exit code 2" eval 'tolvane_wait_exit "$box_pid" 10 && tolvane_equal 2 "$TOLVANE_EXIT"'

echo "--- /D= and /LOG= in the window"
WINDOW_LOG=$SETUP_DIR/window.log
rm -rf "$INSTALL_DIR"
tolvane_check "the window shows" start_installer '/D=E:\窗口\tolv' '/LOG=D:\setup\window.log'
tolvane_check "with the folder of /D=" tolvane_equal 'E:\窗口\tolv' "$(status_text)"
# The drop-down list: C:, D:, E:, Z:, 16 pixels apart.
tolvane_check "choosing drive D: replaces it" \
  eval 'choose_item 376 && status_becomes "D:\\tolv"'
tolvane_check "click 立即安装" click_install
tolvane_check "the installer ends" tolvane_wait_exit "$INSTALLER_PID" 20
tolvane_check "with exit code 0" tolvane_equal 0 "$TOLVANE_EXIT"
tolvane_check "the payload is there" cmp "$PAYLOAD_SRC/data.bin" "$INSTALL_DIR/data.bin"
tolvane_check "the program was started" wait_for_file "$started_record" 5
tolvane_check "the started program is closed" stop_probe
tolvane_check "the log has the run: start, entries, result" \
  eval '[[ $(log_lines "$WINDOW_LOG" | head -n 1) == *"；安装文件夹：D:\\tolv" ]] &&
        tolvane_equal "$(entry_lines "D:\\tolv"; echo "直接启动程序：D:\\tolv\\Tolvane.exe"; echo "安装成功。")" \
          "$(log_lines "$WINDOW_LOG" | tail -n +2)"'

tolvane_check "a log that cannot be opened is left out in the window" \
  start_installer '/D=E:\窗口\tolv' '/LOG=D:\no such folder\window.log'
tolvane_check "with the folder of /D=" tolvane_equal 'E:\窗口\tolv' "$(status_text)"
# The window has answered the look at its status line: its start, where the log is opened, is over.
tolvane_check "and no box" no_box "$TITLE"
tolvane_check "Esc closes it" eval 'tolvane_key Escape && tolvane_wait_exit "$INSTALLER_PID" 10 && tolvane_equal 0 "$TOLVANE_EXIT"'
