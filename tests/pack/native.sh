#!/usr/bin/env bash
# The Linux tolvane-pack: what build refuses, with every offending name and
# nothing written; what check finds in archives of common zip tools; times
# clamped to SOURCE_DATE_EPOCH.
set -uo pipefail
. "$(dirname "$0")/../harness/checks.sh"

pack=$TOLVANE_BUILD/tolvane-pack
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT

# A tree that packs: the program, a file and a folder.
fresh_tree() {
  rm -rf "$work/src" && mkdir -p "$work/src/data" && printf 'exe' >"$work/src/Tolvane.exe" &&
    printf 'a' >"$work/src/data/a.txt"
}

# refused WHAT EXPECTED_LINES: build the tree in $work/src; exit 1, exactly these lines, no payload.
refused() {
  local out status
  out=$("$pack" build "$work/src" "$work/out.dat" 2>"$work/err")
  status=$?
  tolvane_equal 1 "$status" && tolvane_equal "$2" "$out" && test ! -e "$work/out.dat" && test ! -e "$work/out.dat.part"
}

long=$(printf 'n%.0s' $(seq 251))   # X:\tolv\ and 251 bytes: 259, the longest path
# WHAT;NAME;LINES: NAME with LONG for the 251 bytes and TAB for a tab; LINES joined by " && ".
while IFS=';' read -r what name lines; do
  name=${name//LONG/$long} name=${name//TAB/$'\t'}
  lines=${lines//LONG/$long} lines=${lines//TAB/$'\t'} lines=${lines//' && '/$'\n'}
  fresh_tree
  case $name in
    */) mkdir -p "$work/src/$name" ;;
    *) mkdir -p "$work/src/$(dirname "$name")" && printf 'x' >"$work/src/$name" ;;
  esac
  tolvane_check "build refuses $what" refused "$what" "$lines"
done <<'EOF_CASES'
a name GBK cannot hold;한.txt;한.txt has no form in code page 936
<;a<b;a<b has the character <, which Windows does not allow in names
>;a>b;a>b has the character >, which Windows does not allow in names
:;a:b;a:b has the character :, which Windows does not allow in names && a:b reaches outside the install folder
";a"b;a"b has the character ", which Windows does not allow in names
|;a|b;a|b has the character |, which Windows does not allow in names
?;a?b;a?b has the character ?, which Windows does not allow in names
*;a*b;a*b has the character *, which Windows does not allow in names
\;a\b;a\b has the character \, which Windows does not allow in names
a control character;tabTABin;tabTABin has a control character, which Windows does not allow in names
a trailing dot;data/end.;data/end. ends in a dot or a space, which Windows drops
a trailing space;end /f.txt;end / ends in a dot or a space, which Windows drops && end /f.txt ends in a dot or a space, which Windows drops
a name of dots;data/...;data/... ends in a dot or a space, which Windows drops && data/... reaches outside the install folder
CON;CON;CON is the name of a device on Windows
prn.txt;prn.txt;prn.txt is the name of a device on Windows
AUX folder;aux/;aux/ is the name of a device on Windows
NUL.tar.gz;NUL.tar.gz;NUL.tar.gz is the name of a device on Windows
COM1;data/COM1;data/COM1 is the name of a device on Windows
lpt9.log;lpt9.log;lpt9.log is the name of a device on Windows
a path of 260 bytes under X:\tolv;LONGx;LONGx makes a path of 260 characters under X:\tolv\, where Windows allows 259
EOF_CASES

fresh_tree
tolvane_check "a path of 259 bytes under X:\\tolv packs" eval 'printf x >"$work/src/$long" && "$pack" build "$work/src" "$work/ok.dat" >/dev/null'
fresh_tree
printf '1' >"$work/src/Readme.txt" && printf '2' >"$work/src/README.TXT"
tolvane_check "build refuses names that differ only in case, naming both" refused case \
  "$(printf '%s\n%s' 'README.TXT differs only in case from Readme.txt (one name on Windows)' \
                     'Readme.txt differs only in case from README.TXT (one name on Windows)')"
rm -f "$work/src/Tolvane.exe"
tolvane_check "build refuses a tree without Tolvane.exe, with every other offence" refused program \
  "$(printf '%s\n%s\n%s' 'README.TXT differs only in case from Readme.txt (one name on Windows)' \
                         'Readme.txt differs only in case from README.TXT (one name on Windows)' \
                         'Tolvane.exe is missing at the top of the folder: the installer starts it')"
fresh_tree
mv "$work/src/Tolvane.exe" "$work/src/other.exe"
# The installer starts only its own program: a payload for another would install and start nothing.
tolvane_check "--program with a name the installer never starts: exit 64, named, nothing written" eval \
  '"$pack" build --program other.exe "$work/src" "$work/no.dat" 2>"$work/err"; [ $? = 64 ] && [ ! -e "$work/no.dat" ] &&
   grep -qx "tolvane-pack: --program other.exe: the installer starts Tolvane.exe, never other.exe" "$work/err"'
tolvane_check "check refuses it alike" eval '"$pack" check --program other.exe "$work/ok.dat" 2>/dev/null; [ $? = 64 ]'
mv "$work/src/other.exe" "$work/src/tolvane.EXE"
tolvane_check "--program with the installer's own name, in another case, packs" \
  "$pack" build --program TOLVANE.exe "$work/src" "$work/ok.dat"
fresh_tree
ln -s .. "$work/src/data/up" && ln -s missing "$work/src/dangling" && mkfifo "$work/src/fifo"
tolvane_check "build refuses links to folders, dangling links and other kinds of files" refused kinds \
  "$(printf '%s\n%s\n%s' 'dangling is a link that leads nowhere' 'data/up/ is a link to a folder' \
                         'fifo is neither a file nor a folder')"
fresh_tree
tolvane_check "a missing source folder: exit 2" eval '"$pack" build "$work/nowhere" "$work/x.dat" 2>/dev/null; [ $? = 2 ]'
tolvane_check "no arguments: exit 64" eval '"$pack" 2>/dev/null; [ $? = 64 ]'
tolvane_check "a SOURCE_DATE_EPOCH that is not a number: exit 64" eval \
  'SOURCE_DATE_EPOCH=yesterday "$pack" build "$work/src" "$work/x.dat" 2>/dev/null; [ $? = 64 ] && [ ! -e "$work/x.dat" ]'

# Progress on a terminal only; the summary in both cases.
fresh_tree
tolvane_check "in a pipe: the summary alone, nothing on standard error" eval \
  '"$pack" build "$work/src" "$work/p.dat" 2>"$work/err" | cat >"$work/out" && [ ! -s "$work/err" ] &&
   grep -qx "$work/p.dat: 3 entries, 4 bytes in, [0-9]* bytes out, [0-9.]* s" "$work/out"'
tolvane_check "on a terminal: entries and bytes done" eval \
  'script -qec "$pack build $work/src $work/p.dat" /dev/null >"$work/out" &&
   grep -q "packing: 3 of 3 entries, 0.0 of 0.0 MB" "$work/out"'

# SOURCE_DATE_EPOCH: later times become it, earlier ones stay; folders carry
# none. Attributes: a normal file, a folder, a read-only file.
fresh_tree
touch -d '2001-01-01 00:00:00' "$work/src/data/a.txt"
chmod a-w "$work/src/data/a.txt"
touch -d '2030-01-01 00:00:01' "$work/src/Tolvane.exe"
times() {
  python3 - "$1" <<'PY'
import struct, sys, zipfile
for info in zipfile.ZipFile(sys.argv[1]).infolist():
    extra = info.extra
    ut = struct.unpack_from('<I', extra, 5)[0] if extra[:2] == b'UT' else '-'
    print(info.filename, '%04d-%02d-%02d %02d:%02d:%02d' % info.date_time, ut, '%08x' % info.external_attr)
PY
}
tolvane_check "SOURCE_DATE_EPOCH clamps later times" eval \
  'SOURCE_DATE_EPOCH=1500000000 "$pack" build "$work/src" "$work/sde.dat" >/dev/null'
tolvane_check "in both the MS-DOS time (UTC) and the extended timestamp; read-only only where the file is" \
  tolvane_equal "$(printf '%s\n' 'Tolvane.exe 2017-07-14 02:40:00 1500000000 81a40000' \
                   'data/ 1980-01-01 00:00:00 - 41ed0010' 'data/a.txt 2001-01-01 00:00:00 978307200 81240001')" \
  "$(times "$work/sde.dat")"

# check over archives of common zip tools, made from a tree with GBK names.
fresh_tree
mkdir -p "$work/src/文档" && printf 'x' >"$work/src/文档/说明.txt" && printf 'y' >"$work/src/表.txt"
(cd "$work/src" && zip -qrD "$work/zip-D.zip" .)
(cd "$work/src" && zip -qr "$work/zip-r.zip" .)
(cd "$work/src" && python3 - "$work/python.zip" <<'PY'
import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for root, dirs, files in sorted(os.walk(".")):
        for f in sorted(files):
            z.write(os.path.join(root, f), os.path.relpath(os.path.join(root, f), "."))
PY
)
(cd "$work/src" && python3 - "$work/python-korean.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("Tolvane.exe", "exe")
    z.writestr("한.txt", "x")
PY
)
# check_finds ARCHIVE STATUS LINES: check's exit status and findings, in any order.
check_finds() {
  local out status
  out=$("$pack" check "$1" 2>/dev/null)
  status=$?
  tolvane_equal "$2" "$status" && tolvane_equal "$(printf '%b' "$3" | sort)" "$(sort <<<"$out")"
}
nofolder=' comes without a folder entry for its folder before it: the install fails'
# Info-ZIP flags its names UTF-8 wherever a UTF-8 locale exists (the setup makes en_US.UTF-8).
tolvane_check "zip -D: no folder entries, flagged UTF-8 names" check_finds "$work/zip-D.zip" 1 \
  "data/a.txt$nofolder\n文档/说明.txt$nofolder"
tolvane_check "zip -r: folder entries, flagged UTF-8 names" check_finds "$work/zip-r.zip" 0 ""
tolvane_check "Python zipfile.write: no folder entries; flagged UTF-8 names are converted" check_finds \
  "$work/python.zip" 1 "data/a.txt$nofolder\n文档/说明.txt$nofolder"
tolvane_check "Python with a flagged name GBK cannot hold: installed as it is" check_finds "$work/python-korean.zip" 0 ""
tolvane_check "a payload of tolvane-pack: nothing to find" eval \
  '"$pack" build "$work/src" "$work/own.dat" >/dev/null && check_finds "$work/own.dat" 0 ""'
