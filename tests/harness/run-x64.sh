#!/usr/bin/env bash
# Runs the x64 suite: ctest with Wine as the emulator, TOLVANE_TEST_JOBS (2)
# tests at a time. Each seat (a Wine prefix, home, private Xvfb and persistent
# wineserver; see env.sh) holds one test that needs its prefix alone, or two
# that can share it: a test that maps drives or restarts the server disturbs
# nothing beside it. Everything is stopped afterwards.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
seats=${TOLVANE_TEST_JOBS:-2}
tree=$(cd "$here/../.." && pwd)/build/x64
# A test that does not say where it runs would land in seat 1 beside one that
# needs that seat alone (cmake/testing.cmake: tolvane_test_seat).
unseated=$(ctest --test-dir "$tree" --show-only=json-v1 | python3 -c '
import json, sys
for test in json.load(sys.stdin)["tests"]:
    if not any(p["name"] == "RESOURCE_GROUPS" for p in test.get("properties", [])):
        print(test["name"])')
[ -z "$unseated" ] || { echo "x64: tests without a seat:" $unseated >&2; exit 1; }
. "$here/session.sh"
tolvane_seats_start "$seats" || exit 1
seat_file=$(mktemp)
trap 'rm -f "$seat_file"; tolvane_session_stop' EXIT
{
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"seat": ['
  for seat in $(seq "$seats"); do
    [ "$seat" = 1 ] || printf ', '
    printf '{"id": "%s", "slots": 2}' "$seat"
  done
  printf ']}]}\n'
} >"$seat_file"
ctest --test-dir "$tree" --output-on-failure -j"$seats" --resource-spec-file "$seat_file" "$@"
