#!/usr/bin/env bash
# Closing the window while the payload is being unpacked, by the close button
# and by Esc, at many moments of the run: the installer always ends at once
# with exit code 0, once the run is undone, shows no box (neither the fatal stop's nor the install
# error's), starts nothing and writes no shortcut. Then a close at the very end of a run, on either side
# of the point where the run decides that it is complete.
set -uo pipefail
INSTALLER_IMAGE=TolvaneSetupTest.exe
. "$(dirname "$0")/common.sh"

# 1500 small entries, the held one after the first 750, then the program: the
# closes below all come while the run is held there, or before.
(cd "$PAYLOAD_SRC" && for i in $(seq -w 1 1500); do printf 'entry %s\n' "$i" >"f$i.txt"; done)
cp "$TOLVANE_BUILD/tolvane-probe.exe" "$PAYLOAD_SRC/Tolvane.exe"
make_hold_entry
tolvane_check "a held payload" eval 'make_payload "$SETUP_DIR/qzr.dat" $(cd "$PAYLOAD_SRC" && ls f*.txt | head -n 750) hold.bin \
  $(cd "$PAYLOAD_SRC" && ls f*.txt | tail -n +751) Tolvane.exe'
tolvane_check "drive D: is mapped" map_drives

# Delays after the click from 0 to 1.15 s in steps of 0.05 s, in a scattered order: they spread
# the close over the run's moments; none decides an outcome, the held entry keeps every run under way.
for run in $(seq 0 23); do
  delay=$(awk -v n=$((run * 7 % 24 * 5)) 'BEGIN { printf "%.2f", n / 100 }')
  if ((run % 2)); then how=Esc; else how="close button"; fi
  what="run $run, $how after ${delay}s"
  rm -rf "$INSTALL_DIR"
  hold_run
  tolvane_check "$what: the installer shows its window" start_installer
  click_install
  sleep "$delay"
  if ((run % 2)); then tolvane_key Escape; else click_at 596 20; fi
  # The run ends its entry before it stops: the held one is let through.
  cat <&9 >/dev/null &
  drain=$!
  ended=0
  tolvane_wait_exit "$INSTALLER_PID" 10 >/dev/null || ended=$?
  kill -KILL "$drain"
  if ((ended)); then
    for title in 运行时错误 Tolvane安装程序; do
      box=$(tolvane_find_msgbox "$title" 0 2>/dev/null) && tolvane_fail "$what: a box titled $title: $(tolvane_msgbox_text "$box")"
    done
    tolvane_fail "$what: the installer did not end"
  fi
  tolvane_check "$what: exit code 0" tolvane_equal 0 "$TOLVANE_EXIT"
  tolvane_check "$what: the run was under way: nothing after the held entry is there" test ! -e "$INSTALL_DIR/f0751.txt"
  tolvane_check "$what: undone: only the test's own FIFO is left" tolvane_equal hold.bin "$(ls -A "$INSTALL_DIR")"
  tolvane_check "$what: it had not ended" test ! -e "$INSTALL_DIR/Tolvane.exe.start.txt"
  tolvane_check "$what: no shortcut" test ! -e "$DESKTOP_LINK"
  exec 9<&-
done

# The close at the very end: the run is held just before and just after it decides that it is complete
# (tests/programs/holdpoint); Esc comes while it is held, and the run goes on once the window has gone.
# Before the decision the close undoes the run; after it, the run finishes as if nobody had closed.
#   point           log's last line          program started  shortcuts  entry
END_CASES=(
  "BeforeComplete  安装中断：解压时窗口被关闭。  no   no   no"
  "AfterComplete   安装成功。                 yes  yes  yes"
)
tolvane_check "a small payload" make_payload "$SETUP_DIR/qzr.dat" f0001.txt f0002.txt Tolvane.exe
LOG=$SETUP_DIR/end.log
present() { if [ -e "$1" ]; then echo yes; else echo no; fi; }
for case in "${END_CASES[@]}"; do
  read -r point last started link entry <<<"$case"
  what="a close held $point"
  signals=$TOLVANE_OUTPUT/hold-$point
  rm -rf "$INSTALL_DIR" "$signals" "$LOG" && mkdir -p "$signals"
  remove_entry
  tolvane_start "$TOLVANE_BUILD/tolvane-holdpoint.exe" "$point" "$(winpath "$signals")"
  holder=$TOLVANE_PID
  tolvane_check "$what: the hold is ready" wait_for_file "$signals/ready" "$INSTALL_WAIT"
  tolvane_check "$what: the installer shows its window" start_installer '/LOG=D:\setup\end.log'
  click_install
  tolvane_check "$what: the run is held" wait_for_file "$signals/held" "$INSTALL_WAIT"
  tolvane_key Escape
  tolvane_check "$what: the window goes while the run is held" window_gone "$WID"
  touch "$signals/go"
  tolvane_check "$what: the hold lets go" eval 'tolvane_wait_exit "$holder" "$INSTALL_WAIT" >/dev/null && tolvane_equal 0 "$TOLVANE_EXIT"'
  tolvane_check "$what: the installer ends with exit code 0" \
    eval 'tolvane_wait_exit "$INSTALLER_PID" "$INSTALL_WAIT" >/dev/null && tolvane_equal 0 "$TOLVANE_EXIT"'
  tolvane_check "$what: the log ends: $last" tolvane_equal "$last" "$(log_lines "$LOG" | tail -n 1)"
  tolvane_check "$what: program started: $started" tolvane_equal "$started" "$(present "$INSTALL_DIR/Tolvane.exe.start.txt")"
  tolvane_check "$what: shortcuts, on the desktop and in the Start menu: $link" \
    tolvane_equal "$link $link" "$(present "$DESKTOP_LINK") $(present "$START_LINK")"
  tolvane_check "$what: entry in the list of programs: $entry" tolvane_equal "$entry" "$(no_entry && echo no || echo yes)"
  if [ "$started" = yes ]; then
    tolvane_check "$what: the installed tree is the payload's" test -f "$INSTALL_DIR/f0002.txt"
    tolvane_check "$what: the started program is closed" stop_probe
  else
    tolvane_check "$what: the first install is undone, its folder too" test ! -e "$INSTALL_DIR"
  fi
done
