#!/usr/bin/env bash
# The taskbar button during a run in the window: the states and values that
# the installer gives the taskbar's interface for a run that completes, one
# whose payload is damaged and one that fails while unpacking; the error state
# stands while the error box shows. Wine's taskbar shows no progress: a COM
# server of the test's own, registered for the taskbar's class in the test's
# prefix, writes down each call (tests/programs/taskbartrace), and the window
# is told that its button exists as the shell tells it.
set -uo pipefail
. "$(dirname "$0")/common.sh"

PACK=$TOLVANE_ROOT/build/native/tolvane-pack
TRACE=$INSTALL_SCRATCH/taskbar.txt
TOLVANE_TASKBAR_TRACE=$(winpath "$TRACE")
export TOLVANE_TASKBAR_TRACE
# Wine reads classes from the machine's key alone: the test's server takes the place of Wine's own
# there, which is put back when the test ends.
TASKBAR_SERVER='HKLM\Software\Classes\CLSID\{56FDF344-FD6D-11D0-958A-006097C9A090}\InprocServer32'
server_value() {
  wine reg query "$TASKBAR_SERVER" /ve </dev/null 2>/dev/null | tr -d '\r' | LC_ALL=C sed -n 's/^    ([^)]*)    REG_SZ    //p'
}
WINE_SERVER=$(server_value)
[ -n "$WINE_SERVER" ] || tolvane_fail "no taskbar server registered in the prefix"
set_server() { wine reg add "$TASKBAR_SERVER" /ve /d "$1" /f </dev/null >/dev/null 2>&1; }
taskbar_end() {
  set_server "$WINE_SERVER"
  install_end
}
trap taskbar_end EXIT
register_trace() {
  set_server "$(winpath "$TOLVANE_BUILD/tolvane-taskbar-trace.dll")" && [ "$(server_value)" != "$WINE_SERVER" ]
}

# calls: the trace, each run of values as one line, "values", or "values to 100" when the last is 100;
# fails when the values of a run fall or are not out of 100.
calls() {
  tr -d '\r' <"$TRACE" | awk '
    $1 == "value" { if ($3 != 100 || (run && $2 < last)) bad = 1; last = $2; run = 1; next }
    run { print "values" (last == 100 ? " to 100" : ""); run = 0 }
    { print }
    END { if (run) print "values" (last == 100 ? " to 100" : ""); exit bad }'
}

cp "$TOLVANE_BUILD/tolvane-probe.exe" "$PAYLOAD_SRC/Tolvane.exe"
head -c 300000 /dev/urandom >"$PAYLOAD_SRC/data.bin"
printf 'after\r\n' >"$PAYLOAD_SRC/after.txt"
BOUND=$INSTALL_SCRATCH/bound
mkdir -p "$BOUND" "$INSTALL_SCRATCH/plain"
tolvane_check "a bound payload and its installer" \
  "$PACK" build "$PAYLOAD_SRC" "$BOUND/qzr.dat" --installer "$TOLVANE_BUILD/TolvaneSetup.exe" \
  --beside "$BOUND/TolvaneSetup.exe"
tolvane_check "the bound payload lengthened: damaged" eval 'cp "$BOUND/qzr.dat" "$BOUND/longer.dat" && printf x >>"$BOUND/longer.dat"'
tolvane_check "a plain payload with a damaged entry between two others" eval \
  'make_payload "$INSTALL_SCRATCH/plain/good.dat" Tolvane.exe data.bin after.txt &&
   corrupt_copy "$INSTALL_SCRATCH/plain/good.dat" "$INSTALL_SCRATCH/plain/qzr.dat"'
tolvane_check "drive D: is mapped" map_drives
tolvane_check "the tracing taskbar is registered" register_trace

# Cases: name | installer | payload | the calls, ";" between lines (the box's case: up to the box, then after it).
# The unpacker's last report of a failed run is at full width, as the bar's is: the error state follows it.
cases=$(cat <<CASES
complete|$BOUND/TolvaneSetup.exe|$BOUND/qzr.dat|init;state INDETERMINATE;state NORMAL;values to 100;state NOPROGRESS
damaged payload|$BOUND/TolvaneSetup.exe|$BOUND/longer.dat|init;state INDETERMINATE;state ERROR|state NOPROGRESS
failed while unpacking|$TOLVANE_BUILD/TolvaneSetup.exe|$INSTALL_SCRATCH/plain/qzr.dat|init;state NORMAL;values to 100;state ERROR|state NOPROGRESS
CASES
)
while IFS='|' read -r name installer payload expected after_box; do
  echo "--- $name"
  rm -rf "$INSTALL_DIR" "$TRACE" && cp "$installer" "$SETUP_DIR/TolvaneSetup.exe" && cp "$payload" "$SETUP_DIR/qzr.dat"
  tolvane_check "$name: the window shows" start_installer
  tolvane_check "$name: told that its taskbar button exists" tolvane_winspy taskbar-button TolvaneForm
  click_install
  if [ -n "$after_box" ]; then
    tolvane_check "$name: the error box appears" eval 'box=$(tolvane_find_msgbox Tolvane安装程序 "$INSTALL_WAIT")'
    tolvane_check "$name: while it shows: ${expected//;/, }" tolvane_equal "${expected//;/$'\n'}" "$(calls)"
    tolvane_check "$name: the box is dismissed" tolvane_dismiss_msgbox "$box"
    tolvane_check "$name: Esc closes the window" tolvane_key Escape
    expected+=";$after_box"
  fi
  tolvane_check "$name: the installer ends" tolvane_wait_exit "$INSTALLER_PID" "$INSTALL_WAIT"
  tolvane_check "$name: the calls: ${expected//;/, }" tolvane_equal "${expected//;/$'\n'}" "$(calls)"
  [ -n "$after_box" ] || tolvane_check "$name: the started program is closed" stop_probe
done <<<"$cases"
