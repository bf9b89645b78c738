# Sourced: starts a private Xvfb (1920 x 1080 x 24) and a persistent wineserver,
# and stops both when the sourcing shell exits. tolvane_seats_start does the
# same for each seat of the x64 suite (see env.sh).
. "$(dirname "${BASH_SOURCE[0]}")/env.sh"
TOLVANE_XVFB_PIDS=()
TOLVANE_SEATS=

# tolvane_xvfb_new: starts a private Xvfb on a display no other server holds
# (Xvfb picks it, so two suites starting at once never meet) and waits until
# it accepts clients: Xvfb writes the display's number then. Its display in
# TOLVANE_NEW_DISPLAY.
tolvane_xvfb_new() {
  local ready n=
  exec {ready}< <(exec Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>&1 >/dev/null 2>&1)
  TOLVANE_XVFB_PIDS+=($!)
  trap tolvane_session_stop EXIT
  read -r -t 60 -u "$ready" n
  exec {ready}<&-
  [ -n "$n" ] || { echo "session: Xvfb did not start" >&2; return 1; }
  TOLVANE_NEW_DISPLAY=":$n"
}

# A private Xvfb, or the one a calling session already started.
tolvane_xvfb_start() {
  if [ -n "${TOLVANE_DISPLAY:-}" ] && DISPLAY=$TOLVANE_DISPLAY xdpyinfo >/dev/null 2>&1; then
    export DISPLAY=$TOLVANE_DISPLAY
    return 0
  fi
  tolvane_xvfb_new || return 1
  export DISPLAY=$TOLVANE_NEW_DISPLAY TOLVANE_DISPLAY=$TOLVANE_NEW_DISPLAY
}

# tolvane_wineserver_start: the persistent wineserver of the current prefix.
tolvane_wineserver_start() {
  wineserver -p >/dev/null 2>&1
  # The first Wine program starts Wine's service processes, which inherit its
  # output and would hold a test's output pipe open: start them here instead.
  wine cmd /c exit >/dev/null 2>&1 </dev/null
}

tolvane_session_start() {
  tolvane_xvfb_start || return 1
  tolvane_wineserver_start
  TOLVANE_WINESERVER=1
  trap tolvane_session_stop EXIT
}

# tolvane_seats_start COUNT: seat 1 is this session; seats 2..COUNT get a
# prefix (made once), a private Xvfb and a persistent wineserver each. Their
# displays go to TOLVANE_SEAT_DISPLAY_<seat>, which env.sh reads.
tolvane_seats_start() {
  local seat harness=$TOLVANE_ROOT/tests/harness
  tolvane_session_start || return 1
  export TOLVANE_SEAT_DISPLAY_1=$DISPLAY
  for seat in $(seq 2 "$1"); do
    TOLVANE_SEAT=$seat "$harness/wine-prefix.sh" || return 1
    tolvane_xvfb_new || return 1
    export "TOLVANE_SEAT_DISPLAY_$seat=$TOLVANE_NEW_DISPLAY"
    TOLVANE_SEATS=$seat
    (TOLVANE_SEAT=$seat && . "$harness/env.sh" && tolvane_wineserver_start)
  done
}

tolvane_session_stop() {
  local seat pid
  if [ -n "${TOLVANE_WINESERVER:-}" ]; then
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    for seat in $(seq 2 "${TOLVANE_SEATS:-1}"); do
      (TOLVANE_SEAT=$seat && . "$TOLVANE_ROOT/tests/harness/env.sh" && { wineserver -k; wineserver -w; } >/dev/null 2>&1)
    done
  fi
  for pid in "${TOLVANE_XVFB_PIDS[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  TOLVANE_XVFB_PIDS=() TOLVANE_WINESERVER= TOLVANE_SEATS=
}
