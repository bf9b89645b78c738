#!/usr/bin/env bash
# System calls per installed file: tolvane-unpack, the whole install (first,
# again over itself, and over files that all differ) and the NSIS installer
# (silent) on two payloads of small files in folders of 25
# (100 and 300 files), under strace -f -c, with the wineserver traced at the
# same time. Per file is the difference between the two payloads divided by
# the 200 files between them, so what a process costs once (Wine's start,
# the window, the archive's directory) drops out. Counts, unlike seconds,
# do not depend on what else the machine is doing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$root/build/bench/calls
build=${BENCH_BUILD:-$root/build/x64}
unpack=$build/tolvane-unpack.exe
setup=$build/TolvaneSetup.exe
[ -x "$unpack" ] && [ -x "$setup" ] || { echo "calls: build first (make build)" >&2; exit 1; }
command -v strace >/dev/null || { echo "calls: strace is missing (tools/setup/packages.sh)" >&2; exit 1; }
. "$here/common.sh"

bench_payload 100 "$here/make_many.py" 100 25
bench_payload 300 "$here/make_many.py" 300 25
bench_drive
[ -n "$server" ] || exit 1

# traced NAME COMMAND...: runs the command under strace -f -c while the
# wineserver is traced too; writes $work/NAME.prog and $work/NAME.server.
traced() {
  local name=$1 tracer; shift
  strace -c -p "$server" -o "$work/$name.server" 2>/dev/null &
  tracer=$!
  sleep 0.3  # attached
  strace -f -c -o "$work/$name.prog" "$@" >/dev/null 2>&1 || true
  kill -INT "$tracer" && wait "$tracer" || true
}

# install: one whole install, clicked.
install() {
  (cd "$drive/setup" && exec strace -f -c -o "$work/$1.prog" wine ./TolvaneSetup.exe) >/dev/null 2>&1 &
  local runner=$! tracer
  bench_find_installer
  strace -c -p "$server" -o "$work/$1.server" 2>/dev/null &
  tracer=$!
  sleep 0.3
  bench_click_install
  wait "$runner" || true
  kill -INT "$tracer" && wait "$tracer" || true
}

# Once untraced first: what Wine does once for a program goes there.
cp "$work/100.zip" "$drive/setup/qzr.dat"
cp "$work/100-nsis.exe" "$drive/setup/nsis-setup.exe"
wine "$unpack" 'D:\setup\qzr.dat' 'D:\out' >/dev/null 2>&1 || true
(cd "$drive/setup" && wine ./nsis-setup.exe /S) >/dev/null 2>&1 || true

for n in 100 300; do
  cp "$work/$n.zip" "$drive/setup/qzr.dat"
  cp "$work/$n-nsis.exe" "$drive/setup/nsis-setup.exe"
  rm -rf "$drive/out" && traced "unpack-$n" wine "$unpack" 'D:\setup\qzr.dat' 'D:\out'
  rm -rf "$drive/nsis" && (cd "$drive/setup" && traced "nsis-$n" wine ./nsis-setup.exe /S)
  rm -rf "$drive/tolv" && install "install-$n"
  install "reinstall-$n"  # the same payload again, over the install just made: every file is kept
  # Again over it with every file at another time: every file is replaced.
  find "$drive/tolv" -path "$drive/tolv/.tolvane" -prune -o -type f -exec touch -d '2001-02-03 04:05:06' {} +
  install "upgrade-$n"
  # The install keeps its record and uninstaller beside the payload's files.
  for tree in nsis tolv; do
    diff -rq --exclude=.tolvane --exclude=uninstall.exe "$drive/$tree" "$drive/out" >/dev/null ||
      { echo "calls: $tree differs from the unpacker's tree" >&2; exit 1; }
  done
done

# calls FILE: "syscall count" lines of an strace -c summary.
calls() { awk '$1 ~ /^[0-9.]+$/ && NF >= 5 && $NF != "total" { print $NF, $4 }' "$1"; }
# per_file NAME KIND: "syscall per-file" for the difference of the two payloads.
per_file() {
  join -a 1 -a 2 -e 0 -o 0,1.2,2.2 <(calls "$work/$1-300.$2" | sort) <(calls "$work/$1-100.$2" | sort) |
    awk '{ printf "%s %.1f\n", $1, ($2 - $3) / 200 }'
}
printf 'system calls per installed file (300 files less 100 files, / 200)\n'
printf '%-22s %10s %10s %10s %10s %10s\n' call unpack install reinstall upgrade nsis
for kind in prog server; do
  printf '%s\n' "$([ $kind = prog ] && echo 'program (strace -f):' || echo 'wineserver:')"
  join -a 1 -a 2 -e 0 -o 0,1.2,2.2 <(per_file unpack $kind | sort) <(per_file install $kind | sort) |
    join -a 1 -a 2 -e 0 -o 0,1.2,1.3,2.2 - <(per_file reinstall $kind | sort) |
    join -a 1 -a 2 -e 0 -o 0,1.2,1.3,1.4,2.2 - <(per_file upgrade $kind | sort) |
    join -a 1 -a 2 -e 0 -o 0,1.2,1.3,1.4,1.5,2.2 - <(per_file nsis $kind | sort) |
    awk -v kind=$kind '{ big = 0
                         for (c = 2; c <= 6; ++c) { t[c] += $c; if ($c >= 0.5) big = 1 }
                         if (big) printf "  %-20s %10.1f %10.1f %10.1f %10.1f %10.1f\n", $1, $2, $3, $4, $5, $6 }
         # Wine blocks and unblocks signals around each request to the wineserver.
         $1 == "rt_sigprocmask" && kind == "prog" { for (c = 2; c <= 6; ++c) r[c] = $c / 2 }
         END { printf "  %-20s %10.1f %10.1f %10.1f %10.1f %10.1f\n", "all", t[2], t[3], t[4], t[5], t[6]
               if (kind == "prog")
                 printf "  %-20s %10.1f %10.1f %10.1f %10.1f %10.1f\n", "wineserver requests", r[2], r[3], r[4], r[5], r[6] }'
done
printf 'load average: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
