#!/usr/bin/env bash
# The whole install against the unpacker alone and against an NSIS installer
# of the same files: TolvaneSetup.exe on Wine under Xvfb, from the click on
# 立即安装 to the end of its process; `tolvane-unpack.exe ARCHIVE DEST`; and
# the NSIS installer run silent (/S), start to exit; the one-file installer
# (the same installer carrying the payload) run silent, start to exit, its
# check included; all on the same drive,
# alternated, median of 5 runs each (BENCH_RUNS; BENCH_PAYLOADS picks "big",
# "many"; BENCH_BUILD names another folder that holds the two programs, such
# as a copy of an earlier build's). Two payloads: the unpacking benchmark's
# (~150 MB in ~2,000 files) and 10,000 small files in 100 folders, where
# progress reports come most often. The reinstall is the same install again
# over the one just made: its files already are the payload's and stay. The
# upgrade is the same install over one whose every file has another time, so
# that each is replaced: moved into a backup, written, its backup deleted. NSIS
# over its own install is the same kind of upgrade for the NSIS installer: /S
# again over the install its last run made, every file of it at another time.
# CPU seconds: the Windows process (for the installer, less what it
# used before the click) plus the wineserver's share. Each payload's limit: the
# larger of its placing floor (tolvane-place-floor) and its inflating floor
# (tolvane-inflate-all), and the install against it; beside it the installer's
# unpacking alone (tolvane-unpack-alone), timed as the placing floor is, which
# shows how much of the gap is the unpacking's own and how much the install's.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$root/build/bench/install
runs=${BENCH_RUNS:-5}
build=${BENCH_BUILD:-$root/build/x64}
setup=$build/TolvaneSetup.exe
unpack=$build/tolvane-unpack.exe
checkcost=$build/tolvane-check-cost.exe
pack=$root/build/native/tolvane-pack
[ -x "$setup" ] && [ -x "$unpack" ] && [ -x "$checkcost" ] && [ -x "$pack" ] ||
  { echo "bench: build first (make build)" >&2; exit 1; }
# The limit of an install: the placing floor (Windows, under Wine) and the inflating floor (native).
placefloor=$build/tolvane-place-floor.exe
unpackalone=$build/tolvane-unpack-alone.exe
inflateall=$root/build/native/tolvane-inflate-all
[ -x "$placefloor" ] && [ -x "$unpackalone" ] && [ -x "$inflateall" ] || { echo "bench: build first (make build)" >&2; exit 1; }
. "$here/common.sh"

bench_payload big "$here/../unpack/make_payload.py"
bench_payload many "$here/make_many.py"
bench_drive
hz=$(getconf CLK_TCK)
ticks() { [ -n "$1" ] && awk '{ print $14 + $15 }' "/proc/$1/stat" || echo 0; }
now() { date +%s.%N; }

# install_run [over]: one install, into a fresh folder or over the install
# there (a reinstall of the same payload); prints "wall cpu".
install_run() {
  [ "${1:-}" = over ] || rm -rf "$drive/tolv"
  rm -f "$HOME/Desktop/Tolvane.lnk"
  sync
  (cd "$drive/setup" && exec /usr/bin/time -f '%U %S' -o "$work/time.txt" wine ./TolvaneSetup.exe) \
    >/dev/null 2>&1 &
  local timer=$! pid before server_before t0 t1 user sys
  bench_find_installer
  pid=$(pgrep -P "$timer" | head -n 1)
  before=$(ticks "$pid") server_before=$(ticks "$server")
  t0=$(now)
  bench_click_install
  wait "$timer"
  t1=$(now)
  read -r user sys <"$work/time.txt"
  awk -v t0="$t0" -v t1="$t1" -v u="$user" -v s="$sys" -v b="$before" -v sb="$server_before" \
      -v sa="$(ticks "$server")" -v hz="$hz" 'BEGIN { printf "%.3f %.3f\n", t1 - t0, u + s - b / hz + (sa - sb) / hz }'
}

# process_run FOLDER COMMAND...: one run of a program that writes into
# $drive/FOLDER, start to exit; prints "wall cpu".
process_run() {
  rm -rf "${drive:?}/$1"
  shift
  timed_run "$@"
}

# timed_run COMMAND...: one run of a program, start to exit; prints "wall cpu".
timed_run() {
  sync
  local server_before t0 t1 user sys
  server_before=$(ticks "$server")
  t0=$(now)
  /usr/bin/time -f '%U %S' -o "$work/time.txt" "$@" >/dev/null 2>&1
  t1=$(now)
  read -r user sys <"$work/time.txt"
  awk -v t0="$t0" -v t1="$t1" -v u="$user" -v s="$sys" -v sb="$server_before" -v sa="$(ticks "$server")" \
      -v hz="$hz" 'BEGIN { printf "%.3f %.3f\n", t1 - t0, u + s + (sa - sb) / hz }'
}

reinstall_run() { install_run over; }
upgrade_run() {
  find "$drive/tolv" -path "$drive/tolv/.tolvane" -prune -o -type f -exec touch -d '2001-02-03 04:05:06' {} +
  install_run over
}

# unpack_run: the unpacker alone into D:\out. nsis_run: the NSIS installer, silent, into D:\nsis.
unpack_run() { process_run out wine "$unpack" 'D:\setup\qzr.dat' 'D:\out'; }
nsis_run() {
  rm -f "$nsis_link"
  (cd "$drive/setup" && process_run nsis wine ./nsis-setup.exe /S)
}

# nsisup_run: the NSIS installer, silent, again over its own install in
# D:\nsis (the nsis run's, just before), every file of it at another time.
nsisup_run() {
  find "$drive/nsis" -type f -exec touch -d '2001-02-03 04:05:06' {} +
  rm -f "$nsis_link"
  (cd "$drive/setup" && timed_run wine ./nsis-setup.exe /S)
}

onefile_run() { (cd "$drive/setup" && process_run tolv wine ./one-file.exe /S); }

# place_run: the placing floor's seconds, its own clock around the placing alone.
place_run() {
  rm -rf "${drive:?}/floor"
  sync
  wine "$placefloor" 'D:\setup\qzr.dat' 'D:\floor' 2>/dev/null
}

# alone_run: the installer's unpacking alone, its own clock around it.
alone_run() {
  rm -rf "${drive:?}/floor"
  sync
  wine "$unpackalone" 'D:\setup\qzr.dat' 'D:\floor' 2>/dev/null
}

# limit_line: the limit of an install of the payload, the larger of the two
# floors (a perfect overlap of inflating and placing on two processors reaches
# it), and the install against it. The inflating floor runs natively: it is
# processor work alone, which Wine neither slows nor speeds.
limit_line() {
  local place alone inflate inflate_cpu
  : >"$work/$payload-place.runs"
  : >"$work/$payload-alone.runs"
  for _ in $(seq "$runs"); do
    place_run >>"$work/$payload-place.runs"
    alone_run >>"$work/$payload-alone.runs"
  done
  place=$(column place 1) alone=$(column alone 1)
  read -r inflate inflate_cpu < <("$inflateall" "$work/$payload.zip" "$runs")
  awk -v p="$place" -v i="$inflate" -v c="$inflate_cpu" -v a="$alone" -v t="$(column install 1)" \
    'BEGIN { l = p > i ? p : i
             printf "  limit %.3f s (placing %.3f s under Wine, inflating %.3f s native, processor %.3f s): install/limit %.2f\n", l, p, i, c, t / l
             printf "  unpacking alone %.3f s: alone/limit %.2f, install/alone %.2f\n", a, a / l, t / a }'
}

# one_file PAYLOAD: the installer carrying the payload's files (packed by
# tolvane-pack, which wants the program the installer starts: a stand-in of a
# few bytes, which /S without /RUN never starts).
one_file() {
  local tree=$work/one-file-tree
  rm -rf "$tree" && mkdir -p "$tree" && unzip -q "$work/$1.zip" -d "$tree"
  printf 'stand-in' >"$tree/Tolvane.exe"
  "$pack" build "$tree" "$drive/setup/one-file.exe" --installer "$setup" >/dev/null
  rm -rf "$tree"
}

# sha256sum_cost FILE: sha256sum's processor seconds per 100 MB of FILE, the
# yardstick for the check's (the file is in the cache by then).
sha256sum_cost() {
  local size
  size=$(stat -c %s "$1")
  for _ in $(seq "$runs"); do
    /usr/bin/time -f '%U %S' -o "$work/time.txt" sha256sum "$1" >/dev/null
    awk -v n="$size" '{ printf "%.3f\n", ($1 + $2) * 100e6 / n }' "$work/time.txt"
  done | median
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

column() { awk -v c="$2" '{ print $c }' "$work/$payload-$1.runs" | median; }
ratio() { awk -v a="$(column "$1" "$3")" -v b="$(column "$2" "$3")" 'BEGIN { printf "%.2f", a / b }'; }

printf 'load average before: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
for payload in ${BENCH_PAYLOADS:-big many}; do
  cp "$work/$payload.zip" "$drive/setup/qzr.dat"
  cp "$work/$payload-nsis.exe" "$drive/setup/nsis-setup.exe"
  one_file "$payload"
  kinds=(unpack install reinstall upgrade nsis nsisup onefile)
  for kind in "${kinds[@]}"; do : >"$work/$payload-$kind.runs"; done
  # Alternated, so that a change of load on the machine meets all alike.
  for _ in $(seq "$runs"); do
    for kind in "${kinds[@]}"; do "${kind}_run" >>"$work/$payload-$kind.runs"; done
  done
  diff -rq "$drive/nsis" "$drive/out" >/dev/null || { echo "bench: NSIS's tree differs from the unpacker's" >&2; exit 1; }
  # The last run into D:\tolv was the one-file installer's; beside the payload's
  # tree an install leaves its record, its uninstaller and the program's stand-in.
  diff -rq --exclude=.tolvane --exclude=uninstall.exe --exclude=Tolvane.exe "$drive/tolv" "$drive/out" >/dev/null ||
    { echo "bench: the one-file install differs from the unpacker's tree" >&2; exit 1; }
  [ -f "$HOME/Desktop/Tolvane.lnk" ] || { echo "bench: the install wrote no shortcut" >&2; exit 1; }
  [ -f "$nsis_link" ] || { echo "bench: NSIS wrote no shortcut" >&2; exit 1; }
  printf '%s payload: %s entries, %s bytes packed; median of %s runs\n' "$payload" \
    "$(unzip -Z1 "$work/$payload.zip" | wc -l)" "$(stat -c %s "$work/$payload.zip")" "$runs"
  for kind in "${kinds[@]}"; do
    printf '  %-8s wall %7.3f s  cpu %7.3f s\n' "$kind" "$(column "$kind" 1)" "$(column "$kind" 2)"
  done
  for pair in "unpack nsis" "install nsis" "reinstall install" "upgrade install" "onefile nsis"; do
    set -- $pair
    printf '  %-15s wall %s, cpu %s\n' "$1/$2:" "$(ratio "$1" "$2" 1)" "$(ratio "$1" "$2" 2)"
  done
  printf '  window install / bare unpack: wall %s, cpu %s\n' "$(ratio install unpack 1)" "$(ratio install unpack 2)"
  printf '  upgrade / NSIS over its own install: wall %s, cpu %s\n' "$(ratio upgrade nsisup 1)" "$(ratio upgrade nsisup 2)"
  limit_line
  printf '  the check alone: %s\n' "$(wine "$checkcost" 'D:\setup\one-file.exe' 2>/dev/null)"
  printf '  sha256sum of the same file: %s s processor per 100 MB, median of %s\n' "$(sha256sum_cost "$drive/setup/one-file.exe")" "$runs"
done
printf 'load average after: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
