#!/usr/bin/env bash
# DLLs planted beside the installer are never loaded. A downloaded installer
# sits in a folder where anyone can drop a file, and Windows looks in a
# program's own folder first for every DLL that is no KnownDLL. Here copies of
# a DLL that leaves a marker file beside itself when it is loaded lie in
# D:\setup as uxtheme.dll and msimg32.dll, and Wine is told to prefer them to
# its own (n,b). Through start-up, the window's paint, a repaint under the
# pointer and a whole install, neither is loaded, and the install completes.
# Both suites run it.
set -uo pipefail
export TOLVANE_DLL_OVERRIDES=uxtheme,msimg32=n,b
. "$(dirname "$0")/common.sh"

for dll in uxtheme msimg32; do cp "$TOLVANE_BUILD/tolvane-marker.dll" "$SETUP_DIR/$dll.dll"; done

# no_markers: no planted copy was loaded; else say which, and by whom.
no_markers() {
  local marker found=0
  for marker in "$SETUP_DIR"/*.loaded; do
    [ -e "$marker" ] || continue
    echo "$(basename "$marker" .loaded) was loaded by: $(tr -d '\r' <"$marker" | paste -sd ' ')" >&2
    found=1
  done
  [ "$found" = 0 ]
}

cp "$TOLVANE_BUILD/tolvane-probe.exe" "$PAYLOAD_SRC/Tolvane.exe"
head -c 200000 /dev/urandom >"$PAYLOAD_SRC/data.bin"
tolvane_check "a payload" make_payload "$SETUP_DIR/qzr.dat" Tolvane.exe data.bin
tolvane_check "drive D: is mapped" map_drives

# The pointer may lie anywhere after earlier tests, over the button too.
tolvane_mouse_move 0 0
tolvane_check "the installer shows its window" start_installer
tolvane_check "no planted DLL was loaded at start-up" no_markers
tolvane_check "立即安装 is drawn" wait_for_colour 265 390 128 224 0
tolvane_check "the pointer moves onto it" tolvane_mouse_move $((WX + 310)) $((WY + 398))
tolvane_check "it is drawn lit" wait_for_colour 265 390 0 224 128
tolvane_check "nor by the paints" no_markers

tolvane_check "click 立即安装" click_install
tolvane_check "the installer ends" tolvane_wait_exit "$INSTALLER_PID" "$INSTALL_WAIT"
tolvane_check "with exit code 0" tolvane_equal 0 "$TOLVANE_EXIT"
tolvane_check "the files are there" \
  eval 'cmp "$PAYLOAD_SRC/data.bin" "$INSTALL_DIR/data.bin" && cmp "$PAYLOAD_SRC/Tolvane.exe" "$INSTALL_DIR/Tolvane.exe"'
tolvane_check "the program was started" wait_for_file "$INSTALL_DIR/Tolvane.exe.start.txt" "$INSTALL_WAIT"
tolvane_check "the shortcut is written" test -f "$DESKTOP_LINK"
tolvane_check "nor by the install" no_markers
# The end of the script restarts the Wine server, which ends the started program.
