#!/usr/bin/env bash
# The window is the same on every system code page: started under the locales
# of code pages 936, 1252 and 932 in turn (Wine takes each program's code page
# from its locale), it holds the same control texts and drive names, and it
# shows the same pixels. winspy reads the texts in UTF-16, so what it prints
# does not depend on the code page it runs under.
set -uo pipefail
. "$(dirname "$0")/window.sh"

tolvane_check "drive D: is mapped as a fixed disk with a Chinese label" window_map_drive D hd 资料
tolvane_check "drive E: is mapped as a CD drive" window_map_drive E cdrom
tolvane_check "the server restarts" tolvane_restart_server

# seen_under LOCALE: the window started under LOCALE; its controls, drive items
# and picture go to $TOLVANE_OUTPUT/LOCALE.*; Esc then closes it.
seen_under() {
  LANG=$1 LC_ALL=$1 window_start || return 1
  window_steady "$1" >/dev/null && window_spy children >"$TOLVANE_OUTPUT/$1.children" &&
    window_spy items >"$TOLVANE_OUTPUT/$1.items" && tolvane_key Escape && tolvane_wait_exit "$WINDOW_PID" 5 >/dev/null
}

tolvane_check "under code page 936" seen_under zh_CN.UTF-8
reference=$TOLVANE_OUTPUT/zh_CN.UTF-8
tolvane_check "the controls hold the Chinese texts" eval 'grep -q " 立即安装$" "$reference.children" &&
  grep -qx "D: （硬盘） 资料" "$reference.items" && grep -qx "E: （光驱）" "$reference.items"'
for locale in en_US.UTF-8 ja_JP.UTF-8; do
  tolvane_check "under $locale" seen_under "$locale"
  tolvane_check "$locale: the same controls, places and texts" diff "$reference.children" "$TOLVANE_OUTPUT/$locale.children"
  tolvane_check "$locale: the same drive items" diff "$reference.items" "$TOLVANE_OUTPUT/$locale.items"
  tolvane_check "$locale: the same pixels" same_pixels "$reference.png" "$TOLVANE_OUTPUT/$locale.png"
done
