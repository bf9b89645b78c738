#!/usr/bin/env bash
# Nothing planted in an install folder makes a run act outside it or lose a
# file. Each attack below is planted over a previous install and replayed by a
# silent install, an install in the window and the uninstaller: the files
# outside the folder, and the user's file in it, keep their bytes, and a run
# that refuses says why. Then: backups that an earlier run left are never
# restored, and the folder that a run makes, or finds, gets a protected DACL.
# PLANTED_CASES (names, "|"-separated) runs only those cases, without the rest.
set -uo pipefail
. "$(dirname "$0")/../uninstall/common.sh"

cp "$TOLVANE_BUILD/tolvane-probe.exe" "$PAYLOAD_SRC/Tolvane.exe"
mkdir -p "$PAYLOAD_SRC/data"
printf 'read me\r\n' >"$PAYLOAD_SRC/readme.txt"
printf 'd\r\n' >"$PAYLOAD_SRC/data/d.txt"
head -c 100000 /dev/urandom | base64 >"$PAYLOAD_SRC/data.bin"
GOOD=$INSTALL_SCRATCH/good.dat
tolvane_check "the payload" make_payload "$GOOD" Tolvane.exe readme.txt data/ data/d.txt data.bin
tolvane_check "drive D: is mapped" map_drives
WIN='D:\tolv'
DATA=$INSTALL_DIR/$INSTALL_DATA
OUTSIDE=$DRIVE_D/outside  # beside the install folder: what an attack aims at

# fresh_outside: victims beside the folder, and a tree that links lead to, shaped like the bookkeeping.
fresh_outside() {
  rm -rf "$OUTSIDE" "$DRIVE_D"/victim*.txt "$DRIVE_D"/r*.txt
  mkdir -p "$OUTSIDE/sub" "$OUTSIDE/0"
  printf 'victim 1\n' >"$DRIVE_D/victim1.txt"
  printf 'victim 2\n' >"$DRIVE_D/victim2.txt"
  printf 'r1\n' >"$DRIVE_D/r1.txt"
  printf 'r2\n' >"$DRIVE_D/r2.txt"
  printf 'v1\n' >"$OUTSIDE/v1.txt"
  printf 'deep\n' >"$OUTSIDE/sub/deep.txt"
  printf 'a file named like a backup\n' >"$OUTSIDE/0/0"
}
# outside_state: every file on D: outside the install folder and the setup folder, with its checksum.
outside_state() {
  (cd "$DRIVE_D" && find . \( -path ./tolv -o -path ./setup \) -prune -o -type f -exec md5sum {} + | LC_ALL=C sort)
}

# previous_install: the payload installed silently, a file of the user's beside it, the victims fresh.
previous_install() {
  rm -rf "$INSTALL_DIR"
  cp "$GOOD" "$SETUP_DIR/qzr.dat" && install_with /S '/LOG=D:\setup\previous.log' || return 1
  [ "$TOLVANE_EXIT" = 0 ] || { log_lines "$SETUP_DIR/previous.log" | tail -n 3 >&2; return 1; }
  printf 'mine\r\n' >"$INSTALL_DIR/user.txt"
  fresh_outside
}
# journal LINES: a journal of a run that did not end, LINES as printf writes them.
journal() { printf "Tolvane install journal 1\r\n$1" >"$DATA/journal"; }
# backup FOLDER N: a planted backup number N, holding bytes the attacker chose.
backup() { mkdir -p "$DATA/$1/0" && printf 'planted\n' >"$DATA/$1/0/$2"; }
# copies BYTES: the copies file of the backups of a journal without a K line.
copies() { mkdir -p "$DATA/backup" && printf "$1" >"$DATA/backup/copies"; }
# crc TEXT: the CRC-32 of TEXT as printf writes it, in decimal.
crc() { printf "$1" | python3 -c 'import sys, zlib; print(zlib.crc32(sys.stdin.buffer.read()))'; }
# rows LINES: rows added to the install record.
rows() { printf "$1" >>"$DATA/record"; }

DAMAGED_JOURNAL="安装数据已损坏，未做任何更改：$WIN\\$INSTALL_DATA\\journal"
DAMAGED_COPIES="安装数据已损坏，未做任何更改：$WIN\\$INSTALL_DATA\\backup\\copies"
DAMAGED_RECORD="安装数据已损坏，未做任何更改：$WIN\\$INSTALL_DATA\\record"
RECORD_REFUSED="安装记录已损坏：$WIN\\$INSTALL_DATA"
LINK="安装文件夹中有链接，未做任何更改："

# Attacks: name | what is planted | the installer's reason (empty: it installs) | the uninstaller's (empty: it
# uninstalls) | what else holds after the run (empty: nothing more)
attacks=$(cat <<ATTACKS
journal climbing with /|journal 'F ../victim1.txt\r\nB 0 0 ../victim2.txt\r\n' && backup backup 0|$DAMAGED_JOURNAL|$DAMAGED_JOURNAL
journal climbing with \\|journal 'F ..\\\\victim1.txt\r\nB 0 0 data\\\\..\\\\..\\\\victim2.txt\r\n' && backup backup 0|$DAMAGED_JOURNAL|$DAMAGED_JOURNAL
journal climbing with trailing dots and spaces|journal 'F .. .\\\\victim1.txt\r\nS data/... /../victim2.txt\r\nC\r\n'|$DAMAGED_JOURNAL|$DAMAGED_JOURNAL
journal writing copied bytes back outside|journal 'B @0 5 128 0 0 0 ../victim1.txt\r\n' && mkdir -p "\$DATA/backup" && printf 'evil\n' >"\$DATA/backup/copies"|$DAMAGED_JOURNAL|$DAMAGED_JOURNAL
journal writing copied bytes through a hard link|ln "\$DRIVE_D/victim1.txt" "\$INSTALL_DIR/hl.txt" && copies 'evil\\n' && journal "B #0 5 \$(crc 'evil\\n') 128 0 0 0 hl.txt\\r\\n"|$LINK$WIN\\hl.txt|$LINK$WIN\\hl.txt|
journal writing back a copied file that is not there|copies 'MZevil' && journal "B #0 6 \$(crc MZevil) 32 0 0 0 Tolvane.dll\\r\\nB @0 6 32 0 0 0 data/x.dll\\r\\n"|||test ! -e "\$INSTALL_DIR/Tolvane.dll" -a ! -e "\$INSTALL_DIR/data/x.dll"
journal writing back a changed copy|copies 'evil me\\r\\n' && journal "B #0 9 \$(crc 'read me\\r\\n') 32 0 0 0 readme.txt\\r\\n"|$DAMAGED_COPIES|$DAMAGED_COPIES|cmp "\$PAYLOAD_SRC/readme.txt" "\$INSTALL_DIR/readme.txt"
journal naming a backup folder outside|journal 'K ../../outside\r\nB 0 0 readme.txt\r\n'|$DAMAGED_JOURNAL|$DAMAGED_JOURNAL
journal through a link|ln -s ../outside "\$INSTALL_DIR/lnk" && journal 'F lnk\\\\v1.txt\r\nF lnk/sub/deep.txt\r\nD lnk\\\\sub\r\n'||
record climbing with /|rows 'F 9 ../r1.txt\r\n'|$DAMAGED_RECORD|$RECORD_REFUSED
record climbing with \\ below a folder|rows 'F 3 data\\\\..\\\\..\\\\r2.txt\r\n'|$DAMAGED_RECORD|$RECORD_REFUSED
record climbing with trailing dots and spaces|rows 'F 3 .. .\\\\r1.txt\r\nD ... \r\n'|$DAMAGED_RECORD|$RECORD_REFUSED
record through a link|ln -s ../outside "\$INSTALL_DIR/lnk" && rows 'F 3 lnk\\\\v1.txt\r\nF 5 lnk\\\\sub\\\\deep.txt\r\nD lnk\\\\sub\r\n'||
link at the bookkeeping folder|cp -a "\$DATA/." "\$OUTSIDE/" && rm -rf "\$DATA" && ln -s ../outside "\$DATA" && journal 'F ../victim1.txt\r\n'|$LINK$WIN\\$INSTALL_DATA|$LINK$WIN\\$INSTALL_DATA
link at the backups|ln -s ../../outside "\$DATA/backup"|$LINK$WIN\\$INSTALL_DATA\\backup|$LINK$WIN\\$INSTALL_DATA\\backup
hard link at a payload file|rm "\$INSTALL_DIR/readme.txt" && ln "\$DRIVE_D/victim1.txt" "\$INSTALL_DIR/readme.txt"||
link at a payload folder|rm -rf "\$INSTALL_DIR/data" && ln -s ../outside "\$INSTALL_DIR/data"|$LINK$WIN\\data\\|
ATTACKS
)

# silent_run: the installer with /S; its log's result.
silent_run() {
  rm -f "$SETUP_DIR/t.log"
  install_with /S '/LOG=D:\setup\t.log'
  RESULT=$(log_lines "$SETUP_DIR/t.log" | sed -n '/^安装\(成功\|失败\)。$/,$p')
}
# window_run: the installer in its window: the error box's reason when one is expected, or the end of a
# run that installs.
window_run() {
  start_installer && click_install || return 1
  if [ -n "$expected" ]; then
    box=$(tolvane_find_msgbox "Tolvane安装程序" $((INSTALL_WAIT * 3))) || return 1
    RESULT=$(tolvane_msgbox_text "$box" | sed -n 3p)
    tolvane_dismiss_msgbox "$box" && click_at 596 20 && tolvane_wait_exit "$INSTALLER_PID" 20 >/dev/null
  else
    RESULT=
    tolvane_wait_exit "$INSTALLER_PID" 20 >/dev/null && wait_for_file "$INSTALL_DIR/Tolvane.exe.start.txt" 10 &&
      stop_probe && rm -f "$INSTALL_DIR/Tolvane.exe.start.txt"
  fi
}
# uninstall_run: the uninstaller with /S; the reason its log gives, empty when it uninstalled.
uninstall_run() {
  rm -f "$SETUP_DIR/t.log"
  uninstall_with "$INSTALL_DIR" /S '/LOG=D:\setup\t.log' || return 1
  RESULT=$(log_lines "$SETUP_DIR/t.log" | sed -n '/^卸载失败。$/{n;p}')
  [ -n "$RESULT" ] || until_true 10 cleanup_done "$INSTALL_DIR"
}

while IFS='|' read -r name plant installer uninstaller after; do
  [ -z "${PLANTED_CASES:-}" ] || [[ "|$PLANTED_CASES|" == *"|$name|"* ]] || continue
  for run in silent window uninstall; do
    what="$name, $run"
    echo "--- $what"
    tolvane_check "$what: the previous install" previous_install
    tolvane_check "$what: planted" eval "$plant"
    outside=$(outside_state)
    expected=$installer
    [ "$run" = uninstall ] && expected=$uninstaller
    tolvane_check "$what: the run ends" "${run}_run"
    if [ -z "$expected" ]; then
      if [ "$run" = silent ]; then tolvane_check "$what: it installs" tolvane_equal 安装成功。 "$RESULT"
      else tolvane_check "$what: it completes" tolvane_equal "" "$RESULT"; fi
    elif [ "$run" = silent ]; then
      tolvane_check "$what: it refuses, saying why" tolvane_equal "$(printf '安装失败。\n%s' "$expected")" "$RESULT"
    else
      tolvane_check "$what: it refuses, saying why" tolvane_equal "$expected" "$RESULT"
    fi
    tolvane_check "$what: nothing outside the folder changed" tolvane_equal "$outside" "$(outside_state)"
    tolvane_check "$what: the user's file keeps its bytes" tolvane_equal mine "$(tr -d '\r' <"$INSTALL_DIR/user.txt")"
    [ -z "$after" ] || tolvane_check "$what: $after" eval "$after"
    rm -rf "$INSTALL_DIR"
  done
done <<<"$attacks"
[ -z "${PLANTED_CASES:-}" ] || exit 0

echo "--- backups left by an earlier run, then a reinstall that fails"
tolvane_check "the previous install" previous_install
# An earlier version's one folder, and a run's own folder that its run could not delete.
tolvane_check "stale backups of readme.txt (the second file moved)" eval 'backup backup 1 && backup backup-1a2b 1'
printf 'edited by the user\r\n' >"$INSTALL_DIR/readme.txt"
before=$(cd "$INSTALL_DIR" && find . -path ./$INSTALL_DATA -prune -o -type f -exec md5sum {} + | LC_ALL=C sort)
head -c 100000 /dev/urandom | base64 >"$PAYLOAD_SRC/data.bin"
tolvane_check "a reinstall whose first entry, a new data.bin, is damaged" \
  eval 'make_payload "$INSTALL_SCRATCH/n.dat" data.bin readme.txt Tolvane.exe && corrupt_copy "$INSTALL_SCRATCH/n.dat" "$SETUP_DIR/qzr.dat"'
tolvane_check "it fails" eval 'install_with /S && tolvane_equal 1 "$TOLVANE_EXIT"'
tolvane_check "the user's edit is kept, and every file as it was" tolvane_equal "$before" \
  "$(cd "$INSTALL_DIR" && find . -path ./$INSTALL_DATA -prune -o -type f -exec md5sum {} + | LC_ALL=C sort)"
tolvane_check "the stale backups are gone" tolvane_equal record "$(ls -A "$DATA")"

# The protected DACL's entries as Wine's server trace prints them: SYSTEM, Administrators and the user
# (S-1-5-21-...) full control, Users read and execute, each inherited by the files and folders below.
full='type=ACCESS_ALLOWED,flags=3,mask=1f01ff'
ENTRIES="\\{$full,sid=S-1-5-18\\},\\{$full,sid=S-1-5-32-544\\},\\{$full,sid=S-1-5-21-[0-9-]+\\},"
ENTRIES+="\\{type=ACCESS_ALLOWED,flags=3,mask=1200a9,sid=S-1-5-32-545\\}"
# traced_install: a silent install while Wine's server traces every request into TRACE.
traced_install() {
  TRACE=$TOLVANE_OUTPUT/trace-$TOLVANE_RUNS.txt
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  # In the foreground of a background job: a server that detaches stops its trace. A client that comes
  # before the server listens finds it running when it tries to start one, and connects.
  (wineserver -f -p -d1 </dev/null >/dev/null 2>"$TRACE" &)
  install_with /S
  tolvane_restart_server
  [ "$TOLVANE_EXIT" = 0 ]
}
# created_protected NAME: the trace shows NAME (as the server names it) created, with a protected DACL (control
# 0x1404), owned by Administrators: the run is elevated.
created_protected() {
  grep -a -F "name=L\"$1\"}" "$TRACE" | grep -a -q -E \
    "create_file\(.*create=2,.*sd=\{control=00001404,owner=S-1-5-32-544,group=<not present>,sacl=\{\},dacl=\{$ENTRIES\}\},"
}
echo "--- the folders' descriptors"
rm -rf "$INSTALL_DIR"
cp "$GOOD" "$SETUP_DIR/qzr.dat"
tolvane_check "a first install, traced" traced_install
tolvane_check "the install folder is created with the protected DACL" created_protected '\\??\\D:\\tolv'
tolvane_check "and so is the bookkeeping folder" created_protected '\\??\\D:\\tolv\\.tolvane'
tolvane_check "a reinstall over it, traced" traced_install
# Asked to protect the DACL (0x80000000 with owner and DACL: 0x80000005), Wine merges the parent's entries in
# after the DACL given, which Windows would not: only the entries given are checked.
tolvane_check "the elevated run makes Administrators the owner and sets the protected DACL" grep -a -q -E \
  "set_security_object\(.*security_info=80000005, sd=\{control=[0-9a-f]+,owner=S-1-5-32-544,group=<not present>,sacl=\{\},dacl=\{$ENTRIES" "$TRACE"
