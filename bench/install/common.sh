# Sourced by the install benchmarks: payloads with an NSIS installer of the
# same files, a Wine drive D: of their own, the wineserver, and the click on
# 立即安装. Expects $work (a folder of the benchmark's own) and $setup.
. "$(dirname "${BASH_SOURCE[0]}")/../../tests/harness/env.sh"

command -v makensis >/dev/null || { echo "bench: makensis is missing (tools/setup/packages.sh)" >&2; exit 1; }
mkdir -p "$work"

# bench_payload NAME GENERATOR [ARGUMENT...]: $work/NAME.zip and an NSIS
# installer of the same tree, $work/NAME-nsis.exe, made once and kept; a
# changed generator or argument makes them again. zip -r puts each folder
# entry before what is inside it. The NSIS script: zlib, not solid, File /r
# and a desktop shortcut, for x86-64 like the twin that runs here.
bench_payload() {
  local name=$1 generator=$2 key
  shift 2
  key=$( (cat "$generator"; echo "$*") | sha1sum | cut -c1-12)
  [ -f "$work/$name.zip" ] && [ -f "$work/$name-nsis.exe" ] && [ "$(cat "$work/$name.key" 2>/dev/null)" = "$key" ] &&
    return 0
  echo "bench: making the $name payload (once) in $work" >&2
  rm -rf "$work/tree" "$work/$name.zip" "$work/$name-nsis.exe"
  python3 "$generator" "$work/tree" "$@"
  (cd "$work/tree" && zip -q -r ../"$name".zip.part .) && mv "$work/$name.zip.part" "$work/$name.zip"
  cat >"$work/$name.nsi" <<NSI
Unicode true
Target amd64-unicode
SetCompressor zlib
Name "Tolvane"
OutFile "$work/$name-nsis.exe"
InstallDir "D:\nsis"
RequestExecutionLevel user
Section
  SetOutPath "\$INSTDIR"
  File /r "$work/tree/*"
  CreateShortcut "\$DESKTOP\TolvaneNsis.lnk" "\$INSTDIR\Tolvane.exe"
SectionEnd
NSI
  makensis -V1 "$work/$name.nsi" >&2
  rm -rf "$work/tree"
  echo "$key" >"$work/$name.key"
}

# bench_drive: a display, D: = $drive with $setup in D:\setup, a persistent
# wineserver ($server, its process id) and its end when the script exits.
bench_drive() {
  if [ -z "${DISPLAY:-}" ]; then
    . "$TOLVANE_ROOT/tests/harness/session.sh"
    tolvane_session_start
  fi
  drive=$work/d
  nsis_link=$HOME/Desktop/TolvaneNsis.lnk
  rm -rf "$drive" && mkdir -p "$drive/setup" "$HOME/Desktop"
  cp "$setup" "$drive/setup/"
  drive_link=$WINEPREFIX/dosdevices/d:
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  ln -sfn "$drive" "$drive_link"
  wine reg add 'HKLM\Software\Wine\Drives' /v d: /t REG_SZ /d hd /f >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1 || true
  wineserver -p >/dev/null 2>&1
  wine cmd /c exit >/dev/null 2>&1 </dev/null
  trap bench_drive_end EXIT
  local serverdir p
  serverdir=server-$(stat -c '%D' "$WINEPREFIX")-$(printf '%x' "$(stat -c '%i' "$WINEPREFIX")")
  server=
  for p in $(pgrep wineserver); do
    [[ "$(readlink "/proc/$p/cwd")" == */"$serverdir" ]] && server=$p
  done
  [ -n "$server" ] || echo "bench: wineserver not found; what it does is left out" >&2
}

bench_drive_end() {
  rm -f "$drive_link" "$HOME/Desktop/Tolvane.lnk" "$nsis_link"
  wine reg delete 'HKLM\Software\Wine\Drives' /v d: /f >/dev/null 2>&1 || true
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$drive"
  # bench_drive's trap replaced the session's own: the display it started
  # would outlive the benchmark, and with it the lock its caller held.
  if declare -F tolvane_session_stop >/dev/null; then tolvane_session_stop; fi
}

# bench_find_installer: waits for the installer's window and notes where its
# 立即安装 is; bench_click_install then clicks it.
bench_find_installer() {
  local window
  for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --class '^tolvanesetup\.exe$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.05
  done
  [ -n "$window" ] || { echo "bench: no installer window" >&2; exit 1; }
  sleep 0.3
  eval "$(xdotool getwindowgeometry --shell "$window")"
  install_x=$((X + 310)) install_y=$((Y + 398))
}
bench_click_install() { xdotool mousemove "$install_x" "$install_y" click 1; }
