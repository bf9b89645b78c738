#!/usr/bin/env bash
# Usage: test.sh [x64]   (make test; with x64, make test-x64)
# Builds what the tests need and runs them: a second build of what ships,
# which must give the same bytes (make reproducible), the native tree's tests,
# the x64 suite, then the shipped 32-bit build's suite. On a machine that has no i386
# root yet, the root is built meanwhile, beside the build and the x64 suite:
# it mostly waits on the network and on one emulated process, and alone it
# would add its whole time to the run. At the end, where the time went.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
. "$top/tools/setup/jobs.sh"
only_x64=${1:-}
root_log=$top/build/x86-root.log
laps=()
# lap NAME: the time since the previous lap was NAME's.
lap() {
  laps+=("$(printf '  %-34s %5d s' "$1" "$SECONDS")")
  SECONDS=0
}
print_times() {
  echo "test: where the time went (wall clock, load average $(cut -d' ' -f1-3 /proc/loadavg)):"
  printf '%s\n' "${laps[@]}"
  # The root's own build, when this run made it beside the rest.
  [ -z "$root" ] || sed -n 's/^x86: root ready in/  i386 root, built alongside in/p' "$root_log"
}

"$top/tools/setup/packages.sh" || exit 1
root=
if [ -z "$only_x64" ] && [ -x "$top/tests/harness/run-x86.sh" ]; then
  mkdir -p "$top/build"
  # Quick when the root is there; its own lock keeps two builds of it apart.
  "$top/tools/x86/setup-root.sh" >"$root_log" 2>&1 &
  root=$!
fi
# A failed step ends the run, but not the root's build, which the next run needs:
# that is waited for first.
fail() {
  if [ -n "$root" ]; then
    echo "test: the i386 root is still being built; waiting for it (log: $root_log)" >&2
    wait "$root"
  fi
  exit 1
}

# The Wine prefixes of the x64 suite's seats need nothing that is built.
prefixes=()
for seat in $(seq "${TOLVANE_TEST_JOBS:-2}"); do
  TOLVANE_SEAT=$seat "$top/tests/harness/wine-prefix.sh" &
  prefixes+=($!)
done
"$top/tools/setup/deps.sh" || fail
lap "packages and dependencies"
# The three trees side by side: each has steps that keep one processor busy
# (configuring, a precompiled header, GoogleTest, links), which the others fill.
builds=()
for flavour in x86 x64 native; do
  "$top/tools/setup/build.sh" "$flavour" &
  builds+=($!)
done
wait_all "test: the build" "${builds[@]}" || fail
lap build
if [ -z "$only_x64" ]; then
  "$top/tools/setup/reproducible.sh" || fail
  lap "a second build of what ships"
fi
wait_all "test: making the Wine prefixes" "${prefixes[@]}" || fail
lap "waiting for the Wine prefixes"
ctest --test-dir "$top/build/native" --output-on-failure || fail
lap "native tests"
"$top/tests/harness/run-x64.sh" || fail
lap "x64 suite"
if [ -n "$root" ]; then
  if ! wait "$root"; then
    cat "$root_log" >&2
    exit 1
  fi
  lap "waiting for the i386 root"
  "$top/tests/harness/run-x86.sh"
  status=$?
  lap "32-bit suite"
fi
print_times
exit "${status:-0}"
