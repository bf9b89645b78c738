#!/usr/bin/env bash
# Usage: reproducible.sh   (make reproducible)
# The same commit gives the same bytes: what ships is built a second time, from
# a copy of the sources in another folder, in fresh trees, and compared byte
# for byte with the checkout's own build: the shipped installer
# (build/x86/TolvaneSetup.exe), its debug file (whose CRC its debug link
# holds), and tolvane-pack for Windows and for Linux. The uninstall.exe that an
# install writes is the installer's own image cut and marked, nothing else
# (installer/engine/system/uninstaller_image.h): the same installer, the same
# uninstaller.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
jobs=${JOBS:-$(nproc)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The checkout's own trees, configured as every make goal configures them.
"$top/tools/setup/build.sh" x86 TolvaneSetup tolvane-pack
"$top/tools/setup/build.sh" native tolvane-pack

# The sources as they are, committed or not; the dependencies are the
# checkout's (built from Debian's sources by tools/setup/deps.sh).
copy=$work/checkout
mkdir -p "$copy/build"
tar -C "$top" --exclude=./build --exclude=./out --exclude=./.git -cf - . | tar -C "$copy" -xf -
ln -s "$top/build/deps" "$copy/build/deps"
cmake -S "$copy" -B "$copy/build/x86" -DCMAKE_TOOLCHAIN_FILE="$copy/cmake/toolchain-x86.cmake" >/dev/null
cmake -S "$copy" -B "$copy/build/native" >/dev/null
cmake --build "$copy/build/x86" -j"$jobs" --target TolvaneSetup tolvane-pack -- --no-print-directory -s
cmake --build "$copy/build/native" -j"$jobs" --target tolvane-pack -- --no-print-directory -s

# where_differ FILE OFFSET: the PE section (or the headers) holding byte OFFSET (from 0).
where_differ() {
  local idx name size vma lma offset rest first=
  while read -r idx name size vma lma offset rest; do
    # Only sections with bytes in the file (.bss has none: its offset is 0).
    [[ $idx =~ ^[0-9]+$ ]] && [ $((16#$offset)) -ne 0 ] || continue
    [ -n "$first" ] || first=$((16#$offset))
    if [ "$2" -ge $((16#$offset)) ] && [ "$2" -lt $((16#$offset + 16#$size)) ]; then
      echo "$name"
      return
    fi
  done < <(i686-w64-mingw32-objdump -h "$1" 2>/dev/null)
  [ -n "$first" ] && [ "$2" -lt "$first" ] && echo "the headers" || echo "outside the sections"
}

failed=0
for file in x86/TolvaneSetup.exe x86/TolvaneSetup.exe.debug x86/tolvane-pack.exe native/tolvane-pack; do
  if cmp -s "$top/build/$file" "$copy/build/$file"; then
    echo "reproducible: build/$file: the same bytes"
    continue
  fi
  failed=1
  byte=$(cmp "$top/build/$file" "$copy/build/$file" 2>&1 | sed -n 's/.* differ: byte \([0-9]*\),.*/\1/p' || true)
  if [ -n "$byte" ]; then
    echo "reproducible: build/$file differs from a second build, first at byte $((byte - 1))" \
         "($(where_differ "$top/build/$file" $((byte - 1))))" >&2
  else
    echo "reproducible: build/$file differs from a second build in its length: $(cmp "$top/build/$file" "$copy/build/$file" 2>&1)" >&2
  fi
done
exit "$failed"
