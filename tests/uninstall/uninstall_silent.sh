#!/usr/bin/env bash
# Uninstalling from a script: an install writes uninstall.exe and the entry in
# the list of programs; the entry's QuietUninstallString removes what the
# install put there, the shortcuts and the entry, keeps what the user added,
# and leaves nothing behind, in the temporary folder either. Later installs
# update the entry; a running program, a file held open by another program
# and a damaged record each stop it with exit code 1. The record of an earlier
# release, which names no shortcut, still has the desktop shortcut removed.
set -uo pipefail
. "$(dirname "$0")/common.sh"

DRIVE_E=$INSTALL_SCRATCH/e
mkdir -p "$DRIVE_E" "$PAYLOAD_SRC/文档/图片"
cp "$TOLVANE_BUILD/tolvane-probe.exe" "$PAYLOAD_SRC/Tolvane.exe"
printf '说明文字\r\n' >"$PAYLOAD_SRC/文档/说明.txt"
head -c 5000 /dev/urandom >"$PAYLOAD_SRC/文档/图片/标志.png"
head -c 300000 /dev/urandom | base64 >"$PAYLOAD_SRC/data.bin"
tolvane_check "a payload with nested folders" \
  make_payload "$SETUP_DIR/qzr.dat" 文档/ 文档/说明.txt 文档/图片/ 文档/图片/标志.png Tolvane.exe data.bin
tolvane_check "drives D: and E: are mapped" map_drives "E=$DRIVE_E:hd"
E_DIR=$DRIVE_E/tolv
holder=$INSTALL_SCRATCH/holder/holder.exe
mkdir -p "${holder%/*}" && cp "$TOLVANE_BUILD/tolvane-probe.exe" "$holder"
# kb FILE...: their sizes together in KB, rounded up.
kb() {
  local file bytes=0
  for file; do bytes=$((bytes + $(stat -c %s "$file"))); done
  echo $(((bytes + 1023) / 1024))
}

echo "--- /S installs and registers"
day_before=$(date +%Y%m%d)
tolvane_check "installs" install_with /S
day_after=$(date +%Y%m%d)
tolvane_check "with exit code 0" tolvane_equal 0 "$TOLVANE_EXIT"
tolvane_check "uninstall.exe is in the install folder" test -f "$INSTALL_DIR/uninstall.exe"
tolvane_check "and is a GUI program of its own" eval '[[ $(file -b "$INSTALL_DIR/uninstall.exe") == PE32*"(GUI)"* ]]'
date=$(entry_value InstallDate)
tolvane_check "the install date is the day's" eval '[ "$date" = "$day_before" ] || [ "$date" = "$day_after" ]'
size=$(kb "$PAYLOAD_SRC/Tolvane.exe" "$PAYLOAD_SRC/文档/说明.txt" "$PAYLOAD_SRC/文档/图片/标志.png" \
          "$PAYLOAD_SRC/data.bin" "$INSTALL_DIR/uninstall.exe")
tolvane_check "the entry has these values and no others" tolvane_equal "$(LC_ALL=C sort <<VALUES
DisplayIcon REG_SZ D:\\tolv\\Tolvane.exe
DisplayName REG_SZ Tolvane
DisplayVersion REG_SZ 3.1.4.15
EstimatedSize REG_DWORD $(printf '0x%x' "$size")
InstallDate REG_SZ $date
InstallLocation REG_SZ D:\\tolv
NoModify REG_DWORD 0x1
NoRepair REG_DWORD 0x1
Publisher REG_SZ Corvessa
QuietUninstallString REG_SZ "D:\\tolv\\uninstall.exe" /S
UninstallString REG_SZ "D:\\tolv\\uninstall.exe"
VALUES
)" "$(entry_values)"

cp "$INSTALL_DIR/uninstall.exe" "$INSTALL_SCRATCH/plain-uninstall.exe"

echo "--- the QuietUninstallString removes it"
printf 'mine\r\n' >"$INSTALL_DIR/文档/我的笔记.txt"
mkdir -p "$INSTALL_DIR/我的"
printf 'mine too\r\n' >"$INSTALL_DIR/我的/草稿.txt"
user_tree=$(printf '%s\n' ./ ./文档/ "$(tree_of "$INSTALL_DIR" | grep -E '我的')" | LC_ALL=C sort)
tolvane_x_watch_start
tolvane_check "the uninstaller runs" run_registered QuietUninstallString
tolvane_check "and ends" tolvane_wait_exit "$TOLVANE_PID" 30
tolvane_check "with exit code 0" tolvane_equal 0 "$TOLVANE_EXIT"
tolvane_check "without any window on the display" eval 'tolvane_x_watch_stop && tolvane_equal 0 "$TOLVANE_X_MAPPED"'
tolvane_check "the entry is gone" no_entry
tolvane_check "the shortcuts are gone, the Start menu's too" eval 'test ! -e "$DESKTOP_LINK" && test ! -e "$START_LINK"'
tolvane_check "uninstall.exe, the bookkeeping and the copy go after it" until_true 20 cleanup_done "$INSTALL_DIR"
tolvane_check "only what the user added is left, with its folders" \
  tolvane_equal "$user_tree" "$(tree_of "$INSTALL_DIR")"

echo "--- /LOG= tells what was removed"
rm -rf "$INSTALL_DIR"
tolvane_check "installs again" eval 'install_with /S && tolvane_equal 0 "$TOLVANE_EXIT"'
tolvane_check "uninstalls with a log" eval 'uninstall_with "$INSTALL_DIR" /s "/LOG=D:\\卸载.log" && tolvane_equal 0 "$TOLVANE_EXIT"'
log_lines "$DRIVE_D/卸载.log" >"$TOLVANE_OUTPUT/uninstall.log.txt"
profile=$(wine cmd /c echo %USERPROFILE% </dev/null 2>/dev/null | tr -d '\r')
tolvane_check "the log starts with the date, the uninstaller and the folder" \
  grep -qE '^[0-9]{4}-[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9] 开始卸载。卸载程序：D:\\tolv\\uninstall\.exe；安装文件夹：D:\\tolv$' \
  "$TOLVANE_OUTPUT/uninstall.log.txt"
tolvane_check "then what was removed, in reverse order, and the result" tolvane_equal "$(printf '已删除：%s\n' \
  'D:\tolv\data.bin' 'D:\tolv\Tolvane.exe' 'D:\tolv\文档\图片\标志.png' 'D:\tolv\文档\图片\' 'D:\tolv\文档\说明.txt' \
  'D:\tolv\文档\' "$profile\Desktop\Tolvane.lnk" \
  "$profile\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\Tolvane.lnk"; echo '卸载成功。')" \
  "$(tail -n +2 "$TOLVANE_OUTPUT/uninstall.log.txt")"
tolvane_check "nothing is left, the install folder neither" until_true 20 eval '! test -e "$INSTALL_DIR" && cleanup_done "$INSTALL_DIR"'

echo "--- the record of an earlier release names no shortcut"
tolvane_check "installs" eval 'install_with /S && tolvane_equal 0 "$TOLVANE_EXIT"'
# The record as that release wrote it: its first format, in code page 936, without the shortcut lines.
record=$INSTALL_DIR/$INSTALL_DATA/record
tolvane_check "the record is made an earlier release's" eval 'sed -e "1s/^Tolvane install record 3\r\$/Tolvane install record 1\r/" \
  -e "/^S /d" "$record" | iconv -f UTF-8 -t GBK >"$record.old" && mv "$record.old" "$record"'
tolvane_check "which names no shortcut, and its Chinese names in GBK" eval '! grep -q "^S " "$record" &&
  head -n 1 "$record" | grep -q "record 1" && LC_ALL=C grep -q "$(printf "\xce\xc4\xb5\xb5")" "$record"'
tolvane_check "uninstalls" eval 'uninstall_with "$INSTALL_DIR" /S && tolvane_equal 0 "$TOLVANE_EXIT" && no_entry'
tolvane_check "the desktop shortcut is gone" test ! -e "$DESKTOP_LINK"
tolvane_check "nothing is left" until_true 20 eval '! test -e "$INSTALL_DIR" && cleanup_done "$INSTALL_DIR"'
rm -f "$START_LINK"

echo "--- later installs update the entry"
tolvane_check "installs into D:\\tolv" eval 'install_with /S && tolvane_equal 0 "$TOLVANE_EXIT"'
cp "$TOLVANE_BUILD/tolvane-probe-console.exe" "$PAYLOAD_SRC/Tolvane.exe"
tolvane_check "a payload whose program has no version" \
  make_payload "$SETUP_DIR/qzr.dat" 文档/ 文档/说明.txt 文档/图片/ 文档/图片/标志.png Tolvane.exe data.bin
tolvane_check "reinstalls into D:\\tolv" eval 'install_with /S && tolvane_equal 0 "$TOLVANE_EXIT"'
tolvane_check "the entry has no version now" tolvane_equal "" "$(entry_value DisplayVersion)"
tolvane_check "and the new size" tolvane_equal "$(printf '0x%x' "$(kb "$PAYLOAD_SRC/Tolvane.exe" \
  "$PAYLOAD_SRC/文档/说明.txt" "$PAYLOAD_SRC/文档/图片/标志.png" "$PAYLOAD_SRC/data.bin" "$INSTALL_DIR/uninstall.exe")")" \
  "$(entry_value EstimatedSize)"
d_tree=$(tree_of "$INSTALL_DIR")
tolvane_check "installs into E:\\tolv" eval 'install_with /S "/D=E:\\tolv" && tolvane_equal 0 "$TOLVANE_EXIT"'
tolvane_check "the entry points there" tolvane_equal \
  "$(printf '%s\n' 'E:\tolv' '"E:\tolv\uninstall.exe"' 'E:\tolv\Tolvane.exe')" \
  "$(entry_value InstallLocation; entry_value UninstallString; entry_value DisplayIcon)"
tolvane_check "D:\\tolv is left as it was" tolvane_equal "$d_tree" "$(tree_of "$INSTALL_DIR")"
tolvane_check "D:\\tolv's own uninstaller removes it" \
  eval 'uninstall_with "$INSTALL_DIR" /S && tolvane_equal 0 "$TOLVANE_EXIT" && until_true 20 test ! -e "$INSTALL_DIR"'
tolvane_check "and leaves the entry of E:\\tolv" tolvane_equal 'E:\tolv' "$(entry_value InstallLocation)"
tolvane_check "and the shortcut to E:\\tolv" \
  tolvane_equal 'E:\tolv\Tolvane.exe' "$(lnk_field "$DESKTOP_LINK" 'Local path')"
tolvane_check "E:\\tolv's uninstaller removes the rest" \
  eval 'uninstall_with "$E_DIR" /S && tolvane_equal 0 "$TOLVANE_EXIT" && no_entry && test ! -e "$DESKTOP_LINK"'
tolvane_check "and nothing is left" until_true 20 eval 'test ! -e "$E_DIR" && cleanup_done "$E_DIR"'
cp "$TOLVANE_BUILD/tolvane-probe.exe" "$PAYLOAD_SRC/Tolvane.exe"
make_payload "$SETUP_DIR/qzr.dat" 文档/ 文档/说明.txt 文档/图片/ 文档/图片/标志.png Tolvane.exe data.bin

echo "--- a folder of the install that has become a link to elsewhere"
tolvane_check "installs" eval 'install_with /S && tolvane_equal 0 "$TOLVANE_EXIT"'
elsewhere=$INSTALL_SCRATCH/elsewhere
mkdir -p "$elsewhere/图片" && printf 'not the install'"'"'s\r\n' >"$elsewhere/说明.txt" && cp "$PAYLOAD_SRC/文档/图片/标志.png" "$elsewhere/图片/"
rm -rf "$INSTALL_DIR/文档" && ln -s "$elsewhere" "$INSTALL_DIR/文档"
elsewhere_tree=$(tree_of "$elsewhere")
tolvane_check "uninstalls" eval 'uninstall_with "$INSTALL_DIR" /S && tolvane_equal 0 "$TOLVANE_EXIT"'
tolvane_check "nothing behind the link is removed" tolvane_equal "$elsewhere_tree" "$(tree_of "$elsewhere")"
tolvane_check "the copy has ended" until_true 20 cleanup_done "$INSTALL_DIR"
rm -rf "$INSTALL_DIR"

echo "--- a payload with an uninstall.exe of its own"
printf 'the payload'"'"'s\r\n' >"$PAYLOAD_SRC/uninstall.exe"
tolvane_check "a payload with uninstall.exe" make_payload "$SETUP_DIR/qzr.dat" Tolvane.exe uninstall.exe data.bin
tolvane_check "installs" eval 'install_with /S && tolvane_equal 0 "$TOLVANE_EXIT"'
tolvane_check "uninstall.exe is the uninstaller" cmp "$INSTALL_SCRATCH/plain-uninstall.exe" "$INSTALL_DIR/uninstall.exe"
tolvane_check "it uninstalls" eval 'uninstall_with "$INSTALL_DIR" /S && tolvane_equal 0 "$TOLVANE_EXIT" && no_entry'
tolvane_check "and nothing is left" until_true 20 eval 'test ! -e "$INSTALL_DIR" && cleanup_done "$INSTALL_DIR"'
rm "$PAYLOAD_SRC/uninstall.exe"
make_payload "$SETUP_DIR/qzr.dat" 文档/ 文档/说明.txt 文档/图片/ 文档/图片/标志.png Tolvane.exe data.bin

echo "--- a signed installer with data appended to it"
keys=$INSTALL_SCRATCH/keys
mkdir -p "$keys"
tolvane_check "a test certificate" openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=test -days 2 \
  -keyout "$keys/key.pem" -out "$keys/cert.pem" 2>"$TOLVANE_OUTPUT/openssl.err"
{ cat "$TOLVANE_BUILD/TolvaneSetup.exe"; head -c 50000 /dev/urandom; } >"$keys/carrying.exe"
rm -f "$SETUP_DIR/TolvaneSetup.exe"
tolvane_check "the installer, carrying data, is signed" osslsigncode sign -certs "$keys/cert.pem" -key "$keys/key.pem" \
  -h sha256 -time 1700000000 -in "$keys/carrying.exe" -out "$SETUP_DIR/TolvaneSetup.exe"
tolvane_check "and verifies" osslsigncode verify -CAfile "$keys/cert.pem" -in "$SETUP_DIR/TolvaneSetup.exe"
tolvane_check "installs" eval 'install_with /S && tolvane_equal 0 "$TOLVANE_EXIT"'
tolvane_check "its uninstall.exe carries no signature" \
  eval '! osslsigncode verify -CAfile "$keys/cert.pem" -in "$INSTALL_DIR/uninstall.exe" >/dev/null 2>&1'
tolvane_check "and is the unsigned installer's, byte for byte" cmp "$INSTALL_SCRATCH/plain-uninstall.exe" "$INSTALL_DIR/uninstall.exe"
tolvane_check "it uninstalls" eval 'uninstall_with "$INSTALL_DIR" /S && tolvane_equal 0 "$TOLVANE_EXIT" && no_entry'
tolvane_check "and nothing is left" until_true 20 eval 'test ! -e "$INSTALL_DIR" && cleanup_done "$INSTALL_DIR"'
cp "$TOLVANE_BUILD/TolvaneSetup.exe" "$SETUP_DIR/"

echo "--- refusals: nothing is removed"
# hold_data_file: another program holds D:\tolv\data.bin open, as an editor would; sets HOLDER_PID.
hold_data_file() {
  tolvane_start "$holder" '--hold=D:\tolv\data.bin'
  HOLDER_PID=$TOLVANE_PID
  tolvane_find_window "Tolvane probe" 10
}
# start_program: the installed Tolvane.exe runs; sets HOLDER_PID.
start_program() {
  TOLVANE_PROBE_RECORD=$INSTALL_SCRATCH/running.txt tolvane_start "$INSTALL_DIR/Tolvane.exe"
  HOLDER_PID=$TOLVANE_PID
  tolvane_find_window "Tolvane probe" 10
}
# damage_record: the record lists a file outside the install folder.
damage_record() {
  printf 'keep\r\n' >"$DRIVE_D/outside.txt"
  printf 'F 6 ..\\outside.txt\r\n' >>"$INSTALL_DIR/$INSTALL_DATA/record"
}
# Cases: name | prepared by | the reason in the log
cases=$(cat <<'CASES'
the program runs|start_program|Tolvane正在运行：D:\tolv\Tolvane.exe
the record is damaged|damage_record|安装记录已损坏：D:\tolv\.tolvane
a renamed installer|cp "$SETUP_DIR/TolvaneSetup.exe" "$INSTALL_DIR/uninstall.exe"|找不到安装包：D:\tolv\qzr.dat
CASES
)
while IFS='|' read -r name prepare reason; do
  rm -rf "$INSTALL_DIR" "$DRIVE_D/outside.txt" "$DRIVE_D/refused.log"
  tolvane_check "$name: installed" eval 'install_with /S && tolvane_equal 0 "$TOLVANE_EXIT"'
  tolvane_check "$name: prepared" eval "$prepare"
  before=$(tree_of "$DRIVE_D")
  tolvane_check "$name: the uninstaller runs" uninstall_with "$INSTALL_DIR" /S '/LOG=D:\setup\refused.log'
  tolvane_check "$name: exit code 1" tolvane_equal 1 "$TOLVANE_EXIT"
  tolvane_check "$name: without any window or box" tolvane_equal 0 "$TOLVANE_X_MAPPED"
  tolvane_check "$name: the log tells why" tolvane_equal "$reason" "$(log_lines "$SETUP_DIR/refused.log" | tail -n 1)"
  rm -f "$SETUP_DIR/refused.log"
  tolvane_check "$name: no file was removed" tolvane_equal "$before" "$(tree_of "$DRIVE_D")"
  tolvane_check "$name: the entry stays" tolvane_equal 'D:\tolv' "$(entry_value InstallLocation)"
  tolvane_check "$name: the shortcut stays" test -f "$DESKTOP_LINK"
  [ -z "${HOLDER_PID:-}" ] || tolvane_check "$name: the program is closed" \
    eval 'stop_probe && tolvane_wait_exit "$HOLDER_PID" 10 && unset HOLDER_PID'
done <<<"$cases"

echo "--- a file held open by another program"
rm -rf "$INSTALL_DIR"
tolvane_check "installed" eval 'install_with /S && tolvane_equal 0 "$TOLVANE_EXIT"'
tolvane_check "D:\\tolv\\data.bin is held open" hold_data_file
tolvane_check "the uninstaller runs" uninstall_with "$INSTALL_DIR" /S '/LOG=D:\setup\held.log'
tolvane_check "exit code 1" tolvane_equal 1 "$TOLVANE_EXIT"
tolvane_check "the log names the file" tolvane_equal "$(printf '卸载失败。\n无法删除：D:\\tolv\\data.bin')" \
  "$(log_lines "$SETUP_DIR/held.log" | tail -n 2 | without_system_error)"
tolvane_check "and what Windows answered: a sharing violation" \
  tolvane_equal 32 "$(log_lines "$SETUP_DIR/held.log" | tail -n 1 | system_error_code)"
tolvane_check "everything else of the install is removed" tolvane_equal \
  "$(printf '%s\n' . ./.tolvane ./.tolvane/record ./data.bin ./uninstall.exe)" "$(cd "$INSTALL_DIR" && find . | LC_ALL=C sort)"
tolvane_check "the shortcut too" test ! -e "$DESKTOP_LINK"
tolvane_check "the entry stays, to try again" tolvane_equal 'D:\tolv' "$(entry_value InstallLocation)"
tolvane_check "the holder is closed" eval 'stop_probe && tolvane_wait_exit "$HOLDER_PID" 10'
tolvane_check "again, the uninstaller removes the rest" \
  eval 'uninstall_with "$INSTALL_DIR" /S && tolvane_equal 0 "$TOLVANE_EXIT" && no_entry'
tolvane_check "and nothing is left" until_true 20 eval 'test ! -e "$INSTALL_DIR" && cleanup_done "$INSTALL_DIR"'

echo "--- usage errors change nothing"
tolvane_check "installed" eval 'install_with /S && tolvane_equal 0 "$TOLVANE_EXIT"'
before=$(tree_of "$INSTALL_DIR")
for arguments in '/S /D=E:\tolv' '/S /RUN' '/S /X' "/S /LOG=D:\\no\\such\\u.log"; do
  read -ra args <<<"$arguments"
  tolvane_check "$arguments: exit code 2" eval 'uninstall_with "$INSTALL_DIR" "${args[@]}" && tolvane_equal 2 "$TOLVANE_EXIT"'
  tolvane_check "$arguments: nothing removed" tolvane_equal "$before" "$(tree_of "$INSTALL_DIR")"
done
tolvane_check "the entry stays" tolvane_equal 'D:\tolv' "$(entry_value InstallLocation)"
