# Sourced by the install run's tests: a drive D: of the test's own, the
# installer and its payload in D:\setup, and helpers to drive one install.
# Every script maps drives, so they run alone (RUN_SERIAL).
. "$(dirname "${BASH_SOURCE[0]}")/../harness/lib.sh"

# Seconds to wait for a window, a picture or the end of a run: in the 32-bit
# suite everything runs emulated, and a window takes seconds to appear.
INSTALL_WAIT=10
[ -z "${TOLVANE_X86_ROOT:-}" ] || INSTALL_WAIT=120

# In the output folder: the 32-bit suite's Wine sees the checkout, not /tmp.
INSTALL_SCRATCH=$(mktemp -d -p "$TOLVANE_OUTPUT")
DRIVE_D=$INSTALL_SCRATCH/d
SETUP_DIR=$DRIVE_D/setup
INSTALL_DIR=$DRIVE_D/tolv
PAYLOAD_SRC=$INSTALL_SCRATCH/src
DESKTOP_LINK=$HOME/Desktop/Tolvane.lnk
# The shortcut in the user's Start menu, in the Programs folder.
programs_folders=("$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs)
START_LINK=${programs_folders[0]}/Tolvane.lnk
INSTALL_DRIVES=(D)
mkdir -p "$SETUP_DIR" "$PAYLOAD_SRC" "$HOME/Desktop"
# The shipped image, or with INSTALLER_IMAGE=TolvaneSetupTest.exe set before
# this is sourced the test build's (hold points, a lock wait the test sets), as D:\setup\TolvaneSetup.exe.
cp "$TOLVANE_BUILD/${INSTALLER_IMAGE:-TolvaneSetup.exe}" "$SETUP_DIR/TolvaneSetup.exe"

# The installer's own hidden bookkeeping in the install folder: the install
# record, and during a run its journal and backups.
INSTALL_DATA=.tolvane
# payload_tree_is SOURCE FOLDER [DIFF-OPTION...]: the installed tree is SOURCE's, byte for byte, beside
# the bookkeeping and the uninstaller that a complete install writes.
payload_tree_is() { diff -r --exclude="$INSTALL_DATA" --exclude=uninstall.exe "${@:3}" "$1" "$2"; }

# A complete install's entry in the list of programs.
UNINSTALL_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tolvane'
no_entry() { ! wine reg query "$UNINSTALL_KEY" </dev/null >/dev/null 2>&1; }
remove_entry() { wine reg delete "$UNINSTALL_KEY" /f </dev/null >/dev/null 2>&1; }

# Later tests of the session must not see our drives or entry, also after a failure.
install_end() {
  local letter
  remove_entry
  for letter in "${INSTALL_DRIVES[@]}"; do tolvane_unmap_drive "$letter"; done
  tolvane_restart_server
  umount "$SMALL_DISK" 2>/dev/null
  rm -rf "$INSTALL_SCRATCH"
  rm -f "$DESKTOP_LINK" "$START_LINK"
  tolvane_cleanup
}
trap install_end EXIT

# map_drives: map D: (and any LETTER=FOLDER:TYPE given) and restart the server.
map_drives() {
  local mapping letter rest
  tolvane_map_drive D "$DRIVE_D" hd || return 1
  for mapping in "$@"; do
    letter=${mapping%%=*} rest=${mapping#*=}
    INSTALL_DRIVES+=("$letter")
    tolvane_map_drive "$letter" "${rest%:*}" "${rest##*:}" || return 1
  done
  tolvane_restart_server
}

# --- Failures that an install in the window and a silent one both meet ---

# A failure's line in the log ends in what Windows answered: "（Windows 错误 CODE：TEXT）", the text
# Wine's own. without_system_error: the lines on standard input without it; system_error_code: the
# CODE of each line that has one.
without_system_error() { sed 's/（Windows 错误 [^）]*）$//'; }
system_error_code() { sed -n 's/.*（Windows 错误 \([0-9A-Fx]*\)：[^）]\{1,\}）$/\1/p'; }

# A disk of 8 MB (a tmpfs) for the full-disk cases, unmounted when the test ends.
SMALL_DISK=$INSTALL_SCRATCH/small
mount_small_disk() { mkdir -p "$SMALL_DISK" && mount -t tmpfs -o size=8m tolvane-small "$SMALL_DISK"; }
# fill_small_disk: leave room for Tolvane.exe and 64 KB, so data.bin is cut short.
fill_small_disk() {
  local free
  rm -rf "$SMALL_DISK/tolv" "$SMALL_DISK/filler"
  free=$(df --output=avail -B1 "$SMALL_DISK" | tail -n 1)
  head -c $((free - $(stat -c %s "$PAYLOAD_SRC/Tolvane.exe") - 65536)) /dev/zero >"$SMALL_DISK/filler"
}
# space_reason: the reason a payload of all of $PAYLOAD_SRC is refused on the
# filled small disk: each file in whole clusters, rounded up to MB; the space
# free, rounded down.
space_reason() {
  local cluster needed=0 size free
  cluster=$(stat -f -c %S "$SMALL_DISK")
  while IFS= read -r size; do needed=$((needed + (size + cluster - 1) / cluster * cluster)); done \
    < <(find "$PAYLOAD_SRC" -type f -printf '%s\n')
  free=$(df --output=avail -B1 "$SMALL_DISK" | tail -n 1)
  printf '磁盘空间不足：需要 %d MB，可用 %d MB。' $(((needed + 1048575) / 1048576)) $((free / 1048576))
}
# run_installed: the installed program runs from D:\tolv (its record kept
# elsewhere), so a reinstall finds Tolvane.exe in use; sets PROGRAM_PID.
run_installed() {
  mkdir -p "$INSTALL_DIR" && cp "$PAYLOAD_SRC/Tolvane.exe" "$INSTALL_DIR/" || return 1
  TOLVANE_PROBE_RECORD=$INSTALL_SCRATCH/running.txt tolvane_start "$INSTALL_DIR/Tolvane.exe"
  PROGRAM_PID=$TOLVANE_PID
  tolvane_find_window "Tolvane probe" 10
}

# make_payload ARCHIVE ENTRY...: a ZIP of the entries of $PAYLOAD_SRC in this
# order, deflated, names ending in / as folder entries, UTF-8 names flagged,
# each with its file's modification time.
make_payload() {
  (cd "$PAYLOAD_SRC" && python3 - "$@" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as archive:
    for name in sys.argv[2:]:
        archive.write(name.rstrip("/"), name)
PY
  )
}

# A run held on its way: the payload's entry hold.bin goes to a FIFO in the
# install folder that this script holds open (descriptor 9) and does not
# read, so the unpacking thread stops inside its write, between two reports,
# until release_run reads it. Such a run is under way for as long as a test
# needs, however fast or loaded the machine. make_hold_entry puts the entry
# in $PAYLOAD_SRC; hold_run makes the FIFO (the install folder too) before
# the click.
HOLD_SIZE=100000
make_hold_entry() { head -c "$HOLD_SIZE" /dev/urandom >"$PAYLOAD_SRC/hold.bin"; }
hold_run() {
  mkdir -p "$INSTALL_DIR" && rm -f "$INSTALL_DIR/hold.bin" && mkfifo "$INSTALL_DIR/hold.bin" &&
    exec 9<>"$INSTALL_DIR/hold.bin"
}
# wait_held FIFO: until the run is in its write to the FIFO (data waits in it).
wait_held() {
  python3 - "$1" "$INSTALL_WAIT" <<'PY'
import os, select, sys
# The script holds the FIFO open for writing too, so it is readable only once data waits in it.
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NONBLOCK)
ready, _, _ = select.select([fd], [], [], max(int(sys.argv[2]), 60))
sys.exit(0 if ready else 1)
PY
}
release_run() {
  head -c "$HOLD_SIZE" <&9 >/dev/null
  exec 9<&-
}

# corrupt_copy ARCHIVE COPY: ARCHIVE copied, with one byte of the compressed
# data of its entry data.bin changed.
corrupt_copy() {
  cp "$1" "$2" && python3 - "$2" <<'PY'
import sys, zipfile
path = sys.argv[1]
info = zipfile.ZipFile(path).getinfo("data.bin")
with open(path, "r+b") as f:
    f.seek(info.header_offset + 26)
    name_length, extra_length = int.from_bytes(f.read(2), "little"), int.from_bytes(f.read(2), "little")
    at = info.header_offset + 30 + name_length + extra_length + info.compress_size // 2
    f.seek(at)
    byte = f.read(1)[0]
    f.seek(at)
    f.write(bytes([byte ^ 0x55]))
PY
}

# start_installer [ARGS...]: start D:\setup\TolvaneSetup.exe from its folder; sets
# INSTALLER_PID, WID and the window's screen place WX, WY.
start_installer() {
  rm -f "$DESKTOP_LINK" "$START_LINK"
  tolvane_start "$SETUP_DIR/TolvaneSetup.exe" "$@"
  INSTALLER_PID=$TOLVANE_PID
  WID=$(tolvane_find_window tolvanesetup.exe "$INSTALL_WAIT") && tolvane_spy_start || return 1
  read -r WX WY _ <<<"$(tolvane_window_geometry "$WID")"
}

# click_at X Y: click at a point of the installer window.
click_at() { tolvane_click $((WX + $1)) $((WY + $2)); }
click_install() { click_at 310 398; }

# window_controls: the installer window's child windows, "CLASS X Y W H VISIBLE TEXT" (UTF-8).
# The look goes to the test's running winspy (start_installer starts it); a failed look says why.
window_controls() {
  tolvane_winspy children TolvaneForm && { cat "$TOLVANE_OUTPUT/winspy.out"; return 0; }
  cp "$TOLVANE_OUTPUT/winspy.err" "$TOLVANE_OUTPUT/winspy-failed.err"
  sed 's/^/winspy: /' "$TOLVANE_OUTPUT/winspy.err" >&2
  return 1
}
# status_text: the caption of the status label (the label at 232, 320).
status_text() { window_controls | sed -n 's/^TolvaneLabel 232 320 368 40 [01] \{0,1\}//p'; }
# status_becomes TEXT: the status line comes to show TEXT (a window writes it after a box has gone).
status_becomes() { tolvane_until 5 status_is "$1"; }
status_is() { tolvane_equal "$1" "$(status_text)"; }
# bar_state: "VISIBLE WIDTH" of the progress bar (the label 3 high at 1, 363).
bar_state() { window_controls | awk '$1 == "TolvaneLabel" && $2 == 1 && $3 == 363 { print $6, $4 }'; }
# bar_shown 0|1: the bar is hidden (0) or shown (1), at any width; when not, says what was seen.
bar_shown() {
  local state
  state=$(bar_state)
  [ "${state%% *}" = "$1" ] && return 0
  echo "the bar is '${state:-not found}' (visible, width), not $1; the window's children:" >&2
  cat "$TOLVANE_OUTPUT/winspy.out" "$TOLVANE_OUTPUT/winspy.err" >&2
  return 1
}

# row_is_white SHOT: the bar's row (y 363, x 1 to 615) is the panel's white.
row_is_white() {
  local colours
  colours=$(convert "$1" -crop "615x1+$((WX + 1))+$((WY + 363))" +repage -alpha off -depth 8 txt:- |
            sed -n '2,$s/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | sort -u)
  tolvane_equal FFFFFF "$colours"
}

# wait_for_colour X Y R G B: wait until the window's pixel at X, Y is drawn in that colour.
wait_for_colour() { tolvane_until "$INSTALL_WAIT" pixel_is "$@"; }
pixel_is() {
  local shot=$TOLVANE_OUTPUT/colour.png seen
  tolvane_shot "$shot" && seen=$(tolvane_pixel "$shot" $((WX + $1)) $((WY + $2))) && [ "$seen" = "$3 $4 $5" ] ||
    { echo "pixel $1,$2 is ${seen:-unknown}, not $3 $4 $5" >&2; return 1; }
}

# window_gone WID: wait until the X window is no longer shown.
window_gone() {
  tolvane_until "$INSTALL_WAIT" tolvane_x_gone "$1" || { echo "window $1 still shown" >&2; return 1; }
}

# wait_for_file FILE [TIMEOUT]
wait_for_file() {
  tolvane_until "${2:-}" test -e "$1" || { echo "no $1 after the wait" >&2; return 1; }
}

# start_barwatch: starts the bar watcher (tests/programs/barwatch), which holds the window at each
# state it has painted until the test lets go; sets watch (its report), hold (its folder of releases)
# and watcher (its PID), and returns once it has found the bar.
start_barwatch() {
  watch=$TOLVANE_OUTPUT/barwatch.txt hold=$TOLVANE_OUTPUT/hold
  rm -rf "$watch" "$hold" && mkdir -p "$hold"
  tolvane_start "$TOLVANE_BUILD/tolvane-barwatch.exe" "$(winpath "$watch")" "$(winpath "$hold")"
  watcher=$TOLVANE_PID
  wait_for_file "$watch" 10
}

# barwatch_holds N: wait until the bar watcher holds the window at its Nth state (succeeds) or
# has reported its end (fails); a watcher that does neither ends the script.
barwatch_holds() {
  tolvane_until "$INSTALL_WAIT" barwatch_moved "$1" ||
    tolvane_fail "the bar watcher neither holds state $1 nor has ended"
  [ -e "$hold/held-$1" ]
}
barwatch_moved() { [ -e "$hold/held-$1" ] || grep -qx end "$watch" 2>/dev/null; }

# choose_item Y: drop the drive selector's list down, click its item at the window's Y once the
# list is shown, and wait until the list has closed again.
choose_item() {
  click_at 150 341 && tolvane_until 10 drive_list_shown && click_at 150 "$1" &&
    tolvane_until 10 drive_list_closed
}
drive_list_shown() { xdotool search --onlyvisible --class tolvanesetup.exe 2>/dev/null | grep -qvx "$WID"; }
drive_list_closed() { ! drive_list_shown; }

# programs_running NAME: how many processes of this Wine prefix run a program file NAME.
programs_running() {
  local proc args count=0
  for proc in /proc/[0-9]*; do
    # Wine names its processes by their Windows path.
    { mapfile -d "" -t args <"$proc/cmdline"; } 2>/dev/null || continue
    [[ ${args[0]:-} == *"\\$1" ]] && grep -qzx "WINEPREFIX=$WINEPREFIX" "$proc/environ" 2>/dev/null &&
      count=$((count + 1))
  done
  echo "$count"
}

# stop_probe: close the started program's window and wait until it has ended (it appends ended=1 on its way out).
# The probe writes its start record before it makes its window: the window is waited for first.
stop_probe() { tolvane_find_window "Tolvane probe" "$INSTALL_WAIT" >/dev/null && tolvane_winspy close "Tolvane probe"; }

# probe_field RECORD KEY: a value of the probe's start record.
probe_field() { iconv -f GBK -t UTF-8 "$1" | sed -n "s/^$2=//p" | tr -d '\r'; }

# lnk_field FILE FIELD: "Local path" or "Description" as lnkinfo reads them (ANSI strings in code page 936).
lnk_field() { lnkinfo -c windows-936 "$1" 2>/dev/null | sed -n "s/^[[:space:]]*$2[[:space:]]*: //p"; }

# no_box TITLE: no message box titled TITLE is shown now. Look once the program has shown that it
# is past the point where it would have shown one. (no_box_within TITLE SECONDS is its older name:
# it looks once, too.)
no_box() { ! tolvane_find_msgbox "$1" 0 2>/dev/null; }
no_box_within() { no_box "$1"; }

# --- Installs from the command line ---

# run_watched PROGRAM ARGS...: run PROGRAM (a Unix path) with ARGS to its end
# while watching the X display; sets TOLVANE_EXIT and TOLVANE_X_MAPPED.
run_watched() {
  tolvane_x_watch_start || return 1
  tolvane_start "$@"
  tolvane_wait_exit "$TOLVANE_PID" 30 >/dev/null
  local ended=$?
  tolvane_x_watch_stop
  return $ended
}

# install_with ARGS...: run D:\setup\TolvaneSetup.exe with ARGS, watched, without a shortcut before.
install_with() {
  rm -f "$DESKTOP_LINK" "$START_LINK"
  run_watched "$SETUP_DIR/TolvaneSetup.exe" "$@"
}

# log_lines FILE: the log's lines in UTF-8, without their CR.
log_lines() { iconv -f GBK -t UTF-8 "$1" | tr -d '\r'; }
