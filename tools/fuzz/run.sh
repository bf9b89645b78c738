#!/usr/bin/env bash
# make fuzz: builds the fuzz tree (build/fuzz: clang, libFuzzer, the address
# and undefined-behaviour sanitizers), makes the seed corpus afresh and runs
# every fuzz target for FUZZ_SECONDS (default 600), all at once and niced,
# each over its own growing corpus in build/fuzz/corpus/. Then prints, per
# target, executions, executions per second, coverage (cov: edges, ft:
# features), corpus size and findings (build/fuzz/findings/). Exit 1 with any.
# FUZZ_TARGETS picks targets (default all); FUZZ_ARGS adds libFuzzer options.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
seconds=${FUZZ_SECONDS:-600}
fuzz=$top/build/fuzz

# clang's sanitizers and libFuzzer, besides what every build needs.
tools/setup/packages.sh
need=()
for p in clang libclang-rt-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "fuzz: installing ${need[*]}" >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
tools/setup/deps.sh fuzz
[ -f "$fuzz/CMakeCache.txt" ] ||
  cmake -S . -B "$fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTOLVANE_FUZZ=ON >/dev/null
cmake --build "$fuzz" -j"$(nproc)" -- --no-print-directory -s

tests/fuzz/make_corpus.sh "$fuzz" "$fuzz/seeds"
targets=(${FUZZ_TARGETS:-$(cd "$fuzz" && ls -- *_fuzz)})
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$fuzz/corpus/$t" "$fuzz/findings/$t" "$fuzz/logs"
  # A target that reads something else than an archive has seeds and a dictionary of its own.
  seeds=$fuzz/seeds dict=tests/fuzz/zip.dict
  [ ! -d "$fuzz/seeds-$t" ] || seeds=$fuzz/seeds-$t
  [ ! -f "tests/fuzz/${t%_fuzz}.dict" ] || dict=tests/fuzz/${t%_fuzz}.dict
  # Findings and standard output are libFuzzer's; what the targets print is
  # dropped (-close_fd_mask=3 keeps the sanitizers' reports).
  nice -n 19 "$fuzz/$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 -max_len=24576 \
    -dict="$dict" -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$fuzz/findings/$t/" \
    ${FUZZ_ARGS:-} "$fuzz/corpus/$t" "$seeds" >"$fuzz/logs/$t.log" 2>&1 &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

found=0
printf '%-18s %12s %8s %6s %7s %8s %9s %s\n' target executions exec/s cov ft corpus "size KB" findings
for t in "${targets[@]}"; do
  log=$fuzz/logs/$t.log
  last=$(grep -E '^#[0-9]+' "$log" | tail -n1 || true)
  field() { sed -nE "s/.* $1: ([0-9]+).*/\1/p" <<<"$last"; }
  execs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+)/\1/p' "$log")
  rate=$(sed -nE 's/^stat::average_exec_per_sec: *([0-9]+)/\1/p' "$log")
  files=$(ls "$fuzz/corpus/$t" | wc -l)
  size=$(du -sk "$fuzz/corpus/$t" | cut -f1)
  findings=$(ls "$fuzz/findings/$t" | wc -l)
  found=$((found + findings))
  printf '%-18s %12s %8s %6s %7s %8s %9s %s\n' "$t" "${execs:-?}" "${rate:-?}" "$(field cov)" "$(field ft)" \
    "$files" "$size" "$findings"
  ls "$fuzz/findings/$t" | sed "s|^|  $fuzz/findings/$t/|"
done
[ "$found" -eq 0 ]
