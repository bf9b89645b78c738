#!/usr/bin/env bash
# Usage: test.sh [x64]   (make test; with x64, make test-x64)
# Builds what the tests need and runs them: the native tree's tests, then the
# x64 suite and the shipped 32-bit build's suite side by side (each has its own
# displays, Wine prefixes and wineservers), and beside them a second build of
# what ships, which must give the same bytes (make reproducible). On a machine
# that has no i386 root yet, the root is built meanwhile, beside the build.
# Every suite runs and is reported, whatever another one did; the run fails if
# any failed. Each suite's whole output is also kept in
# build/test-<suite>.log. At the end, where the time went.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
. "$top/tools/setup/jobs.sh"
only_x64=${1:-}
logs=$top/build
root_log=$logs/x86-root.log
# A display of the caller's would be shared by both suites: each starts its own.
unset TOLVANE_DISPLAY

now_ms() { echo $((${EPOCHREALTIME//[!0-9]/} / 1000)); }
seconds() { printf '%d.%d' $(($1 / 1000)) $(($1 % 1000 / 100)); }
laps=()
lap_start=$(now_ms)
run_start=$lap_start
# lap NAME: the time since the previous lap was NAME's.
lap() {
  local t; t=$(now_ms)
  laps+=("$(printf '  %-34s %7s s' "$1" "$(seconds $((t - lap_start)))")")
  lap_start=$t
}
# The verdict of each suite, in the order they were meant to run.
flavours=(native x64)
[ -n "$only_x64" ] || flavours+=(x86)
suites=("${flavours[@]}")
[ -n "$only_x64" ] || suites+=(reproducible)
declare -A verdict
report() {
  local suite failed=0
  echo "test: where the time went (wall clock, load average $(cut -d' ' -f1-3 /proc/loadavg)):"
  printf '%s\n' "${laps[@]}"
  printf '  %-34s %7s s\n' total "$(seconds $(($(now_ms) - run_start)))"
  # The root's own build, when this run made it beside the rest.
  [ -z "${root:-}" ] || sed -n 's/^x86: root ready in/  i386 root, built alongside in/p' "$root_log"
  echo "test: results:"
  for suite in "${suites[@]}"; do
    printf '  %-8s %s\n' "$suite" "${verdict[$suite]:-not run}"
    [ "${verdict[$suite]:-}" = passed ] || failed=1
  done
  return "$failed"
}

"$top/tools/setup/packages.sh" || exit 1
mkdir -p "$logs"
rm -f "$logs"/test-*.rc
root=
if [ -z "$only_x64" ]; then
  # Quick when the root is there; its own lock keeps two builds of it apart.
  "$top/tools/x86/setup-root.sh" >"$root_log" 2>&1 &
  root=$!
fi
# The Wine prefixes of the x64 suite's seats need nothing that is built.
prefixes=()
for seat in $(seq "${TOLVANE_TEST_JOBS:-2}"); do
  TOLVANE_SEAT=$seat "$top/tests/harness/wine-prefix.sh" &
  prefixes+=($!)
done
if ! "$top/tools/setup/deps.sh"; then
  wait "${prefixes[@]}" ${root:+"$root"}
  report
  exit 1
fi
lap "packages and dependencies"
# The trees side by side: each has steps that keep one processor busy
# (configuring, a precompiled header, GoogleTest, links), which the others
# fill. A tree that fails to build fails its suite only.
declare -A build_pid built
for flavour in "${flavours[@]}"; do
  "$top/tools/setup/build.sh" "$flavour" >/dev/null 2>"$logs/build-$flavour.log" &
  build_pid[$flavour]=$!
done
for flavour in "${!build_pid[@]}"; do
  if wait "${build_pid[$flavour]}"; then
    built[$flavour]=1
  else
    echo "test: the $flavour build failed:" >&2
    tail -n 40 "$logs/build-$flavour.log" >&2
    verdict[$flavour]="not run: its build failed (log: $logs/build-$flavour.log)"
  fi
done
lap build

# suite NAME COMMAND...: runs a suite, its lines marked with its name, its
# output also in build/test-NAME.log; records its verdict in build/test-NAME.rc.
suite() {
  local name=$1 rc
  shift
  "$@" 2>&1 | tee "$logs/test-$name.log" | sed -u "s/^/$name| /"
  rc=${PIPESTATUS[0]}
  echo "$rc" >"$logs/test-$name.rc"
  return "$rc"
}
verdict_of() {
  local rc; rc=$(cat "$logs/test-$1.rc" 2>/dev/null || echo 1)
  if [ "$rc" = 0 ]; then verdict[$1]=passed; else verdict[$1]="FAILED (log: $logs/test-$1.log)"; fi
}

if [ -n "${built[native]:-}" ]; then
  suite native ctest --test-dir "$top/build/native" --output-on-failure
  verdict_of native
  lap "native tests"
fi
# The 32-bit suite waits for its root (run-x86.sh takes the root's lock), the
# x64 suite for its prefixes; then both run at once.
jobs=()
if [ -n "${built[x86]:-}" ] && [ -n "${built[native]:-}" ]; then
  suite reproducible "$top/tools/setup/reproducible.sh" &
  jobs+=($!)
elif [ -z "$only_x64" ]; then
  verdict[reproducible]="not run: a build it compares with failed"
fi
if [ -n "${built[x86]:-}" ]; then
  suite x86 "$top/tests/harness/run-x86.sh" &
  jobs+=($!)
fi
if [ -n "${built[x64]:-}" ]; then
  if wait_all "test: making the Wine prefixes" "${prefixes[@]}"; then
    suite x64 "$top/tests/harness/run-x64.sh" &
    jobs+=($!)
  else
    verdict[x64]="not run: its Wine prefixes were not made"
  fi
fi
wait "${jobs[@]}" 2>/dev/null
# Each suite that ran left its exit code (suite); one that did not has its reason already.
for name in x64 x86 reproducible; do
  [ -f "$logs/test-$name.rc" ] && [ -z "${verdict[$name]:-}" ] && verdict_of "$name"
done
[ -z "$root" ] || wait "$root" || cat "$root_log" >&2
if [ -n "$only_x64" ]; then lap "x64 suite"; else lap "x64 and 32-bit suites, side by side"; fi
report
