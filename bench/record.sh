#!/usr/bin/env bash
# make bench: runs every bench/*/run.sh and writes what they printed into
# docs/benchmarks.md, under "Current figures", with the run's commit, date,
# machine and load. Figures of a tree with uncommitted changes name no build
# anyone can make again: they are printed, and the document is left as it is.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
doc=$top/docs/benchmarks.md
marker='<!-- make bench writes everything below this line -->'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

commit=$(git -C "$top" rev-parse --short HEAD)
clean=1
[ -z "$(git -C "$top" status --porcelain --untracked-files=no)" ] || clean=
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
failed=0
for b in "$top"/bench/*/run.sh; do
  [ -x "$b" ] || continue
  name=$(basename "$(dirname "$b")")
  echo "bench: $name" >&2
  if ! "$b" | tee "$work/$name.txt"; then
    echo "bench: $name failed" >&2
    failed=1
  fi
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
[ "$failed" = 0 ] || exit 1
if [ -z "$clean" ]; then
  echo "bench: the tree has uncommitted changes; docs/benchmarks.md is left as it is" >&2
  exit 0
fi

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n1)
memory=$(awk '/^MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)
{
  sed "/^$marker\$/q" "$doc"
  echo
  echo "| commit | date | machine | load average before | after |"
  echo "|---|---|---|---|---|"
  echo "| \`$commit\` | $(date -u +%Y-%m-%d) | $(nproc) × $cpu, $memory, $(wine --version 2>/dev/null) | $load_before | $load_after |"
  for f in "$work"/*.txt; do
    echo
    echo "**$(basename "$f" .txt)** (\`bench/$(basename "$f" .txt)/run.sh\`):"
    echo
    echo '```'
    cat "$f"
    echo '```'
  done
} >"$work/doc.md"
mv "$work/doc.md" "$doc"
echo "bench: docs/benchmarks.md holds the figures of $commit" >&2
