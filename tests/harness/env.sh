# Sourced by every script that runs Wine: one prefix, one home, all under build/.
# Nothing here depends on the developer's own prefix, display or home folder.
TOLVANE_ROOT=${TOLVANE_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
export TOLVANE_ROOT
if [ -n "${TOLVANE_X86_ROOT:-}" ]; then
  # Inside the namespace of the 32-bit suite: the i386 root's prefix and home
  # as seen from this side, and its wine and wineserver first on PATH.
  . "$TOLVANE_ROOT/tools/x86/lib.sh"
  export WINEPREFIX=$TOLVANE_X86_ROOT$X86_PREFIX
  export HOME=$TOLVANE_X86_ROOT$X86_HOME
  export PATH=$X86_TOOLS/bin:$PATH
else
  # The x64 suite runs two tests at a time, each in a seat of its own: a Wine
  # prefix, home and X display that no other running test touches. ctest
  # names the seat it gave a test ("id:2,slots:1"); a script that prepares a
  # seat sets TOLVANE_SEAT; seat 1 is the one everything else uses.
  if [ -n "${CTEST_RESOURCE_GROUP_0_SEAT:-}" ]; then
    seat=${CTEST_RESOURCE_GROUP_0_SEAT#id:}
    TOLVANE_SEAT=${seat%%,*}
  fi
  export TOLVANE_SEAT=${TOLVANE_SEAT:-1}
  seat_folder=$TOLVANE_ROOT/build/wine
  [ "$TOLVANE_SEAT" = 1 ] || seat_folder=$seat_folder/seat$TOLVANE_SEAT
  export WINEPREFIX=$seat_folder/prefix
  export HOME=$seat_folder/home
  export WINEARCH=win64
  seat_display=TOLVANE_SEAT_DISPLAY_$TOLVANE_SEAT
  [ -z "${!seat_display:-}" ] || export DISPLAY=${!seat_display} TOLVANE_DISPLAY=${!seat_display}
  unset seat seat_folder seat_display
fi
export WINEDEBUG=-all
# A test adds its own in TOLVANE_DLL_OVERRIDES ("name,name=n,b").
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml=${TOLVANE_DLL_OVERRIDES:+;$TOLVANE_DLL_OVERRIDES}"
# The system locale Wine takes its code page from: zh_CN.UTF-8 gives 936, the
# code page of the installer's users; TOLVANE_LANG runs the same tests under
# another (en_US.UTF-8: 1252, ja_JP.UTF-8: 932).
TOLVANE_LANG=${TOLVANE_LANG:-zh_CN.UTF-8}
export TOLVANE_LANG LANG=$TOLVANE_LANG LC_ALL=$TOLVANE_LANG
# The system's Python: a version manager's shim on PATH costs a dozen shell
# processes for every call.
[ ! -x /usr/bin/python3 ] || python3() { /usr/bin/python3 "$@"; }
