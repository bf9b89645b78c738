#!/usr/bin/env bash
# An install that fails, is closed or is killed leaves the machine as it was.
# Each fault is met at the first, a middle and the last entry, on a fresh
# target and over a previous install: a fresh target is left absent (or with
# only what the test put in the way), a previous install as it was, byte for
# byte and time for time, with no backup, journal or half-written file; then a
# retry installs. A killed run is put right by the next run, silent or in the
# window, before it installs; an upgrade drops the previous install's files
# that the new payload lacks and keeps the user's own.
set -uo pipefail
INSTALLER_IMAGE=TolvaneSetupTest.exe
. "$(dirname "$0")/common.sh"

tolvane_check "a small disk is mounted" mount_small_disk
tolvane_check "drives D: and G: (the small disk) are mapped" map_drives "G=$SMALL_DISK:hd"

# The new payload's files, and the previous install's: other contents, and a
# file old.txt that the new payload no longer has.
cp "$TOLVANE_BUILD/tolvane-probe.exe" "$PAYLOAD_SRC/Tolvane.exe"
mkdir -p "$PAYLOAD_SRC/文档" "$PAYLOAD_SRC/空"
printf '新的说明\r\n' >"$PAYLOAD_SRC/说明.txt"
printf 'b\r\n' >"$PAYLOAD_SRC/文档/b.txt"
head -c 300000 /dev/urandom | base64 >"$PAYLOAD_SRC/data.bin"
make_hold_entry
printf 'outside\n' >"$INSTALL_SCRATCH/evil.txt"
PREVIOUS_SRC=$INSTALL_SCRATCH/previous
mkdir -p "$PREVIOUS_SRC/文档"
cp "$PAYLOAD_SRC/Tolvane.exe" "$PREVIOUS_SRC/"
printf '旧的说明\r\n' >"$PREVIOUS_SRC/说明.txt"
printf 'old b\r\n' >"$PREVIOUS_SRC/文档/b.txt"
head -c 200000 /dev/urandom | base64 >"$PREVIOUS_SRC/data.bin"
printf 'only in the previous version\r\n' >"$PREVIOUS_SRC/文档/old.txt"
touch -d '2020-01-02 03:04:05' "$PREVIOUS_SRC"/* "$PREVIOUS_SRC"/文档/*
PREVIOUS=$INSTALL_SCRATCH/previous.dat
(PAYLOAD_SRC=$PREVIOUS_SRC make_payload "$PREVIOUS" 说明.txt 文档/ 文档/b.txt 文档/old.txt Tolvane.exe data.bin)

# payload_with SUBJECT POSITION [ENTRY...]: the new payload (or the entries
# given) with SUBJECT put first, in the middle or last; into $SETUP_DIR/qzr.dat.
payload_with() {
  local subject=$1 position=$2 entries at
  shift 2
  entries=("${@:-说明.txt 文档/ 文档/b.txt Tolvane.exe data.bin 空/}")
  read -r -a entries <<<"${entries[*]}"
  for at in "${!entries[@]}"; do [ "${entries[$at]}" = "$subject" ] && unset 'entries[at]'; done
  entries=("${entries[@]}")
  case $position in
    first) at=0 ;;
    middle) at=$((${#entries[@]} / 2)) ;;
    last) at=${#entries[@]} ;;
  esac
  make_payload "$SETUP_DIR/qzr.dat" ${LEAD:-} "${entries[@]:0:at}" "$subject" "${entries[@]:at}"
}

# tree_state FOLDER: every name below it (hidden ones too) with its kind,
# mode and, for all but folders, size and modification time, and each file's
# checksum; "absent". The time of a folder follows what is added and removed
# in it, and that of the test's FIFO what passes through it: both are left out.
# The install folder's own mode too: an elevated run secures the folder's
# descriptor before anything else, and Wine maps the descriptor it is given
# onto other mode bits than the one it was created with.
tree_state() {
  [ -e "$1" ] || { echo absent; return; }
  (cd "$1" && echo . d && find . -mindepth 1 \( -type d -o -type p \) -printf '%p %y %m\n' -o -printf '%p %y %s %T@ %m\n' | LC_ALL=C sort &&
     find . -type f -exec md5sum {} + | LC_ALL=C sort)
}

# previous_install FOLDER_UNIX FOLDER_WINDOWS: the previous version installed
# there, a file of it made read-only, and a file of the user's beside it.
previous_install() {
  rm -rf "$1"
  cp "$PREVIOUS" "$SETUP_DIR/qzr.dat" && install_with /S "/D=$2" && [ "$TOLVANE_EXIT" = 0 ] || return 1
  chmod a-w "$1/说明.txt" && printf 'mine\r\n' >"$1/文档/user.txt"
}

# The installed tree is the new payload's, beside the user's file, the started program's record and the uninstaller.
installed_new() { diff -r --exclude="$INSTALL_DATA" --exclude=uninstall.exe --exclude=user.txt --exclude=hold.bin --exclude=Tolvane.exe.start.txt "$PAYLOAD_SRC" "$1"; }

drain_hold() { cat <&9 >/dev/null & DRAIN=$!; }

# Faults: name | the subject entry | before the run (FOLDER: its Unix path) | the result in the log |
# what Windows answered (none for the payload's own faults) | the fix
faults=$(cat <<'FAULTS'
damaged entry|data.bin|corrupt_copy "$SETUP_DIR/qzr.dat" "$SETUP_DIR/c.dat" && mv "$SETUP_DIR/c.dat" "$SETUP_DIR/qzr.dat"|文件数据已损坏：$WIN\data.bin||payload_with data.bin first
unsafe name|../evil.txt|:|安装包中的文件名不安全：$WIN\..\evil.txt||payload_with data.bin first
read-only file in the way|空/|mkdir -p "$FOLDER" && rm -rf "$FOLDER/空" && printf x >"$FOLDER/空" && chmod a-w "$FOLDER/空"|无法创建文件夹：$WIN\空\|183|rm -f "$FOLDER/空"
file in use|Tolvane.exe|run_installed|文件正在使用中：$WIN\Tolvane.exe|32|stop_probe && tolvane_wait_exit "$PROGRAM_PID" 10
full disk|data.bin|hold_run|无法写入文件：$WIN\data.bin|112|rm -f "$SMALL_DISK/filler"
FAULTS
)

while IFS='|' read -r fault subject prepare result code fix; do
  for target in fresh previous; do
    for position in first middle last; do
      what="$fault at the $position entry, $target"
      echo "--- $what"
      if [ "$fault" = "full disk" ]; then
        FOLDER=$SMALL_DISK/tolv WIN='G:\tolv' INSTALL_DIR=$SMALL_DISK/tolv
      else
        FOLDER=$INSTALL_SCRATCH/d/tolv WIN='D:\tolv' INSTALL_DIR=$INSTALL_SCRATCH/d/tolv
      fi
      rm -rf "$FOLDER" "$SMALL_DISK/filler"
      [ "$target" = fresh ] || tolvane_check "$what: the previous version is installed" previous_install "$FOLDER" "$WIN"
      if [ "$fault" = "full disk" ]; then
        # Held first: the files after the hold meet the full disk.
        tolvane_check "$what: the payload" eval 'LEAD=hold.bin payload_with data.bin "$position" 说明.txt 文档/ 文档/b.txt'

      else
        tolvane_check "$what: the payload" payload_with "$subject" "$position"
      fi
      tolvane_check "$what: prepared" eval "$prepare"
      before=$(tree_state "$FOLDER")
      if [ "$fault" = "full disk" ]; then
        # Held at hold.bin, after the space was found enough; then the disk fills.
        rm -f "$SETUP_DIR/t.log"
        tolvane_start "$SETUP_DIR/TolvaneSetup.exe" /S "/D=$WIN" '/LOG=D:\setup\t.log'
        pid=$TOLVANE_PID
        tolvane_check "$what: the run is held" wait_held "$FOLDER/hold.bin"
        free=$(df --output=avail -B1 "$SMALL_DISK" | tail -n 1)
        head -c $((free - 131072)) /dev/zero >"$SMALL_DISK/filler"
        drain_hold
        tolvane_wait_exit "$pid" 30 >/dev/null
        kill -KILL "$DRAIN"
        exec 9<&-
      else
        rm -f "$SETUP_DIR/t.log"
        install_with /S "/D=$WIN" '/LOG=D:\setup\t.log'
      fi
      tolvane_check "$what: exit code 1" tolvane_equal 1 "$TOLVANE_EXIT"
      tolvane_check "$what: the log gives the reason" tolvane_equal "$(printf '安装失败。\n%s' "${result//'$WIN'/$WIN}")" \
        "$(log_lines "$SETUP_DIR/t.log" | tail -n 2 | without_system_error)"
      tolvane_check "$what: and what Windows answered" \
        tolvane_equal "$code" "$(log_lines "$SETUP_DIR/t.log" | tail -n 1 | system_error_code)"
      tolvane_check "$what: the folder is as it was" tolvane_equal "$before" "$(tree_state "$FOLDER")"
      tolvane_check "$what: fixed" eval "$fix"
      [ "$fault" = "full disk" ] && rm -f "$FOLDER/hold.bin" && payload_with data.bin first
      tolvane_check "$what: a retry installs" eval 'install_with /S "/D=$WIN" && tolvane_equal 0 "$TOLVANE_EXIT"'
      tolvane_check "$what: the new version is there" installed_new "$FOLDER"
      if [ "$target" = previous ]; then
        tolvane_check "$what: the previous version's old.txt is gone" test ! -e "$FOLDER/文档/old.txt"
        tolvane_check "$what: the user's file is kept" tolvane_equal mine "$(tr -d '\r' <"$FOLDER/文档/user.txt")"
      fi
      tolvane_check "$what: no journal or backup is left" tolvane_equal record "$(ls -A "$FOLDER/$INSTALL_DATA")"
    done
  done
done <<<"$faults"

FOLDER=$INSTALL_SCRATCH/d/tolv WIN='D:\tolv' INSTALL_DIR=$INSTALL_SCRATCH/d/tolv
# killed_run: over the previous version, a run of the new payload with
# extra.txt, held at hold.bin in the middle, is killed there; sets BEFORE.
printf 'extra\r\n' >"$PAYLOAD_SRC/extra.txt"
killed_run() {
  previous_install "$FOLDER" "$WIN" && hold_run || return 1
  BEFORE=$(tree_state "$FOLDER")
  make_payload "$SETUP_DIR/qzr.dat" 说明.txt extra.txt 文档/ hold.bin 文档/b.txt Tolvane.exe data.bin 空/ &&
    tolvane_start "$SETUP_DIR/TolvaneSetup.exe" /S "/D=$WIN" && wait_held "$FOLDER/hold.bin" || return 1
  kill -KILL "$TOLVANE_PID"
  tolvane_wait_exit "$TOLVANE_PID" 10 >/dev/null
  exec 9<&-
  test -e "$FOLDER/$INSTALL_DATA/journal" && test -e "$FOLDER/extra.txt"
}
good_payload() { (cd "$PAYLOAD_SRC" && mv extra.txt ../extra.keep) && payload_with data.bin first; }

echo "--- killed mid-run, then a silent run"
tolvane_check "killed, leaving its journal and what it had written" killed_run
tolvane_check "a damaged payload" eval 'payload_with data.bin first && corrupt_copy "$SETUP_DIR/qzr.dat" "$SETUP_DIR/c.dat" && mv "$SETUP_DIR/c.dat" "$SETUP_DIR/qzr.dat"'
tolvane_check "the next run fails on it" eval 'install_with /S "/D=$WIN" && tolvane_equal 1 "$TOLVANE_EXIT"'
tolvane_check "having put the previous install back first" tolvane_equal "$BEFORE" "$(tree_state "$FOLDER")"
rm -f "$FOLDER/hold.bin"
tolvane_check "a run of the good payload installs" eval 'good_payload && install_with /S "/D=$WIN" && tolvane_equal 0 "$TOLVANE_EXIT"'
tolvane_check "the new version is there" installed_new "$FOLDER"
tolvane_check "the killed run's extra.txt is gone" test ! -e "$FOLDER/extra.txt"
tolvane_check "the previous version's old.txt is gone" test ! -e "$FOLDER/文档/old.txt"
tolvane_check "the user's file is kept" test -e "$FOLDER/文档/user.txt"
tolvane_check "no journal or backup is left" tolvane_equal record "$(ls -A "$FOLDER/$INSTALL_DATA")"

echo "--- killed mid-run, then a run in the window"
mv "$INSTALL_SCRATCH/extra.keep" "$PAYLOAD_SRC/extra.txt"
tolvane_check "killed, leaving its journal and what it had written" killed_run
rm -f "$FOLDER/hold.bin"
tolvane_check "the good payload" good_payload
tolvane_check "the installer shows its window" start_installer
tolvane_check "click 立即安装" click_install
tolvane_check "the installer ends" tolvane_wait_exit "$INSTALLER_PID" 20
tolvane_check "with exit code 0" tolvane_equal 0 "$TOLVANE_EXIT"
tolvane_check "the new version is there" installed_new "$FOLDER"
tolvane_check "the killed run's extra.txt is gone" test ! -e "$FOLDER/extra.txt"
tolvane_check "the previous version's old.txt is gone" test ! -e "$FOLDER/文档/old.txt"
tolvane_check "no journal or backup is left" tolvane_equal record "$(ls -A "$FOLDER/$INSTALL_DATA")"
tolvane_check "the started program is closed" eval 'wait_for_file "$FOLDER/Tolvane.exe.start.txt" 5 && stop_probe'

echo "--- the window closed mid-run over a previous install"
tolvane_check "the previous version is installed" previous_install "$FOLDER" "$WIN"
tolvane_check "the run will be held" hold_run
BEFORE=$(tree_state "$FOLDER")
tolvane_check "a payload held in the middle" make_payload "$SETUP_DIR/qzr.dat" 说明.txt 文档/ 文档/b.txt hold.bin Tolvane.exe data.bin 空/
tolvane_check "the installer shows its window" start_installer
tolvane_check "click 立即安装" click_install
tolvane_check "the run is held" wait_held "$FOLDER/hold.bin"
tolvane_check "the close button" click_at 596 20
# The window goes once the close has asked the run to stop; only then may the run go on.
tolvane_check "the window goes while the run is held" window_gone "$WID"
drain_hold
tolvane_check "the installer ends" tolvane_wait_exit "$INSTALLER_PID" 20
kill -KILL "$DRAIN"
exec 9<&-
tolvane_check "with exit code 0" tolvane_equal 0 "$TOLVANE_EXIT"
tolvane_check "the previous install is as it was" tolvane_equal "$BEFORE" "$(tree_state "$FOLDER")"
tolvane_check "no shortcut" test ! -e "$DESKTOP_LINK"
tolvane_check "nothing was started" test ! -e "$FOLDER/Tolvane.exe.start.txt"

echo "--- killed after the program started, before the files it replaced are deleted"
# A complete run in the window starts the program, closes the window and writes the shortcuts before
# it deletes the previous version's files it kept, still holding the folder's lock: a run into the
# folder waits meanwhile. Killed there, the new version stays, and that run deletes what was left.
WAITING='另一个安装程序正在安装到这个文件夹，等它结束。'
# wait_for_line FILE LINE: until the log has the line.
wait_for_line() { tolvane_until "$INSTALL_WAIT" log_has_line "$1" "$2" || { echo "no line $2 in $1" >&2; return 1; }; }
log_has_line() { log_lines "$1" 2>/dev/null | grep -qxF "$2"; }
backups() { find "$FOLDER/$INSTALL_DATA" -mindepth 1 -path "*/backup-*" -type f | wc -l; }
tolvane_check "the previous version is installed" previous_install "$FOLDER" "$WIN"
tolvane_check "the good payload" payload_with data.bin first
signals=$TOLVANE_OUTPUT/hold-backups
rm -rf "$signals" "$SETUP_DIR/w.log" && mkdir -p "$signals"
tolvane_start "$TOLVANE_BUILD/tolvane-holdpoint.exe" BeforeBackupsGo "$(winpath "$signals")"
holder=$TOLVANE_PID
tolvane_check "the hold is ready" wait_for_file "$signals/ready" "$INSTALL_WAIT"
tolvane_check "the installer shows its window" start_installer
tolvane_check "click 立即安装" click_install
tolvane_check "the run is held before its backups go" wait_for_file "$signals/held" "$INSTALL_WAIT"
tolvane_check "the window has gone" window_gone "$WID"
tolvane_check "the program has started" wait_for_file "$FOLDER/Tolvane.exe.start.txt" "$INSTALL_WAIT"
# Closed, so that the next run finds its Tolvane.exe free.
tolvane_check "the started program is closed" eval 'tolvane_find_window "Tolvane probe" "$INSTALL_WAIT" >/dev/null && stop_probe'
tolvane_check "the desktop shortcut is written" wait_for_file "$DESKTOP_LINK" "$INSTALL_WAIT"
tolvane_check "the new version is there" installed_new "$FOLDER"
tolvane_check "committed: no journal" test ! -e "$FOLDER/$INSTALL_DATA/journal"
# 说明.txt, 文档/b.txt, Tolvane.exe and data.bin were replaced; 文档/old.txt was deleted.
tolvane_check "the four replaced files are still in the run's backups" tolvane_equal 4 "$(backups)"
tolvane_start "$SETUP_DIR/TolvaneSetup.exe" /S "/D=$WIN" '/LOG=D:\setup\w.log'
next=$TOLVANE_PID
tolvane_check "a silent run into the folder waits for the lock" wait_for_line "$SETUP_DIR/w.log" "$WAITING"
tolvane_check "the installer is killed there" eval 'kill -KILL "$INSTALLER_PID" && tolvane_wait_exit "$INSTALLER_PID" 10 >/dev/null'
# The hold goes too: the waiting run would stop at the same point.
touch "$signals/go"
tolvane_check "the hold lets go" tolvane_wait_exit "$holder" "$INSTALL_WAIT"
tolvane_check "the waiting run installs" eval 'tolvane_wait_exit "$next" "$INSTALL_WAIT" >/dev/null && tolvane_equal 0 "$TOLVANE_EXIT"'
tolvane_check "the new version is there" installed_new "$FOLDER"
tolvane_check "the user's file is kept" tolvane_equal mine "$(tr -d '\r' <"$FOLDER/文档/user.txt")"
tolvane_check "no journal or backup is left" tolvane_equal record "$(ls -A "$FOLDER/$INSTALL_DATA")"
