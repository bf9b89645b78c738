# Sourced by the uninstaller's tests: the install tests' drive D: and helpers,
# and what an uninstall is checked by: the entry's values, the temporary
# folder, and the end of the copy that finishes an uninstall.
. "$(dirname "${BASH_SOURCE[0]}")/../install/common.sh"

TITLE="Tolvane安装程序"

# entry_values: the entry's values, "NAME TYPE DATA" a line, sorted by name; fails when there is no entry.
entry_values() {
  wine reg query "$UNINSTALL_KEY" </dev/null >"$TOLVANE_OUTPUT/reg-query.out" 2>&1 || return 1
  iconv -f GBK -t UTF-8 "$TOLVANE_OUTPUT/reg-query.out" | tr -d '\r' |
    sed -n 's/^    \([^ ]*\)    \(REG_[A-Z_]*\)    \(.*\)$/\1 \2 \3/p' | LC_ALL=C sort
}
# entry_value NAME: the data of one value.
entry_value() { entry_values | sed -n "s/^$1 REG_[A-Z_]* //p"; }

# The user's temporary folder, as a Unix path on this side (the 32-bit suite's
# Wine answers with a path inside its i386 root).
temp_folder() {
  local windows unix
  windows=$(wine cmd /c echo %TEMP% </dev/null 2>/dev/null | tr -d '\r') || return 1
  unix=$(wine winepath -u "$windows" </dev/null 2>/dev/null) || return 1
  echo "${TOLVANE_X86_ROOT:-}$unix"
}
TEMP_UNIX=$(temp_folder)
[ -d "$TEMP_UNIX" ] || tolvane_fail "no temporary folder ($TEMP_UNIX)"
# temp_leftovers: what an uninstaller's copy left in the temporary folder.
temp_leftovers() { ls -A "$TEMP_UNIX" | grep '^tolv-'; }

# run_registered NAME: start what the entry's value NAME (UninstallString or
# QuietUninstallString) says, as the list of programs does; sets TOLVANE_PID.
run_registered() {
  local command program arguments
  command=$(entry_value "$1")
  [[ $command =~ ^\"([^\"]+)\"(.*)$ ]] || { echo "not a quoted program: $command" >&2; return 1; }
  program=$(wine winepath -u "${BASH_REMATCH[1]}" </dev/null 2>/dev/null) || return 1
  read -ra arguments <<<"${BASH_REMATCH[2]}"
  tolvane_start "$program" "${arguments[@]}"
}

# uninstall_with FOLDER ARGS...: run FOLDER's uninstall.exe with ARGS, watched (run_watched).
uninstall_with() { run_watched "$1/uninstall.exe" "${@:2}"; }

# until_true SECONDS COMMAND...: wait until COMMAND succeeds. The copy that
# finishes an uninstall ends after the uninstaller has.
until_true() {
  tolvane_until "$1" quietly "${@:2}" || { echo "still not true after the wait: ${*:2}" >&2; return 1; }
}
quietly() { "$@" >/dev/null 2>&1; }
# cleanup_done FOLDER: the uninstaller, the bookkeeping and the copy in the temporary folder are gone.
cleanup_done() { [ ! -e "$1/uninstall.exe" ] && [ ! -e "$1/$INSTALL_DATA" ] && [ -z "$(temp_leftovers)" ]; }

# tree_of FOLDER: every path below FOLDER, files with their size and content's sum, one a line, sorted.
tree_of() { (cd "$1" && find . -type f -exec md5sum {} + -o -printf '%p/\n' | LC_ALL=C sort); }
