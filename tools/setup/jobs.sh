# Sourced by the setup scripts that run steps side by side.

# wait_all WHAT PID...: wait for every PID; fails, naming WHAT, if any of them failed.
wait_all() {
  local what=$1 pid failed=0
  shift
  for pid in "$@"; do wait "$pid" || failed=1; done
  [ "$failed" -eq 0 ] || { echo "$what failed" >&2; return 1; }
}
