#!/usr/bin/env bash
# Chinese names whatever the system's code page: the test runs under the
# locale TOLVANE_LANG (registered once per locale). A payload with Chinese
# file and folder names, stored in code page 936 and one flagged UTF-8 (bit
# 11), is installed silently with /D= into a folder with Korean characters:
# every name on disk is the payload's, byte for byte; the log stays GBK, with
# "?" for what GBK lacks; the uninstaller removes all of it.
set -uo pipefail
. "$(dirname "$0")/../uninstall/common.sh"

case $TOLVANE_LANG in
  zh_CN*) code_page=936 ;;
  en_US*) code_page=1252 ;;
  ja_JP*) code_page=932 ;;
  *) tolvane_fail "no code page known for $TOLVANE_LANG" ;;
esac
echo "--- under $TOLVANE_LANG"
# Proof that Wine runs the programs under that code page: what the probe reports.
tolvane_check "a program runs" eval 'TOLVANE_PROBE_RECORD=$INSTALL_SCRATCH/probe.txt tolvane_start "$TOLVANE_BUILD/tolvane-probe-console.exe" && tolvane_wait_exit "$TOLVANE_PID" 30 >/dev/null'
tolvane_check "under code page $code_page" tolvane_equal "$code_page" "$(probe_field "$INSTALL_SCRATCH/probe.txt" acp)"

cp "$TOLVANE_BUILD/tolvane-probe.exe" "$PAYLOAD_SRC/Tolvane.exe"
mkdir -p "$PAYLOAD_SRC/文档" "$PAYLOAD_SRC/docs/中文目录"
printf '说明文字\r\n' >"$PAYLOAD_SRC/文档/说明.txt"
head -c 70000 /dev/urandom >"$PAYLOAD_SRC/docs/中文目录/数据.bin"
printf 'flagged\r\n' >"$PAYLOAD_SRC/docs/표준 文件.txt"
# Names stored in code page 936 unless they have no form there (Korean):
# those are stored in UTF-8 and flagged, as other zip tools store them.
entries=(文档/ 文档/说明.txt docs/ docs/中文目录/ docs/中文目录/数据.bin "docs/표준 文件.txt" Tolvane.exe)
cp936_payload() {
  (cd "$PAYLOAD_SRC" && python3 - "$@" <<'PY'
import sys, zipfile
class Entry(zipfile.ZipInfo):
    def _encodeFilenameFlags(self):
        try:
            return self.filename.encode("cp936"), self.flag_bits & ~0x800
        except UnicodeEncodeError:
            return self.filename.encode("utf-8"), self.flag_bits | 0x800
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as archive:
    for name in sys.argv[2:]:
        entry = Entry.from_file(name.rstrip("/"), name)
        entry.compress_type = zipfile.ZIP_DEFLATED
        archive.writestr(entry, b"" if name.endswith("/") else open(name, "rb").read())
PY
  )
}
tolvane_check "a payload with Chinese names" cp936_payload "$SETUP_DIR/qzr.dat" "${entries[@]}"
tolvane_check "which holds them in code page 936, and one flagged UTF-8" tolvane_equal \
  "$(printf '%s\n' 0:文档/ 0:文档/说明.txt 0:docs/ 0:docs/中文目录/ 0:docs/中文目录/数据.bin '2048:docs/표준 文件.txt' 0:Tolvane.exe)" \
  "$(python3 - "$SETUP_DIR/qzr.dat" <<'PY'
import sys, zipfile
for info in zipfile.ZipFile(sys.argv[1]).infolist():
    name = info.filename if info.flag_bits & 0x800 else info.filename.encode("cp437").decode("cp936")
    print(f"{info.flag_bits & 0x800}:{name}")
PY
)"
tolvane_check "drive D: is mapped" map_drives

echo "--- /S /D= into a folder with Korean characters"
target=$DRIVE_D/설치/Tolvane
log=$SETUP_DIR/安装.log
tolvane_check "installs" install_with /S '/D=D:\설치\Tolvane' '/LOG=D:\setup\安装.log'
tolvane_check "with exit code 0" tolvane_equal 0 "$TOLVANE_EXIT"
tolvane_check "the names and contents are the payload's, byte for byte" payload_tree_is "$PAYLOAD_SRC" "$target"
tolvane_check "and nothing else is there" tolvane_equal \
  "$( (cd "$PAYLOAD_SRC" && find . | LC_ALL=C sort) )" \
  "$( (cd "$target" && find . -path ./"$INSTALL_DATA" -prune -o -path ./uninstall.exe -prune -o -print | LC_ALL=C sort) )"
tolvane_check "the shortcuts are written" eval 'test -f "$DESKTOP_LINK" && test -f "$START_LINK"'
tolvane_check "the log is GBK" iconv -f GBK -t UTF-8 -o /dev/null "$log"
folder='D:\??\Tolvane'
tolvane_check "it names the folder, its Korean characters as ?" \
  eval '[[ $(log_lines "$log" | head -n 1) == *"；安装文件夹：$folder" ]]'
tolvane_check "then each entry, and the result" tolvane_equal "$(printf '已解压：%s\n' "$folder\\文档\\" \
  "$folder\\文档\\说明.txt" "$folder\\docs\\" "$folder\\docs\\中文目录\\" "$folder\\docs\\中文目录\\数据.bin" \
  "$folder\\docs\\?? 文件.txt" "$folder\\Tolvane.exe"; echo '安装成功。')" "$(log_lines "$log" | tail -n +2)"

echo "--- /S uninstalls it"
# The uninstaller removes the shortcut and the entry only when they name this
# install: their going shows the Korean folder read back whole.
ulog=$SETUP_DIR/卸载.log
tolvane_check "uninstalls" uninstall_with "$target" /S '/LOG=D:\setup\卸载.log'
tolvane_check "with exit code 0" tolvane_equal 0 "$TOLVANE_EXIT"
tolvane_check "the shortcuts are gone" eval 'test ! -e "$DESKTOP_LINK" && test ! -e "$START_LINK"'
tolvane_check "the entry is gone" no_entry
tolvane_check "uninstall.exe, the bookkeeping and the copy go after it" until_true 30 cleanup_done "$target"
tolvane_check "nothing is left in the folder" tolvane_equal "" "$(ls -A "$target" 2>/dev/null)"
profile=$(wine cmd /c echo %USERPROFILE% </dev/null 2>/dev/null | tr -d '\r')
tolvane_check "the log names what was removed, in reverse order, and the result" tolvane_equal "$(printf '已删除：%s\n' \
  "$folder\\Tolvane.exe" "$folder\\docs\\?? 文件.txt" "$folder\\docs\\中文目录\\数据.bin" "$folder\\docs\\中文目录\\" \
  "$folder\\docs\\" "$folder\\文档\\说明.txt" "$folder\\文档\\" "$profile\\Desktop\\Tolvane.lnk" \
  "$profile\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Tolvane.lnk"; echo '卸载成功。')" \
  "$(log_lines "$ulog" | tail -n +2)"
