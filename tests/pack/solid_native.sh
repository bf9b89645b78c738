#!/usr/bin/env bash
# The solid payload from the Linux tolvane-pack: the same bytes for one thread
# or several, names in any script, and what check finds in damaged ones: a
# table of payloads cut, flipped, lengthened, with a lying header or index,
# and a frame whose window is above the decoder's limit.
set -uo pipefail
. "$(dirname "$0")/../harness/checks.sh"

pack=$TOLVANE_BUILD/tolvane-pack
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/src/data" "$work/src/한국"
printf 'exe' >"$work/src/Tolvane.exe"
seq 250000 >"$work/src/data/a.txt"  # with the rest, more than a 1 MB window
seq 40000 | rev >"$work/src/한국/b.txt"
head -c 300000 /dev/urandom >"$work/src/data/noise.bin"
good=$work/good.dat

tolvane_check "build --solid packs a tree with Korean names" "$pack" build --solid --threads 3 "$work/src" "$good"
tolvane_check "check finds nothing in it" "$pack" check "$good"
tolvane_check "one thread writes the same bytes as three" eval \
  '"$pack" build --solid --threads 1 "$work/src" "$work/one.dat" && cmp "$good" "$work/one.dat"'
tolvane_check "a smaller level and a 1 MB window (a stream longer than it) are other bytes, checked clean too" eval \
  '"$pack" build --solid --level 3 --window-log 20 "$work/src" "$work/small.dat" && ! cmp -s "$good" "$work/small.dat" &&
   "$pack" check "$work/small.dat"'
tolvane_check "a window above 64 MB is a usage error" eval \
  '"$pack" build --solid --window-log 27 "$work/src" "$work/x.dat" 2>/dev/null; [ $? = 64 ] && [ ! -e "$work/x.dat" ]'
tolvane_check "solid options without --solid or --installer are a usage error" eval \
  '"$pack" build --level 3 "$work/src" "$work/x.dat" 2>/dev/null; [ $? = 64 ]'

# damage NAME: writes $work/NAME.dat, the good payload damaged as NAME says.
damage() {
  python3 - "$good" "$work/$1.dat" "$1" "$work/wide.zst" <<'PY'
import struct, sys, zlib
good, out, kind, wide = sys.argv[1:5]
d = bytearray(open(good, 'rb').read())
count, length = struct.unpack_from('<II', d, 8)
frame = 32 + length
def fix_crc(b):
    struct.pack_into('<I', b, 24, zlib.crc32(bytes(b[32:32 + length])))
if kind == 'flipped':
    d[frame + (len(d) - frame) // 2] ^= 0x40
elif kind == 'cut':
    d = d[:-200]
elif kind == 'longer':
    d += b'\0'
elif kind == 'second-frame':
    d += d[frame:]
elif kind == 'index-byte':
    d[40] ^= 1
elif kind == 'count':
    struct.pack_into('<I', d, 8, count + 1)
elif kind == 'count-huge':
    struct.pack_into('<I', d, 8, 0xFFFFFFFF)
elif kind == 'index-past-end':
    struct.pack_into('<I', d, 12, len(d))
elif kind == 'data-size':
    struct.pack_into('<Q', d, 16, struct.unpack_from('<Q', d, 16)[0] + 1)
elif kind in ('entry-shorter', 'entry-crc'):
    # The last entry (data/noise.bin's group comes first, the .txt files last): its size or CRC changed,
    # the header and the index's CRC made to agree.
    at = 32
    for _ in range(count):
        n = struct.unpack_from('<H', d, at)[0]
        last = at + 2 + n
        at = last + 24
    if kind == 'entry-shorter':
        struct.pack_into('<Q', d, last + 12, struct.unpack_from('<Q', d, last + 12)[0] - 1)
        struct.pack_into('<Q', d, 16, struct.unpack_from('<Q', d, 16)[0] - 1)
    else:
        d[last + 20] ^= 1
    fix_crc(d)
elif kind == 'wide-window':
    d = d[:frame] + open(wide, 'rb').read()
open(out, 'wb').write(d)
PY
}
# The same data in a frame that asks for a 128 MB window.
(cd "$work/src" && cat data/noise.bin Tolvane.exe data/a.txt 한국/b.txt) |
  zstd -q -19 --long=27 -c >"$work/wide.zst" 2>/dev/null
# check_says NAME PATTERN: check of the damaged payload exits 1, one line matching PATTERN among its findings.
check_says() {
  local out status
  damage "$1" || return 1
  out=$("$pack" check "$work/$1.dat" 2>/dev/null)
  status=$?
  tolvane_equal 1 "$status" && grep -qE "$2" <<<"$out" || { echo "$out" >&2; return 1; }
}
index='^\(archive\) has a solid header or index that breaks its rules'
stream='lies in a stream that is damaged, cut short or needs a window over 64 MB: the install fails$'
while IFS=';' read -r what name pattern; do
  pattern=${pattern//INDEX/$index} pattern=${pattern//STREAM/$stream}
  tolvane_check "check refuses $what" check_says "$name" "$pattern"
done <<'EOF_CASES'
a flipped byte in the frame;flipped;STREAM|data that do not match
a frame cut short;cut;STREAM
a byte after the frame;longer;^\(archive\) has a stream that goes on past its index's last file
a second frame after the first;second-frame;^\(archive\) has a stream that goes on past its index's last file
a flipped byte in the index;index-byte;INDEX
a count one above the index's entries;count;INDEX
a count of 2^32 - 1;count-huge;INDEX
an index longer than the payload;index-past-end;INDEX
a data size that disagrees with the entries;data-size;INDEX
an entry one byte shorter than its data (the stream goes on);entry-shorter;data that do not match|goes on past
an entry whose CRC-32 fails;entry-crc;has data that do not match the index's size or CRC-32
a frame with a 128 MB window;wide-window;STREAM
EOF_CASES
