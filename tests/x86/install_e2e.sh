#!/usr/bin/env bash
# One whole install by the shipped 32-bit installer, driven with the mouse: the
# installer and its payload in D:\setup, a click on 立即安装, then the payload
# in D:\tolv with its contents and times, the installed program started from
# the installer's folder with a normal window, the shortcuts to it on the desktop
# and in the Start menu, and
# exit code 0. Then the same install from a script (/S /D= /LOG=), without any
# window on the display, with its log in GBK, and its silent uninstall as the
# list of programs names it. Wine reads drives when its
# server starts, so the server is restarted to map D: and again to remove it:
# run it alone. Everything runs emulated; a window program takes several
# seconds to start. The parameter is the display's DPI (96 unless given): the
# window, its size and the click on 立即安装 follow the scale.
set -uo pipefail
[ -n "${TOLVANE_X86_ROOT:-}" ] || { echo "runs only in the 32-bit suite: tests/harness/run-x86.sh" >&2; exit 1; }
. "$(dirname "$0")/../harness/lib.sh"
dpi=${1:-96}
s() { tolvane_scaled "$1" "$dpi"; }

payload=$TOLVANE_OUTPUT/payload drive=$TOLVANE_OUTPUT/drive-d
link=$HOME/Desktop/Tolvane.lnk
programs_folders=("$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs)
start_link=${programs_folders[0]}/Tolvane.lnk
rm -rf "$payload" "$drive" "$link" "$start_link"
mkdir -p "$payload/docs" "$drive/setup"
cp "$TOLVANE_BUILD/tolvane-probe.exe" "$payload/Tolvane.exe"
printf 'Tolvane 1.0\r\n' >"$payload/docs/readme.txt"
# An odd second: only the archive's Unix time gives it (a DOS time has 2 s steps).
touch -d @1614834367 "$payload/docs/readme.txt"
head -c 150000 /dev/urandom | base64 >"$payload/data.bin"
files=(Tolvane.exe docs/readme.txt data.bin)
(cd "$payload" && zip -q "$drive/setup/qzr.dat" docs/ "${files[@]}") || tolvane_fail "zip"
cp "$TOLVANE_BUILD/TolvaneSetup.exe" "$drive/setup/"

# Later tests must not see D:, also after a failure; the restart also ends the installed program.
trap 'tolvane_unmap_drive D; tolvane_restart_server; tolvane_cleanup' EXIT
tolvane_check "drive D: is mapped" tolvane_map_drive D "$drive" hd
tolvane_check "the server restarts" tolvane_restart_server

tolvane_check "the display is at $dpi DPI" tolvane_use_dpi "$dpi"

# Earlier tests may have left the pointer anywhere, over the button too.
tolvane_mouse_move 0 0
start=$SECONDS
tolvane_start "$drive/setup/TolvaneSetup.exe"
tolvane_check "the installer's window appears" eval 'window=$(tolvane_find_window tolvanesetup.exe 120)'
echo "     window after $((SECONDS - start)) s"
read -r x y _ < <(tolvane_window_geometry "$window")
w=$(s 617) h=$(s 428)
tolvane_check "it is $w x $h, centred on the screen" \
  tolvane_equal "$(((1920 - w) / 2)) $(((1080 - h) / 2)) $w $h" "$(tolvane_window_geometry "$window")"
# Under emulation the window is painted a few seconds after it appears: click
# once the button shows its normal face, then its hot face under the pointer.
shot=$TOLVANE_OUTPUT/before.png
button_face_is() { tolvane_shot "$shot" && [ "$(tolvane_pixel "$shot" $((x + $(s 256))) $((y + $(s 384))))" = "$*" ]; }
button_face() { tolvane_until 120 button_face_is "$@"; }  # R G B: wait for the button's face colour
tolvane_check "立即安装 is drawn" button_face 128 224 0
echo "     drawn after $((SECONDS - start)) s"
# The button's centre, 310, 398 at 96 DPI.
cx=$((x + ($(s 254) + $(s 366)) / 2)) cy=$((y + ($(s 382) + $(s 414)) / 2))
tolvane_check "the pointer moves onto it" tolvane_mouse_move "$cx" "$cy"
tolvane_check "it lights up" button_face 0 224 128
tolvane_check "立即安装 is clicked" tolvane_click "$cx" "$cy"
tolvane_check "the installer ends" tolvane_wait_exit "$TOLVANE_PID" 120
echo "     ended after $((SECONDS - start)) s"
tolvane_check "with exit code 0" tolvane_equal 0 "$TOLVANE_EXIT"

for file in "${files[@]}"; do
  tolvane_check "D:\\tolv\\${file//\//\\} has its content" cmp "$payload/$file" "$drive/tolv/$file"
  tolvane_check "and its time" tolvane_equal "$(stat -c %Y "$payload/$file")" "$(stat -c %Y "$drive/tolv/$file")"
done

# The installer waits at most 1 s for the program it starts: under emulation
# the program's record may come after the installer has ended.
record=$drive/tolv/Tolvane.exe.start.txt
tolvane_check "the installed program was started" tolvane_until 120 test -f "$record"
# Its window, mapped late under emulation, must not land in the watch below.
tolvane_check "its window is shown" tolvane_find_window 'Tolvane probe' 120
tolvane_check "in its own folder, by its quoted path, with a normal window" tolvane_equal \
  "$(printf 'cwd=D:\\tolv\ncmdline="D:\\tolv\\Tolvane.exe"\nshow=1\nflags=1')" "$(head -n 4 "$record")"
tolvane_check "nothing else is in D:\\tolv, beside the install record and the uninstaller" tolvane_equal \
  "$(printf '%s\n' . ./docs "${files[@]/#/./}" ./Tolvane.exe.start.txt ./.tolvane ./.tolvane/record ./uninstall.exe |
     LC_ALL=C sort)" \
  "$(cd "$drive/tolv" && find . | LC_ALL=C sort)"

tolvane_check "the desktop shortcut is written" test -f "$link"
info=$(lnkinfo -c windows-936 "$link")
tolvane_check "it points to D:\\tolv\\Tolvane.exe" tolvane_equal 'D:\tolv\Tolvane.exe' \
  "$(sed -n 's/^\tLocal path\t*: //p' <<<"$info")"
tolvane_check "its description is Corvessa" tolvane_equal Corvessa "$(sed -n 's/^\tDescription\t*: //p' <<<"$info")"
tolvane_check "the Start menu's shortcut has the same target and description" tolvane_equal \
  "$(sed -n 's/^\t\(Local path\|Description\)\t*: //p' <<<"$info")" \
  "$(lnkinfo -c windows-936 "$start_link" | sed -n 's/^\t\(Local path\|Description\)\t*: //p')"

# The same payload again, from a script: without any window, into a folder of
# its own, with a log in GBK.
rm -f "$link" "$start_link"
tolvane_check "the X display is watched" tolvane_x_watch_start
tolvane_start "$drive/setup/TolvaneSetup.exe" /s '/D=D:\静默 安装\tolv' '/LOG=D:\setup\安装.log'
tolvane_check "the silent installer ends" tolvane_wait_exit "$TOLVANE_PID" 120
tolvane_check "with exit code 0" tolvane_equal 0 "$TOLVANE_EXIT"
tolvane_check "without any window on the display" eval 'tolvane_x_watch_stop && tolvane_equal 0 "$TOLVANE_X_MAPPED"'
silent="$drive/静默 安装/tolv"
for file in "${files[@]}"; do
  tolvane_check "${file//\//\\} is in D:\\静默 安装\\tolv" cmp "$payload/$file" "$silent/$file"
done
tolvane_check "the program was not started" test ! -e "$silent/Tolvane.exe.start.txt"
tolvane_check "the shortcut points to it" tolvane_equal 'D:\静默 安装\tolv\Tolvane.exe' \
  "$(lnkinfo -c windows-936 "$link" | sed -n 's/^\tLocal path\t*: //p')"
log=$(iconv -f GBK -t UTF-8 "$drive/setup/安装.log" | tr -d '\r')
tolvane_check "the log names the installer, its version and the folder" \
  eval '[[ $(head -n 1 <<<"$log") == *" 开始安装。安装程序：D:\setup\TolvaneSetup.exe，版本 1.0.0.0；"*"；安装文件夹：D:\静默 安装\tolv" ]]'
tolvane_check "then each entry and the result" tolvane_equal \
  "$(printf '已解压：D:\\静默 安装\\tolv\\%s\n' 'docs\' Tolvane.exe 'docs\readme.txt' data.bin; echo '安装成功。')" \
  "$(tail -n +2 <<<"$log")"

# The silent install's entry in the list of programs, and its silent uninstall.
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tolvane'
quiet=$(wine reg query "$key" /v QuietUninstallString </dev/null 2>/dev/null | iconv -f GBK -t UTF-8 | tr -d '\r')
tolvane_check "the entry names its silent uninstall" tolvane_equal '"D:\静默 安装\tolv\uninstall.exe" /S' \
  "$(sed -n 's/^ *QuietUninstallString *REG_SZ *//p' <<<"$quiet")"
tolvane_start "$silent/uninstall.exe" /S
tolvane_check "the silent uninstaller ends" tolvane_wait_exit "$TOLVANE_PID" 120
tolvane_check "with exit code 0" tolvane_equal 0 "$TOLVANE_EXIT"
tolvane_check "the entry is gone" eval '! wine reg query "$key" </dev/null >/dev/null 2>&1'
tolvane_check "the shortcuts are gone" eval 'test ! -e "$link" && test ! -e "$start_link"'
# Its copy in the temporary folder removes the uninstaller and the folder once it has ended.
tolvane_check "the install folder is gone" tolvane_until 120 test ! -e "$silent"

# Last, one signed download: the shipped installer carrying the same files,
# signed with a throw-away key, installed from a folder that holds nothing else.
sign=$TOLVANE_OUTPUT/sign one=$drive/one
rm -rf "$sign" "$one" && mkdir -p "$sign" "$one"
tolvane_check "the one-file installer is built" "$TOLVANE_ROOT/build/native/tolvane-pack" build "$payload" \
  "$sign/unsigned.exe" --installer "$TOLVANE_BUILD/TolvaneSetup.exe"
tolvane_check "it is signed" eval 'openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=tolvane-test \
    -keyout "$sign/k.pem" -out "$sign/c.pem" 2>/dev/null &&
  osslsigncode sign -certs "$sign/c.pem" -key "$sign/k.pem" -h sha256 -time 1700000000 \
    -in "$sign/unsigned.exe" -out "$one/TolvaneSetup.exe" >/dev/null'
tolvane_check "the signature verifies" eval 'osslsigncode verify -CAfile "$sign/c.pem" -in "$one/TolvaneSetup.exe" >/dev/null 2>&1'
tolvane_start "$one/TolvaneSetup.exe" /S '/D=D:\单文件\tolv'
tolvane_check "the signed installer ends" tolvane_wait_exit "$TOLVANE_PID" 120
tolvane_check "with exit code 0" tolvane_equal 0 "$TOLVANE_EXIT"
for file in "${files[@]}"; do
  tolvane_check "${file//\//\\} is in D:\\单文件\\tolv" cmp "$payload/$file" "$drive/单文件/tolv/$file"
done
