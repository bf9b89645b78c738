#!/usr/bin/env bash
# A whole install of a payload whose Tolvane.exe is the probe: the bar and the
# status label at every state the window shows (held by tolvane-barwatch at
# each change, so that each can be photographed), which are reports in their
# order, include the one before the held entry (the run waits there) and end
# with the last entry at full width; the bar's colours at full width; the
# unpacked files with their contents and times, the started program, the
# desktop shortcut and the exit code. Then a second install into the folder
# that the first one made, over a read-only file.
set -uo pipefail
. "$(dirname "$0")/common.sh"

cp "$TOLVANE_BUILD/tolvane-probe.exe" "$PAYLOAD_SRC/Tolvane.exe"
printf '说明文字\r\n' >"$PAYLOAD_SRC/说明.txt"
head -c 1000000 /dev/urandom >"$PAYLOAD_SRC/data.bin"
touch -d '2001-02-03 04:05:06' "$PAYLOAD_SRC/说明.txt"
touch -d '2010-11-12 13:14:16' "$PAYLOAD_SRC/Tolvane.exe"
touch -d '2019-12-31 23:59:58' "$PAYLOAD_SRC/data.bin"
make_hold_entry
tolvane_check "payload of four entries, the third held" make_payload "$SETUP_DIR/qzr.dat" 说明.txt Tolvane.exe hold.bin data.bin
tolvane_check "drive D: is mapped" map_drives

tolvane_check "the installer shows its window" start_installer
tolvane_check "idle: the status label shows the install folder" tolvane_equal 'D:\tolv' "$(status_text)"
tolvane_check "idle: the bar is hidden" tolvane_equal "0 615" "$(bar_state)"

tolvane_check "the watcher has found the bar" start_barwatch
tolvane_check "the run will be held at hold.bin" hold_run
tolvane_check "click 立即安装" click_install

# painted SHOT WIDTH: the bar's row shows WIDTH: its last column coloured and
# the one after it white (an empty bar: the whole row white).
painted() {
  if [ "$2" -eq 0 ]; then
    row_is_white "$1"
  else
    [ "$(tolvane_pixel "$1" $((WX + $2)) $((WY + 363)))" != "255 255 255" ] &&
      { [ "$2" -ge 615 ] || [ "$(tolvane_pixel "$1" $((WX + 1 + $2)) $((WY + 363)))" = "255 255 255" ]; }
  fi
}

# Each held state is photographed, then let go. The hold puts the state on the
# screen before it is reported; the X server may take a moment to show it, and
# nothing on the installer's side changes meanwhile. Once the window shows the
# report before hold.bin (25 percent, Tolvane.exe), the run goes on.
holds=0
# shot_painted N WIDTH: a fresh screenshot of hold N shows the bar WIDTH wide.
shot_painted() { tolvane_shot "$hold/shot-$1.png" && painted "$hold/shot-$1.png" "$2"; }
while :; do
  n=$((holds + 1))
  barwatch_holds "$n" || break
  width=$(awk '{ print $3 }' "$hold/held-$n")
  tolvane_until 5 shot_painted "$n" "$width" >/dev/null 2>&1
  [ "$width" = 153 ] && release_run
  touch "$hold/go-$n"
  holds=$n
  [ "$holds" -lt 20 ] || tolvane_fail "more holds than reports"
done
tolvane_check "the watcher ends with the window" tolvane_wait_exit "$watcher" 10
tolvane_check "the installer ends" tolvane_wait_exit "$INSTALLER_PID" 10
tolvane_check "with exit code 0" tolvane_equal 0 "$TOLVANE_EXIT"

# "hold N WIDTH VISIBLE CAPTION" lines in UTF-8.
held=$(iconv -f GBK -t UTF-8 "$watch" | grep '^hold ')
echo "$held"
tolvane_check "the bar is shown at every hold" tolvane_equal "" "$(awk '$4 != 1' <<<"$held")"
# What the window may show, in this order: the install folder on an empty
# bar, then each report's entry and width (0, 25, 50, 75 percent), then the
# final report's. The screen shows the newest report at display rate, so a
# short run may skip some; it must not show anything else, nor go back; it
# shows the report before the held entry, and it ends with the last.
shown_in_order() {
  awk -v states='0 D:\\tolv|0 D:\\tolv\\说明.txt|153 D:\\tolv\\Tolvane.exe|307 D:\\tolv\\hold.bin|461 D:\\tolv\\data.bin|615 D:\\tolv\\data.bin' '
    BEGIN { n = split(states, want, "|"); at = 1 }
    { $1 = $2 = $4 = ""; sub(/^ +/, ""); gsub(/  +/, " ")
      while (at <= n && want[at] != $0) at++
      if (at > n) { print "not a report state, or out of order: " $0; exit 1 }
      if (at == 3) held = 1
      last = $0 }
    END { if (!held) { print "the report before the held entry was not shown"; exit 1 }
          if (last != want[n]) { print "the last state held is " last; exit 1 } }' <<<"$held"
}
tolvane_check "each state shown is a report's, in their order, with the held one, ending with the last entry at full width" shown_in_order

# Each held state as painted: the bar's columns up to its width, white after.
y=$((WY + 363))
while read -r _ n width _; do
  tolvane_check "hold $n: the bar shows width $width" painted "$hold/shot-$n.png" "$width"
done <<<"$held"

full=$hold/shot-$(awk '$3 == 615 { print $2 }' <<<"$held" | head -n 1).png
gradient() {
  local column colour
  while read -r column colour; do
    tolvane_assert_pixel "$full" $((WX + 1 + column)) "$y" $colour
    tolvane_assert_pixel "$full" $((WX + 1 + column)) $((y + 2)) $colour
  done <<'COLUMNS'
0 100 208 255
153 113 215 128
306 127 223 1
307 128 224 0
460 65 239 127
613 1 254 254
614 0 255 255
COLUMNS
}
tolvane_check "the full bar's gradient columns" gradient

files_match() {
  local name
  for name in 说明.txt Tolvane.exe data.bin; do
    cmp "$PAYLOAD_SRC/$name" "$INSTALL_DIR/$name" || return 1
    tolvane_equal "$(stat -c %Y "$PAYLOAD_SRC/$name")" "$(stat -c %Y "$INSTALL_DIR/$name")" || return 1
  done
}
tolvane_check "the three files are there with the payload's contents and times" files_match

record=$INSTALL_DIR/Tolvane.exe.start.txt
tolvane_check "the program was started" wait_for_file "$record" 5
tolvane_check "in its own folder" tolvane_equal 'D:\tolv' "$(probe_field "$record" cwd)"
tolvane_check "by the installed file, quoted" tolvane_equal '"D:\tolv\Tolvane.exe"' "$(probe_field "$record" cmdline)"
tolvane_check "with a normal window (show 1)" tolvane_equal 1 "$(probe_field "$record" show)"
tolvane_check "and STARTF_USESHOWWINDOW" eval '(( $(probe_field "$record" flags) & 1 ))'
tolvane_check "the shortcut points to the installed program" \
  tolvane_equal 'D:\tolv\Tolvane.exe' "$(lnk_field "$DESKTOP_LINK" 'Local path')"
tolvane_check "with the description Corvessa" tolvane_equal Corvessa "$(lnk_field "$DESKTOP_LINK" Description)"
tolvane_check "the Start menu's shortcut has the same target and description" \
  tolvane_equal $'D:\\tolv\\Tolvane.exe\nCorvessa' \
  "$(lnk_field "$START_LINK" 'Local path'; lnk_field "$START_LINK" Description)"
tolvane_check "the started program is closed" stop_probe

# Again, into the folder made above: its files are replaced, a read-only one
# too, and a file that the payload does not have stays.
rm -f "$INSTALL_DIR/hold.bin"  # the FIFO: a second run must not wait on it
printf 'old\n' >"$INSTALL_DIR/data.bin"
chmod a-w "$INSTALL_DIR/data.bin"
printf 'mine\n' >"$INSTALL_DIR/keep.txt"
printf 'old\n' >"$INSTALL_DIR/说明.txt"
rm -f "$record"
tolvane_check "the installer starts again" start_installer
tolvane_check "click 立即安装" click_install
tolvane_check "the installer ends" tolvane_wait_exit "$INSTALLER_PID" 15
tolvane_check "with exit code 0" tolvane_equal 0 "$TOLVANE_EXIT"
tolvane_check "the existing files are replaced, the read-only one too" files_match
tolvane_check "the replaced file is writable again" test -w "$INSTALL_DIR/data.bin" -a "$(stat -c %A "$INSTALL_DIR/data.bin" | cut -c3)" = w
tolvane_check "a file of the folder's own stays" tolvane_equal mine "$(cat "$INSTALL_DIR/keep.txt")"
tolvane_check "the program was started again" wait_for_file "$record" 5
tolvane_check "the shortcut is written again" test -f "$DESKTOP_LINK"
tolvane_check "the started program is closed" stop_probe
