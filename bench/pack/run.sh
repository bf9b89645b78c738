#!/usr/bin/env bash
# Packing: tolvane-pack build (the Linux program) against Info-ZIP's
# `zip -r -9` on the benchmark payloads' trees (BENCH_PAYLOADS: "big", ~150 MB
# in ~2,000 files; "many", 10,000 small files), alternated, median of 5 runs
# (BENCH_RUNS). Prints the output sizes, wall and CPU seconds and the ratios
# tolvane-pack / zip.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$root/build/bench/pack
runs=${BENCH_RUNS:-5}
pack=$root/build/native/tolvane-pack
[ -x "$pack" ] || { echo "bench: build first (make build)" >&2; exit 1; }
command -v zip >/dev/null || { echo "bench: zip is missing (tools/setup/packages.sh)" >&2; exit 1; }

# tree NAME GENERATOR: a payload tree made once and kept, with a Tolvane.exe at the top.
tree() {
  [ -f "$work/$1/Tolvane.exe" ] && return 0
  echo "bench: making the $1 tree (once) in $work" >&2
  rm -rf "$work/$1"
  python3 "$2" "$work/$1"
  head -c 300000 /dev/urandom >"$work/$1/Tolvane.exe"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# one NAME PAYLOAD COMMAND...: one run from inside the tree, "wall cpu" appended to NAME.runs.
one() {
  local name=$1 payload=$2; shift 2
  rm -f "$work/$name.out"
  (cd "$work/$payload" && /usr/bin/time -f '%e %U %S' -o "$work/time.txt" "$@" >/dev/null) ||
    { echo "bench: $name failed" >&2; exit 1; }
  awk '{ printf "%.2f %.2f\n", $1, $2 + $3 }' "$work/time.txt" >>"$work/$name.runs"
}

mkdir -p "$work"
for payload in ${BENCH_PAYLOADS:-big many}; do
  case $payload in
    big) tree big "$root/bench/unpack/make_payload.py" ;;
    many) tree many "$root/bench/install/make_many.py" ;;
    *) echo "bench: unknown payload $payload" >&2; exit 1 ;;
  esac
  rm -f "$work/pack.runs" "$work/zip.runs"
  for _ in $(seq "$runs"); do
    one pack "$payload" "$pack" build . "$work/pack.out"
    one zip "$payload" zip -q -r -9 "$work/zip.out" .
  done
  pack_size=$(stat -c %s "$work/pack.out") zip_size=$(stat -c %s "$work/zip.out")
  files=$(find "$work/$payload" | wc -l) bytes=$(find "$work/$payload" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
  printf '%s payload: %s files and folders, %s bytes; %s runs each, median\n' "$payload" "$files" "$bytes" "$runs"
  printf '  %-14s %12s %8s %8s\n' tool bytes wall_s cpu_s
  for t in pack zip; do
    printf '  %-14s %12s %8s %8s\n' "$([ $t = pack ] && echo tolvane-pack || echo 'zip -r -9')" \
      "$(stat -c %s "$work/$t.out")" "$(cut -d' ' -f1 "$work/$t.runs" | median)" "$(cut -d' ' -f2 "$work/$t.runs" | median)"
  done
  ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
  printf '  tolvane-pack / zip: size %s, wall %s, cpu %s\n' "$(ratio "$pack_size" "$zip_size")" \
    "$(ratio "$(cut -d' ' -f1 "$work/pack.runs" | median)" "$(cut -d' ' -f1 "$work/zip.runs" | median)")" \
    "$(ratio "$(cut -d' ' -f2 "$work/pack.runs" | median)" "$(cut -d' ' -f2 "$work/zip.runs" | median)")"
done
printf 'load average: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
rm -f "$work/pack.out" "$work/zip.out" "$work/time.txt"
