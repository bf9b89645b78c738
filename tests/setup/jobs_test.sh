#!/usr/bin/env bash
# wait_all, which the demo and the dependency build use for the steps they run
# side by side: a failure of any step, wherever it stands in the list, fails
# the whole and is named; only steps that all succeed make a success.
set -uo pipefail
. "$(dirname "$0")/../../tools/setup/jobs.sh"

failures=0
# wait_all waits in the shell that started the steps, never in a $( ) subshell.
message=$(mktemp)
trap 'rm -f "$message"' EXIT
# exit statuses of the steps | expected status of wait_all
cases=(
  "0 0 0|0"
  "3 0 0|1"
  "0 3 0|1"
  "0 0 3|1"
  "2 0 5|1"
  "0|0"
  "|0"
)
for case in "${cases[@]}"; do
  statuses=${case%|*} expected=${case#*|}
  pids=()
  for status in $statuses; do
    (exit "$status") &
    pids+=($!)
  done
  wait_all "the steps" "${pids[@]}" 2>"$message"
  actual=$?
  [ "$actual" -eq "$expected" ] ||
    { echo "steps exiting with '$statuses': wait_all gave $actual, expected $expected" >&2; failures=$((failures + 1)); }
  if [ "$expected" -ne 0 ] && [ "$(cat "$message")" != "the steps failed" ]; then
    echo "steps exiting with '$statuses': message '$(cat "$message")'" >&2
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]
