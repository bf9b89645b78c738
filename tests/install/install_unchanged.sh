#!/usr/bin/env bash
# A reinstall leaves each file that already is its entry (the same bytes,
# last-write time and normal attributes) where it is: the same file, with its
# access time. Every other file is replaced: a small one with other bytes of
# the same size and time, another size (longer or shorter than the entry) or
# another time is written over in place (the same file), a read-only one is
# moved aside for a new file. The log still names every entry; a file in use
# is refused even when it is the same; a reinstall that fails leaves the kept
# files as they were.
set -uo pipefail
. "$(dirname "$0")/common.sh"

cp "$TOLVANE_BUILD/tolvane-probe.exe" "$PAYLOAD_SRC/Tolvane.exe"
mkdir -p "$PAYLOAD_SRC/文档"
for name in same.txt bytes.txt size.txt short.txt time.txt readonly.txt 文档/b.txt; do
  printf '%s\r\n' "$name" >"$PAYLOAD_SRC/$name"
done
# Larger than one read of the comparison.
head -c 2500000 /dev/urandom >"$PAYLOAD_SRC/data.bin"
printf 'outside\n' >"$INSTALL_SCRATCH/evil.txt"
# Even seconds: an entry's MS-DOS time holds them.
touch -d '2021-03-04 05:06:08' "$PAYLOAD_SRC"/* "$PAYLOAD_SRC"/文档/*
ENTRIES=(Tolvane.exe same.txt bytes.txt size.txt short.txt time.txt readonly.txt 文档/ 文档/b.txt data.bin)

# files_state: each installed file (the bookkeeping aside) with its inode,
# size, modification and access times and mode. Nothing is read: a read would
# move the access times.
files_state() {
  (cd "$INSTALL_DIR" && find . -path "./$INSTALL_DATA" -prune -o -type f -printf '%p %i %s %T@ %A@ %m\n' | LC_ALL=C sort)
}
# old_access_times: the installed files' access times set back, so that the
# next read of a file moves its access time (relatime).
old_access_times() {
  find "$INSTALL_DIR" -path "$INSTALL_DIR/$INSTALL_DATA" -prune -o -type f -exec touch -a -d '2020-05-06 07:08:10' {} +
}
# field STATE FILE N: field N (2 inode, 3 size, 4 modified, 5 accessed, 6 mode) of FILE's line.
field() { awk -v f="./$2" -v n="$3" '$1 == f && NF == 6 { print $n }' <<<"$1"; }
same_bytes() { cmp -s "$PAYLOAD_SRC/$1" "$INSTALL_DIR/$1"; }
keep_time() { local at; at=$(stat -c %Y "$1") && "${@:2}" && touch -d "@$at" "$1"; }
no_bookkeeping_left() { tolvane_equal record "$(ls -A "$INSTALL_DIR/$INSTALL_DATA")"; }

tolvane_check "the payload" make_payload "$SETUP_DIR/qzr.dat" "${ENTRIES[@]}"
tolvane_check "drive D: is mapped" map_drives
tolvane_check "the first install" eval 'install_with /S && tolvane_equal 0 "$TOLVANE_EXIT"'
tolvane_check "old access times" old_access_times
FIRST=$(files_state)

# File | what is done to it before the reinstall | kept, overwritten or replaced. (The
# program file is read for its version by every install: its access time moves.)
cases=$(cat <<'CASES'
same.txt|:|kept
文档/b.txt|:|kept
data.bin|:|kept
bytes.txt|keep_time "$INSTALL_DIR/bytes.txt" eval 'printf "BYTES.TXT\r\n" >"$INSTALL_DIR/bytes.txt"'|overwritten
size.txt|keep_time "$INSTALL_DIR/size.txt" eval 'printf x >>"$INSTALL_DIR/size.txt"'|overwritten
short.txt|keep_time "$INSTALL_DIR/short.txt" truncate -s 3 "$INSTALL_DIR/short.txt"|overwritten
time.txt|touch -d '2022-01-01 00:00:00' "$INSTALL_DIR/time.txt"|overwritten
readonly.txt|chmod a-w "$INSTALL_DIR/readonly.txt"|replaced
CASES
)
while IFS='|' read -r file change _; do
  tolvane_check "$file: $change" eval "$change"
done <<<"$cases"
rm -f "$SETUP_DIR/t.log"
tolvane_check "the reinstall of the same payload" eval 'install_with /S "/LOG=D:\setup\t.log" && tolvane_equal 0 "$TOLVANE_EXIT"'
AFTER=$(files_state)
tolvane_check "the installed tree is the payload's" payload_tree_is "$PAYLOAD_SRC" "$INSTALL_DIR"
tolvane_check "no journal or backup is left" no_bookkeeping_left
tolvane_check "the log names every entry" \
  tolvane_equal "${#ENTRIES[@]}" "$(log_lines "$SETUP_DIR/t.log" | grep -c '^已解压：')"
while IFS='|' read -r file _ outcome; do
  if [ "$outcome" = kept ]; then
    tolvane_check "$file is kept: the same file" tolvane_equal "$(field "$FIRST" "$file" 2)" "$(field "$AFTER" "$file" 2)"
    tolvane_check "$file is kept: its access time too" tolvane_equal "$(field "$FIRST" "$file" 5)" "$(field "$AFTER" "$file" 5)"
  elif [ "$outcome" = overwritten ]; then
    tolvane_check "$file is overwritten: the same file" tolvane_equal "$(field "$FIRST" "$file" 2)" "$(field "$AFTER" "$file" 2)"
    tolvane_check "$file is overwritten: the entry's bytes" same_bytes "$file"
  else
    tolvane_check "$file is replaced: another file" test "$(field "$FIRST" "$file" 2)" != "$(field "$AFTER" "$file" 2)"
    tolvane_check "$file is replaced: the entry's bytes" same_bytes "$file"
  fi
  tolvane_check "$file: the entry's time" tolvane_equal "$(field "$FIRST" "$file" 4)" "$(field "$AFTER" "$file" 4)"
  tolvane_check "$file: the mode of a written file" tolvane_equal "$(field "$FIRST" "$file" 6)" "$(field "$AFTER" "$file" 6)"
done <<<"$cases"

echo "--- the same program file, in use"
run_program() {
  TOLVANE_PROBE_RECORD=$INSTALL_SCRATCH/running.txt tolvane_start "$INSTALL_DIR/Tolvane.exe"
  PROGRAM_PID=$TOLVANE_PID
  tolvane_find_window "Tolvane probe" 10
}
tolvane_check "the installed program runs" run_program
BEFORE=$(files_state)
rm -f "$SETUP_DIR/t.log"
tolvane_check "the reinstall fails" eval 'install_with /S "/LOG=D:\setup\t.log"; tolvane_equal 1 "$TOLVANE_EXIT"'
tolvane_check "on the file in use" tolvane_equal '文件正在使用中：D:\tolv\Tolvane.exe 32' \
  "$(log_lines "$SETUP_DIR/t.log" | tail -n 1 | without_system_error) $(log_lines "$SETUP_DIR/t.log" | tail -n 1 | system_error_code)"
tolvane_check "the files are as they were" tolvane_equal "$BEFORE" "$(files_state)"
tolvane_check "the program is closed" eval 'stop_probe && tolvane_wait_exit "$PROGRAM_PID" 10'

echo "--- a failed reinstall of the same version"
tolvane_check "old access times" old_access_times
BEFORE=$(files_state)
tolvane_check "the payload with an unsafe name last" make_payload "$SETUP_DIR/qzr.dat" "${ENTRIES[@]}" ../evil.txt
tolvane_check "the reinstall fails" eval 'install_with /S; tolvane_equal 1 "$TOLVANE_EXIT"'
tolvane_check "the kept files are as they were" tolvane_equal "$BEFORE" "$(files_state)"
tolvane_check "with the payload's bytes" payload_tree_is "$PAYLOAD_SRC" "$INSTALL_DIR"
tolvane_check "no journal or backup is left" no_bookkeeping_left
tolvane_check "nothing outside the folder" test ! -e "$DRIVE_D/evil.txt"

echo "--- 300 more files: backups in three groups, with gaps where files are kept; a failure at the end"
mkdir -p "$PAYLOAD_SRC/many"
for i in $(seq 100 399); do printf 'file %d\r\n' "$i" >"$PAYLOAD_SRC/many/f$i.txt"; done
touch -d '2021-03-04 05:06:08' "$PAYLOAD_SRC"/many/*
read -r -a MANY <<<"many/ $(cd "$PAYLOAD_SRC" && echo many/f*.txt)"
tolvane_check "the payload with them" make_payload "$SETUP_DIR/qzr.dat" "${ENTRIES[@]}" "${MANY[@]}"
tolvane_check "it installs" eval 'install_with /S && tolvane_equal 0 "$TOLVANE_EXIT"'
tolvane_check "two in three of them at another time" \
  eval 'for i in $(seq 100 399); do [ $((i % 3)) = 0 ] || touch -d "2022-01-01 00:00:00" "$INSTALL_DIR/many/f$i.txt"; done'
tolvane_check "old access times" old_access_times
BEFORE=$(files_state)
tolvane_check "the payload with an unsafe name last" make_payload "$SETUP_DIR/qzr.dat" "${ENTRIES[@]}" "${MANY[@]}" ../evil.txt
tolvane_check "the reinstall fails" eval 'install_with /S; tolvane_equal 1 "$TOLVANE_EXIT"'
tolvane_check "every file is as it was" tolvane_equal "$BEFORE" "$(files_state)"
tolvane_check "no journal or backup is left" no_bookkeeping_left
tolvane_check "the payload without it" make_payload "$SETUP_DIR/qzr.dat" "${ENTRIES[@]}" "${MANY[@]}"
tolvane_check "a retry installs" eval 'install_with /S && tolvane_equal 0 "$TOLVANE_EXIT"'
tolvane_check "the installed tree is the payload's" payload_tree_is "$PAYLOAD_SRC" "$INSTALL_DIR"
tolvane_check "at the entries' time" \
  tolvane_equal 1 "$(find "$INSTALL_DIR/many" -type f -printf '%T@\n' | sort -u | wc -l)"
tolvane_check "no journal or backup is left" no_bookkeeping_left
