#!/usr/bin/env bash
# make demo: from a fresh machine to the installer on screen. Installs the
# packages, builds the dependencies and only the programs the demo runs or
# shows (both installers, tolvane-pack, the stand-in program), in the trees
# that `make build` and `make test` complete later; makes the Wine prefix; then
# runs the x64 installer on a demo payload from drive D: of that prefix.
# With a DISPLAY the window opens for you; without one, a private Xvfb is
# started, the install is driven with the mouse and screenshots go to out/demo/.
# At the end it prints how long each step took.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$top/build/x64
out=$top/out/demo
interactive=${DISPLAY:+1}
# The one-file installer (installer and payload in one program): set by the
# step that makes one, printed with the other installers at the end.
one_file_installer=

# --- Where the time goes: each step's wall time, read off one clock ---

now_ms() { echo $((${EPOCHREALTIME//[!0-9]/} / 1000)); }
demo_start=$(now_ms)
lap_start=$demo_start
lap_names=()
lap_ms=()
# lap NAME: the time since the previous lap was NAME's.
lap() {
  local t
  t=$(now_ms)
  lap_names+=("$1")
  lap_ms+=($((t - lap_start)))
  lap_start=$t
}
seconds() { printf '%d.%d' $(($1 / 1000)) $(($1 % 1000 / 100)); }
print_times() {
  local i
  echo "demo: where the time went (wall clock, load average $(cut -d' ' -f1-3 /proc/loadavg)):"
  for i in "${!lap_names[@]}"; do
    printf '  %-28s %7s s\n' "${lap_names[$i]}" "$(seconds "${lap_ms[$i]}")"
  done
  printf '  %-28s %7s s\n' total "$(seconds $(($(now_ms) - demo_start)))"
  printf '  %-28s %7s s, alongside dependencies and build\n' "Wine prefix" "$(seconds "$prefix_ms")"
  [ -z "${window_ms:-}" ] || printf '  %-28s %7s s after the start\n' "window shown" "$(seconds "$window_ms")"
}

# --- Setup and build: only what the demo runs or shows ---

. "$top/tools/setup/jobs.sh"
"$top/tools/setup/packages.sh"
lap packages
# The Wine prefix needs nothing that is built: it is made alongside, and its
# own time is kept aside.
prefix_time=$(mktemp)
(
  start=$(now_ms)
  "$top/tests/harness/wine-prefix.sh"
  echo $(($(now_ms) - start)) >"$prefix_time"
) &
prefix=$!
# The dependencies of the two trees the window needs first; the shipped x86
# installer's come with its build, while the window is on screen.
"$top/tools/setup/deps.sh" x64 native
lap dependencies
# What the window needs first, two trees side by side: each one alone leaves a
# core idle while it configures, makes its precompiled header and links. The
# shipped x86 installer is built after them, while the payload is made and the
# window is shown; the one-file installer made from it comes last.
"$top/tools/setup/build.sh" x64 TolvaneSetup tolvane-probe &
x64=$!
"$top/tools/setup/build.sh" native tolvane-pack &
wait_all "demo: building" "$x64" $!
lap build
{ "$top/tools/setup/deps.sh" x86 && "$top/tools/setup/build.sh" x86 TolvaneSetup; } &
x86=$!
wait_all "demo: making the Wine prefix" "$prefix"
lap "waiting for the Wine prefix"
prefix_ms=$(cat "$prefix_time")
rm -f "$prefix_time"

# --- The payload: the project's small stand-in program as Tolvane.exe, a few files and folders ---

rm -rf "$out"
mkdir -p "$out/payload/data/images" "$out/payload/docs" "$out/drive-d/setup"
cp "$build/tolvane-probe.exe" "$out/payload/Tolvane.exe"
printf '[tolvane]\nlanguage=zh-CN\n' >"$out/payload/data/config.ini"
cp "$top/assets/banner.png" "$out/payload/data/images/banner.png"
printf 'Tolvane 使用说明\n' >"$out/payload/docs/说明.txt"
for i in $(seq 12); do head -c 9000000 /dev/urandom | base64 -w 76 >"$out/payload/data/resource$i.bin"; done
# tolvane-pack stores the names in code page 936, as the installer reads them, and checks the result.
"$top/build/native/tolvane-pack" build "$out/payload" "$out/drive-d/setup/qzr.dat" | sed 's/^/demo: /'
"$top/build/native/tolvane-pack" check "$out/drive-d/setup/qzr.dat"
cp "$build/TolvaneSetup.exe" "$out/drive-d/setup/"
lap payload

# --- The install ---

export TOLVANE_BUILD=$build
. "$top/tests/harness/lib.sh"
desktop=$HOME/Desktop
rm -f "$desktop/Tolvane.lnk"
tolvane_map_drive D "$out/drive-d" hd Demo
tolvane_restart_server
trap 'tolvane_unmap_drive D; tolvane_restart_server; tolvane_cleanup' EXIT

tolvane_start "$out/drive-d/setup/TolvaneSetup.exe"
wid=$(tolvane_find_window tolvanesetup.exe 20)
window_ms=$(($(now_ms) - demo_start))
if [ -n "$interactive" ]; then
  echo "demo: the installer window is open on $DISPLAY; press 立即安装 (or Esc to leave)"
  tolvane_wait_exit "$TOLVANE_PID" 3600 >/dev/null || true
else
  read -r x y w h < <(tolvane_window_geometry "$wid")
  sleep 1
  tolvane_shot "$out/screen.png"
  convert "$out/screen.png" -crop "${w}x${h}+$x+$y" +repage "$out/1-idle.png"
  tolvane_click $((x + 310)) $((y + 398))
  # Keep the first picture in which the progress bar has grown.
  for _ in $(seq 60); do
    tolvane_shot "$out/screen.png"
    [ "$(tolvane_pixel "$out/screen.png" $((x + 20)) $((y + 364)))" != "255 255 255" ] && break
    sleep 0.05
  done
  convert "$out/screen.png" -crop "${w}x${h}+$x+$y" +repage "$out/2-installing.png"
  tolvane_wait_exit "$TOLVANE_PID" 60 >/dev/null
  sleep 1
  tolvane_shot "$out/3-after.png"
  rm -f "$out/screen.png"
fi
lap install

# The same payload as one file to sign and ship: the shipped x86 installer carrying it.
wait_all "demo: building the x86 installer" "$x86"
lap "x86 installer (after the x64)"
one_file_installer=$out/TolvaneSetup-one-file.exe
"$top/build/native/tolvane-pack" build "$out/payload" "$one_file_installer" \
  --installer "$top/build/x86/TolvaneSetup.exe" | sed 's/^/demo: /'
lap "one-file installer"

# --- What the demo made and showed ---

print_installers() {
  echo "demo: the shipped installer (x86, PE32): $top/build/x86/TolvaneSetup.exe"
  echo "demo: its x64 twin, run here: $build/TolvaneSetup.exe"
  [ -z "$one_file_installer" ] || echo "demo: the one-file installer: $one_file_installer"
}

echo "demo: installer exit code ${TOLVANE_EXIT:-?}"
if [ -f "$out/drive-d/tolv/Tolvane.exe" ]; then
  echo "demo: installed into D:\\tolv ($out/drive-d/tolv):"
  (cd "$out/drive-d/tolv" && find . -type f ! -name '*.start.txt' | sort | sed 's/^/  /')
fi
if [ -f "$out/drive-d/tolv/Tolvane.exe.start.txt" ]; then
  echo "demo: Tolvane.exe started; its start record:"
  iconv -f GBK -t UTF-8 "$out/drive-d/tolv/Tolvane.exe.start.txt" | sed 's/^/  /'
fi
[ -f "$desktop/Tolvane.lnk" ] && echo "demo: desktop shortcut $desktop/Tolvane.lnk"
[ -n "$interactive" ] || echo "demo: screenshots in $out (1-idle.png, 2-installing.png, 3-after.png)"
print_installers
print_times
exit 0
