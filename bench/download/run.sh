#!/usr/bin/env bash
# The download: the one-file installer (the shipped x86 stub carrying the
# solid payload, as `tolvane-pack build --installer` makes it) beside NSIS
# `SetCompressor /SOLID lzma` of the same tree (x86, File /r) and beside
# `tar | xz -9e` of it, in bytes, with the payload alone (the installer less
# its stub) against xz. Trees (BENCH_DOWNLOADS): "big" and "many" (the
# install benchmarks' kinds), "text" (MinGW-w64's headers and Perl's modules,
# about 84 MB: a stream longer than the 64 MB window) and "real" (Windows program files: Wine's 64-bit PE DLLs by
# name up to 120 MB with NSIS's and Wine's data folders; left out where Wine's
# DLLs are not installed). Prints the pack's wall and processor seconds too.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$root/build/bench/download
pack=$root/build/native/tolvane-pack
stub=${BENCH_STUB:-$root/build/x86/TolvaneSetup.exe}
[ -x "$pack" ] && [ -f "$stub" ] || { echo "bench: build first (make build)" >&2; exit 1; }
command -v makensis >/dev/null && command -v xz >/dev/null ||
  { echo "bench: makensis or xz is missing (tools/setup/packages.sh)" >&2; exit 1; }
wine_dlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows

# tree NAME: the tree, made once and kept, with a Tolvane.exe at the top.
tree() {
  local t=$work/$1
  [ -f "$t/Tolvane.exe" ] && return 0
  echo "bench: making the $1 tree (once) in $work" >&2
  rm -rf "$t" && mkdir -p "$t"
  case $1 in
    big) python3 "$root/bench/unpack/make_payload.py" "$t" ;;
    many) python3 "$root/bench/install/make_many.py" "$t" ;;
    text) python3 - "$t" /usr/share/mingw-w64/include /usr/share/perl <<'PY'
import os, shutil, sys
# Real texts, more than the 64 MB window: MinGW-w64's headers and Perl's modules, each file under a
# number of its own (their own names may differ only in case), 200 files a folder.
n = 0
for top in sys.argv[2:]:
    for root, dirs, files in sorted(os.walk(top)):
        dirs.sort()
        for f in sorted(files):
            path = os.path.join(root, f)
            if os.path.isfile(path) and not os.path.islink(path):
                folder = os.path.join(sys.argv[1], '%03d' % (n // 200))
                os.makedirs(folder, exist_ok=True)
                shutil.copyfile(path, os.path.join(folder, '%06d-%s' % (n, f[-60:])))
                n += 1
PY
      ;;
    real)
      mkdir -p "$t/bin" "$t/nsis" "$t/wine"
      local total=0 f size
      for f in $(ls "$wine_dlls" | sort); do
        size=$(stat -c %s "$wine_dlls/$f")
        [ $((total + size)) -le $((120 * 1024 * 1024)) ] || break
        cp "$wine_dlls/$f" "$t/bin/" && total=$((total + size))
      done
      cp -r /usr/share/nsis/. "$t/nsis/" && cp -r /usr/share/wine/. "$t/wine/"
      ;;
  esac
  head -c 300000 /dev/urandom >"$t/Tolvane.exe"
}

nsis() { # TREE OUT: NSIS, solid LZMA, of the tree
  cat >"$work/solid.nsi" <<NSI
Unicode true
SetCompressor /SOLID lzma
Name "Tolvane"
OutFile "$2"
InstallDir "D:\\nsis"
RequestExecutionLevel user
Section
  SetOutPath "\$INSTDIR"
  File /r "$1/*"
SectionEnd
NSI
  makensis -V1 "$work/solid.nsi" >&2
}

mkdir -p "$work"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
printf '%-6s %7s %12s %12s %12s %12s %9s %9s %8s %8s\n' tree files one-file payload nsis-solid xz-9e \
  one/nsis pay/xz pack_s pack_cpu
for name in ${BENCH_DOWNLOADS:-big many text real}; do
  [ "$name" != real ] || [ -d "$wine_dlls" ] || { echo "bench: no $wine_dlls: the real tree is left out" >&2; continue; }
  tree "$name"
  t=$work/$name
  /usr/bin/time -f '%e %U %S' -o "$work/time.txt" "$pack" build "$t" "$work/one.exe" --installer "$stub" >/dev/null
  read -r wall user sys <"$work/time.txt"
  one=$(stat -c %s "$work/one.exe") payload=$((one - $(stat -c %s "$stub")))
  nsis "$t" "$work/nsis.exe"
  nsis_size=$(stat -c %s "$work/nsis.exe")
  xz_size=$(tar -C "$t" -cf - . | xz -9e -T1 | wc -c)
  printf '%-6s %7s %12s %12s %12s %12s %9s %9s %8s %8s\n' "$name" "$(find "$t" | wc -l)" "$one" "$payload" \
    "$nsis_size" "$xz_size" "$(ratio "$one" "$nsis_size")" "$(ratio "$payload" "$xz_size")" "$wall" \
    "$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')"
done
printf 'stub: %s bytes; load average: %s\n' "$(stat -c %s "$stub")" "$(cut -d' ' -f1-3 /proc/loadavg)"
rm -f "$work/one.exe" "$work/nsis.exe" "$work/time.txt"
