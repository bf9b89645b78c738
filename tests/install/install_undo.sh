#!/usr/bin/env bash
# A reinstall that fails on a damaged entry puts the previous install back,
# byte for byte and time for time, with no journal or backup left; the
# 32-bit suite runs it on the shipped build.
set -uo pipefail
. "$(dirname "$0")/common.sh"

cp "$TOLVANE_BUILD/tolvane-probe.exe" "$PAYLOAD_SRC/Tolvane.exe"
printf 'old\r\n' >"$PAYLOAD_SRC/old.txt"
head -c 100000 /dev/urandom | base64 >"$PAYLOAD_SRC/data.bin"
tolvane_check "the previous version" make_payload "$SETUP_DIR/qzr.dat" Tolvane.exe old.txt data.bin
tolvane_check "drive D: is mapped" map_drives
tolvane_check "the previous version installs" eval 'install_with /S && tolvane_equal 0 "$TOLVANE_EXIT"'
state() { (cd "$INSTALL_DIR" && find . -type f -printf '%p %s %T@ %m\n' | LC_ALL=C sort && find . -type f -exec md5sum {} + | LC_ALL=C sort); }
before=$(state)

head -c 100000 /dev/urandom | base64 >"$PAYLOAD_SRC/data.bin"
printf 'new\r\n' >"$PAYLOAD_SRC/old.txt"
tolvane_check "a new version with a damaged entry after the others" \
  eval 'make_payload "$INSTALL_SCRATCH/new.dat" Tolvane.exe old.txt data.bin && corrupt_copy "$INSTALL_SCRATCH/new.dat" "$SETUP_DIR/qzr.dat"'
tolvane_check "the reinstall fails" eval 'install_with /S; tolvane_equal 1 "$TOLVANE_EXIT"'
tolvane_check "the previous install is as it was, with nothing left beside it" tolvane_equal "$before" "$(state)"

# A large file passes through the unpack in pieces, inflated while the files
# before it are written: a damaged entry after it still ends the run there,
# and the previous install, its large file too, comes back as it was.
head -c 6000000 /dev/urandom >"$PAYLOAD_SRC/large.bin"
tolvane_check "a previous version with a large file" eval 'make_payload "$SETUP_DIR/qzr.dat" Tolvane.exe large.bin old.txt data.bin &&
  install_with /S && tolvane_equal 0 "$TOLVANE_EXIT"'
before=$(state)
head -c 6000000 /dev/urandom >"$PAYLOAD_SRC/large.bin"
head -c 100000 /dev/urandom | base64 >"$PAYLOAD_SRC/data.bin"
tolvane_check "a new version whose large file comes before a damaged entry" \
  eval 'make_payload "$INSTALL_SCRATCH/large.dat" Tolvane.exe large.bin old.txt data.bin && corrupt_copy "$INSTALL_SCRATCH/large.dat" "$SETUP_DIR/qzr.dat"'
tolvane_check "the reinstall with the large file fails" eval 'install_with /S; tolvane_equal 1 "$TOLVANE_EXIT"'
tolvane_check "the previous install, its large file too, is as it was" tolvane_equal "$before" "$(state)"
