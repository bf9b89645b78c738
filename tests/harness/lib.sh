# Sourced by script tests that drive real Windows programs on Wine under Xvfb.
# Inside `make test-x64` the session (DISPLAY, wineserver) is already there;
# a script run alone gets its own session, stopped when the script ends.
# Programs started here are killed when the script ends; a script that sets
# its own EXIT trap calls tolvane_cleanup from it. Every Wine call writes to
# files, never to the script's output: Wine's service processes inherit the
# descriptors of the program that starts them and would hold ctest's pipe open.
# A script's own background job is stopped with KILL: one only just forked is
# still this shell, and its handler of TERM runs the script's EXIT trap there
# (an install test's restarts the seat's wineserver and deletes the test's
# folders), under the feet of the test itself or of the next one in the seat.
. "$(dirname "${BASH_SOURCE[0]}")/env.sh"
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

TOLVANE_BUILD=${TOLVANE_BUILD:-$TOLVANE_ROOT/build/x64}
# Screenshots and program output of this script, kept for a look after a failure;
# one folder per script and parameters, since one script runs as several tests
# and two of them may run at once. The locale, when not the default, is one.
tolvane_args=$*
[ "$TOLVANE_LANG" = zh_CN.UTF-8 ] || tolvane_args+=" ${TOLVANE_LANG%%.*}"
tolvane_args=${tolvane_args# }
TOLVANE_OUTPUT=$TOLVANE_BUILD/test-output/$(basename "$(dirname "$(realpath "${BASH_SOURCE[-1]}")")")-$(basename "${BASH_SOURCE[-1]}" .sh)${tolvane_args:+-${tolvane_args// /-}}
unset tolvane_args
mkdir -p "$TOLVANE_OUTPUT"
TOLVANE_STARTED=()
TOLVANE_RUNS=0
TOLVANE_OWN_SESSION=

if [ -z "${DISPLAY:-}" ]; then
  . "$(dirname "${BASH_SOURCE[0]}")/session.sh"
  tolvane_session_start || exit 1
  TOLVANE_OWN_SESSION=1
fi

# tolvane_cleanup: kill the programs still running and stop the script's own session (the EXIT trap).
tolvane_cleanup() {
  local pid
  for pid in "${TOLVANE_STARTED[@]}"; do
    { kill -KILL "$pid" && wait "$pid"; } 2>/dev/null
  done
  [ "${TOLVANE_DPI:-96}" = 96 ] || tolvane_use_dpi 96 || echo "the display scale stays at $TOLVANE_DPI DPI" >&2
  [ -n "$TOLVANE_OWN_SESSION" ] && tolvane_session_stop
}
trap tolvane_cleanup EXIT

# --- Drives (Wine reads them when its server starts: map, then tolvane_restart_server) ---

# tolvane_free_drives COUNT: print COUNT letters from D to Y that no drive uses, upper case, on one line.
tolvane_free_drives() {
  local letter free=()
  for letter in {d..y}; do
    [ -e "$WINEPREFIX/dosdevices/$letter:" ] || [ -L "$WINEPREFIX/dosdevices/$letter:" ] || free+=("${letter^^}")
  done
  [ "${#free[@]}" -ge "$1" ] || { echo "fewer than $1 free drive letters" >&2; return 1; }
  echo "${free[@]:0:$1}"
}

# tolvane_map_drive LETTER FOLDER TYPE [LABEL]: make FOLDER drive LETTER of TYPE hd|cdrom|network|floppy; no LABEL removes FOLDER's label.
# A FOLDER that is not there makes a drive without a medium.
tolvane_map_drive() {
  local letter folder
  letter=$(tr '[:upper:]' '[:lower:]' <<<"$1")
  case $3 in hd | cdrom | network | floppy) ;; *) echo "unknown drive type $3" >&2; return 1 ;; esac
  folder=$(realpath -m "$2") || return 1
  ln -sfn "$folder" "$WINEPREFIX/dosdevices/$letter:" || return 1
  wine reg add 'HKLM\Software\Wine\Drives' /v "$letter:" /t REG_SZ /d "$3" /f \
    >"$TOLVANE_OUTPUT/reg.out" 2>&1 || { cat "$TOLVANE_OUTPUT/reg.out" >&2; return 1; }
  if [ $# -ge 4 ]; then printf '%s' "$4" >"$folder/.windows-label"; else rm -f "$folder/.windows-label"; fi
}

# tolvane_unmap_drive LETTER: remove drive LETTER (its link and type); its folder is left alone.
tolvane_unmap_drive() {
  local letter
  letter=$(tr '[:upper:]' '[:lower:]' <<<"$1")
  rm -f "$WINEPREFIX/dosdevices/$letter:"
  wine reg delete 'HKLM\Software\Wine\Drives' /v "$letter:" /f >"$TOLVANE_OUTPUT/reg.out" 2>&1
  return 0
}

# tolvane_restart_server: stop every Wine process of the prefix and start the server again (tests using it are RUN_SERIAL).
# Seldom, under load, the first program after a restart fails to start (once in
# many CI runs): one more full restart, and what both tries printed if that fails too.
tolvane_restart_server() {
  local try log=$TOLVANE_OUTPUT/restart.out
  : >"$log"
  tolvane_spy_stop
  for try in 1 2; do
    wineserver -k >/dev/null 2>&1
    wineserver -w >/dev/null 2>&1
    wineserver -p >/dev/null 2>&1
    # Starts the service processes now, with nothing of the script's open.
    wine cmd /c exit 0 </dev/null >>"$log" 2>&1 && return 0
    echo "try $try: the first program after the restart failed (status $?)" >>"$log"
  done
  cat "$log" >&2
  return 1
}

# --- Display scale ---

# tolvane_use_dpi DPI: programs started from now on see a display of DPI dots per inch
# (96 is 100 %, 144 is 150 %); tolvane_cleanup goes back to 96. Wine reads it when a
# program starts, for the whole prefix: tests using it are RUN_SERIAL.
tolvane_use_dpi() {
  tolvane_spy_stop
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f \
    >"$TOLVANE_OUTPUT/reg.out" 2>&1 || { cat "$TOLVANE_OUTPUT/reg.out" >&2; return 1; }
  TOLVANE_DPI=$1
}

# tolvane_scaled LENGTH [DPI=$TOLVANE_DPI]: LENGTH at 96 DPI in pixels at DPI, as the installer's
# layout rounds it: to the nearest pixel, halves away from zero.
tolvane_scaled() {
  local dpi=${2:-${TOLVANE_DPI:-96}} product
  product=$(($1 * dpi))
  if [ "$product" -ge 0 ]; then echo $(((product + 48) / 96)); else echo $((-((-product + 48) / 96))); fi
}

# --- Files ---

# tolvane_work_folder: print an empty folder for the script's files, in its output folder (kept for a look after a failure).
tolvane_work_folder() {
  rm -rf "$TOLVANE_OUTPUT/work" && mkdir "$TOLVANE_OUTPUT/work" && echo "$TOLVANE_OUTPUT/work"
}

# tolvane_windows_path PATH: print the Unix PATH as Windows programs see it.
tolvane_windows_path() {
  wine winepath -w "$1" >"$TOLVANE_OUTPUT/winepath.out" 2>"$TOLVANE_OUTPUT/winepath.err" </dev/null &&
    cat "$TOLVANE_OUTPUT/winepath.out"
}

# --- Processes ---

# tolvane_start PROGRAM_UNIX_PATH [ARGS...]: run PROGRAM from its own folder in the background; sets TOLVANE_PID and TOLVANE_OUT (its stdout file).
tolvane_start() {
  local program=$1; shift
  TOLVANE_RUNS=$((TOLVANE_RUNS + 1))
  TOLVANE_OUT=$TOLVANE_OUTPUT/run-$TOLVANE_RUNS.out
  (cd "$(dirname "$program")" && exec wine "./$(basename "$program")" "$@") \
    >"$TOLVANE_OUT" 2>"$TOLVANE_OUTPUT/run-$TOLVANE_RUNS.err" &
  TOLVANE_PID=$!
  TOLVANE_STARTED+=("$TOLVANE_PID")
}

# tolvane_ceiling [SECONDS]: the fail-safe limit of a wait: SECONDS, but never less than
# TOLVANE_CEILING (60). Waits end on the thing they wait for; the limit only stops a test
# that would otherwise hang, and a loaded machine never reaches it.
TOLVANE_CEILING=${TOLVANE_CEILING:-60}
# A TIMEOUT of 0 stays 0: one look, no wait.
tolvane_ceiling() {
  local seconds=${1:-}
  if [ "$seconds" = 0 ] || { [ -n "$seconds" ] && [ "${seconds%.*}" -ge "$TOLVANE_CEILING" ]; } 2>/dev/null; then
    echo "${seconds%.*}"
  else
    echo "$TOLVANE_CEILING"
  fi
}

# tolvane_until SECONDS COMMAND...: run COMMAND until it succeeds, within tolvane_ceiling SECONDS;
# when it never does, its last try's complaint is shown. Between tries the shell waits 0.1 s
# in a builtin read, which costs no process.
tolvane_until() {
  local deadline nap
  deadline=$((${EPOCHREALTIME//[!0-9]/} + $(tolvane_ceiling "$1") * 1000000))
  exec {nap}<> <(:)
  until "${@:2}" 2>/dev/null; do
    if [ "${EPOCHREALTIME//[!0-9]/}" -ge "$deadline" ]; then
      exec {nap}<&-
      "${@:2}"
      return
    fi
    read -r -t 0.1 -u "$nap" _
  done
  exec {nap}<&-
}

# tolvane_wait_exit PID [TIMEOUT]: wait for a started program; prints and sets TOLVANE_EXIT, its exit
# code's low byte (-1 gives 255). Not in $( ). The shell blocks until the program ends or a timer of
# tolvane_ceiling TIMEOUT seconds runs out, whichever is first.
tolvane_wait_exit() {
  local pid=$1 limit timer ended status
  limit=$(tolvane_ceiling "${2:-}")
  if [ -d "/proc/$pid" ]; then
    sleep "$limit" </dev/null >/dev/null 2>&1 &
    timer=$!
    wait -n -p ended "$pid" "$timer"
    status=$?
    # The timer's end by the kill is no failure, also for a caller under set -e (make demo).
    { kill -KILL "$timer" && wait "$timer"; } 2>/dev/null || :
    [ "${ended:-}" = "$pid" ] || { echo "process $pid still runs after $limit s" >&2; return 1; }
  else
    # Already ended, and reaped by the shell, which keeps its status.
    wait "$pid"
    status=$?
  fi
  TOLVANE_EXIT=$status
  echo "$status"
}

# winpath PATH: the Linux path as Wine's Z: drive names it.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# wait_for SECONDS COMMAND...: retry COMMAND until it succeeds (tolvane_until).
wait_for() { tolvane_until "$@"; }

# --- Windows on the X display ---

# Anchored regular expression that matches TEXT exactly.
tolvane_exact() {
  printf '^%s$' "$(sed 's/[][\.*^$+?(){}|/]/\\&/g' <<<"$1")"
}

# tolvane_search TIMEOUT TEXT FIELDS...: wait for a visible window whose FIELDS (--name, --class) match TEXT exactly; print the first.
tolvane_search() {
  local pattern found
  pattern=$(tolvane_exact "$2")
  if tolvane_until "$1" tolvane_search_once "$pattern" "${@:3}"; then
    echo "$TOLVANE_FOUND"
    return 0
  fi
  echo "no visible window with ${*:3} $2 after $(tolvane_ceiling "$1") s" >&2
  tolvane_list_windows >&2
  return 1
}
# tolvane_search_once PATTERN FIELDS...: one look; the window found in TOLVANE_FOUND.
tolvane_search_once() {
  TOLVANE_FOUND=$(xdotool search --onlyvisible "${@:2}" "$1" 2>/dev/null | head -n 1)
  [ -n "$TOLVANE_FOUND" ]
}

# tolvane_list_windows: the visible windows, with their titles, and the last started program's errors,
# to tell a window that never came from one under another name or a program that ended.
tolvane_list_windows() {
  local w
  echo "visible windows:"
  for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    echo "  $w '$(xdotool getwindowname "$w" 2>/dev/null)' $(xdotool getwindowgeometry "$w" 2>/dev/null | tail -n 1)"
  done
  if [ -n "${TOLVANE_PID:-}" ]; then
    ps -o pid=,stat=,args= -p "$TOLVANE_PID" || echo "the last started program ($TOLVANE_PID) has ended"
    tail -n 20 "$TOLVANE_OUTPUT/run-$TOLVANE_RUNS.err" 2>/dev/null
  fi
}

# tolvane_find_window TITLE_OR_CLASS [TIMEOUT=10]: print the id of a visible window with that exact title or X class (exe name).
tolvane_find_window() {
  tolvane_search "${2:-10}" "$1" --name --class
}

# tolvane_window_geometry WID: print "X Y WIDTH HEIGHT" of the window on the screen.
tolvane_window_geometry() {
  local X Y WIDTH HEIGHT WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$1")" || return 1
  echo "$X $Y $WIDTH $HEIGHT"
}

# tolvane_shot FILE: save a screenshot of the whole screen as FILE (PNG, exact colours).
tolvane_shot() {
  import -window root "$1"
}

# Every window mapped on the X display between tolvane_x_watch_start and
# tolvane_x_watch_stop is counted: a marker property set on the root window
# before and after makes sure that the watch saw everything in between.
tolvane_x_mark() {
  local marks
  marks=$(grep -c '_TOLVANE_MARK' "$TOLVANE_OUTPUT/xev.out")
  # Set again until seen: the watch may not listen yet.
  tolvane_until 10 tolvane_x_marked "$marks" || { echo "the X watch does not answer" >&2; return 1; }
}
# tolvane_x_marked COUNT: sets the marker; the watch has seen more than COUNT marks.
tolvane_x_marked() {
  xprop -root -f _TOLVANE_MARK 8s -set _TOLVANE_MARK "$EPOCHREALTIME" &&
    [ "$(grep -c '_TOLVANE_MARK' "$TOLVANE_OUTPUT/xev.out")" -gt "$1" ]
}
tolvane_x_watch_start() {
  : >"$TOLVANE_OUTPUT/xev.out"
  stdbuf -oL xev -root -event substructure -event property >"$TOLVANE_OUTPUT/xev.out" 2>&1 &
  TOLVANE_X_WATCH=$!
  tolvane_x_mark
}
# tolvane_x_watch_stop: stop the watch; sets TOLVANE_X_MAPPED, the number of windows mapped meanwhile.
tolvane_x_watch_stop() {
  local seen=0
  tolvane_x_mark || seen=1
  kill -KILL "$TOLVANE_X_WATCH" 2>/dev/null
  wait "$TOLVANE_X_WATCH" 2>/dev/null
  TOLVANE_X_MAPPED=$(grep -c '^MapNotify' "$TOLVANE_OUTPUT/xev.out")
  return $seen
}

# --- Mouse and keys ---

# tolvane_mouse_move X Y: move the pointer to screen point X, Y.
tolvane_mouse_move() { xdotool mousemove "$1" "$2"; }
# tolvane_mouse_down: press the left button.
tolvane_mouse_down() { xdotool mousedown 1; }
# tolvane_mouse_up: release the left button.
tolvane_mouse_up() { xdotool mouseup 1; }

# tolvane_click X Y: left click at X, Y, paced so that the program sees each step as a person's
# would be (the pauses shape the input, they wait for nothing); one xdotool process.
tolvane_click() {
  xdotool mousemove "$1" "$2" sleep 0.05 mousedown 1 sleep 0.05 mouseup 1 sleep 0.05
}

# tolvane_drag X1 Y1 X2 Y2: press at X1, Y1, move in five steps to X2, Y2, release.
# Paced as tolvane_click is; one xdotool process.
tolvane_drag() {
  local i steps=()
  for i in 1 2 3 4 5; do
    steps+=(mousemove $(($1 + ($3 - $1) * i / 5)) $(($2 + ($4 - $2) * i / 5)) sleep 0.05)
  done
  xdotool mousemove "$1" "$2" sleep 0.05 mousedown 1 sleep 0.1 "${steps[@]}" mouseup 1 sleep 0.05
}

# tolvane_key KEYSPEC...: press keys as xdotool names them (Escape, shift+Escape, Tab, space).
tolvane_key() { xdotool key "$@"; }

# --- Message boxes (X shows their texts only as pixels; winspy reads them from inside Wine) ---

# Runs tolvane-winspy (built if missing) with ARGS; its UTF-8 output goes to winspy.out, its
# complaints to winspy.err. The request goes to the script's running winspy (tolvane_spy_start)
# when there is one, else to a winspy of its own.
tolvane_winspy() {
  local exe=$TOLVANE_BUILD/tolvane-winspy.exe line code= IFS=$'\t'
  # The request is written from a subshell: a winspy that has just ended (a restarted
  # wineserver ends every Wine program) would take the script down with SIGPIPE.
  if tolvane_spy_running && (printf '%s\n' "$*" >&"${TOLVANE_SPY[1]}") 2>/dev/null; then
    : >"$TOLVANE_OUTPUT/winspy.out"
    while IFS= read -r -t "$TOLVANE_CEILING" -u "${TOLVANE_SPY[0]}" line; do
      [ "${line:0:1}" = $'\x1e' ] && { code=${line:1}; break; }
      printf '%s\n' "$line" >>"$TOLVANE_OUTPUT/winspy.out"
    done
    cp "$TOLVANE_OUTPUT/winspy-serve.err" "$TOLVANE_OUTPUT/winspy.err"
    : >"$TOLVANE_OUTPUT/winspy-serve.err"
    [ -n "$code" ] && return "$code"
    # Ended or stuck: its answer must not become the next request's.
    kill -KILL "$TOLVANE_SPY_PID" 2>/dev/null
    echo "winspy did not answer: $*" >>"$TOLVANE_OUTPUT/winspy.err"
  fi
  [ -f "$exe" ] || cmake --build "$TOLVANE_BUILD" --target tolvane-winspy >&2 || return 1
  wine "$exe" "$@" >"$TOLVANE_OUTPUT/winspy.out" 2>"$TOLVANE_OUTPUT/winspy.err"
}

# tolvane_spy_start: start one winspy that answers the script's looks from now on (a Wine
# program started for each look costs more than the look). From the script's own shell, not
# in $( ); again after the wineserver was restarted or the display scale changed.
tolvane_spy_start() {
  local exe=$TOLVANE_BUILD/tolvane-winspy.exe
  tolvane_spy_running && return 0
  [ -f "$exe" ] || cmake --build "$TOLVANE_BUILD" --target tolvane-winspy >&2 || return 1
  : >"$TOLVANE_OUTPUT/winspy-serve.err"
  coproc TOLVANE_SPY { exec wine "$exe" serve 2>>"$TOLVANE_OUTPUT/winspy-serve.err"; }
  TOLVANE_STARTED+=("$TOLVANE_SPY_PID")
}
tolvane_spy_running() {
  local state
  [ -n "${TOLVANE_SPY_PID:-}" ] && [ -n "${TOLVANE_SPY[1]:-}" ] &&
    read -r _ _ state _ <"/proc/$TOLVANE_SPY_PID/stat" 2>/dev/null && [ "$state" != Z ]
}
# tolvane_spy_stop: end the script's winspy; later looks start a winspy each until tolvane_spy_start.
tolvane_spy_stop() {
  tolvane_spy_running || return 0
  { kill -KILL "$TOLVANE_SPY_PID" && wait "$TOLVANE_SPY_PID"; } 2>/dev/null
  unset TOLVANE_SPY TOLVANE_SPY_PID
}

# tolvane_find_msgbox TITLE [TIMEOUT=10]: print the id of the visible message box titled TITLE.
tolvane_find_msgbox() {
  tolvane_search "${2:-10}" "$1" --name
}

# tolvane_msgbox_text WID: print the message box's texts in UTF-8, one line each. X may show the
# box a moment before Wine lists it among the windows (seen under load): the look waits for that.
tolvane_msgbox_text() {
  local title
  title=$(xdotool getwindowname "$1") || return 1
  tolvane_until 10 tolvane_winspy texts "$title" || { echo "no message box titled $title" >&2; return 1; }
  cat "$TOLVANE_OUTPUT/winspy.out"
}

# tolvane_dismiss_msgbox WID [BUTTON=ok]: press OK (or yes, no) on the message box and wait until it is gone.
tolvane_dismiss_msgbox() {
  local title
  title=$(xdotool getwindowname "$1") || return 1
  tolvane_until 10 tolvane_winspy "${2:-ok}" "$title" || { echo "no message box titled $title" >&2; return 1; }
  tolvane_until 5 tolvane_x_gone "$1" || { echo "message box $title still shown" >&2; return 1; }
}
# tolvane_x_gone WID: the X window is not (or no longer) shown.
tolvane_x_gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }

# tolvane_drives: print the drives as Windows programs see them, "D: TYPE [LABEL]" (TYPE of GetDriveTypeW).
tolvane_drives() {
  tolvane_winspy drives || return 1
  cat "$TOLVANE_OUTPUT/winspy.out"
}
