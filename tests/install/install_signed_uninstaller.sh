#!/usr/bin/env bash
# A signed uninstaller that a publisher ships: tolvane-pack makes the
# uninstaller of the plain installer, the publisher signs it (a throw-away
# key), and the one-file installer built with it, signed in turn, writes it
# byte for byte as uninstall.exe, whose signature then verifies and which
# uninstalls. tolvane-pack refuses an uninstaller that is not the one of the
# installer given, and writes nothing; an installer whose carried uninstaller
# was changed is a damaged download, and nothing is written.
set -uo pipefail
. "$(dirname "$0")/common.sh"

DAMAGED="安装包已损坏，请重新下载。"
PACK=$TOLVANE_ROOT/build/native/tolvane-pack
SETUP=$TOLVANE_BUILD/TolvaneSetup.exe
SIGN=$INSTALL_SCRATCH/sign
W=$INSTALL_SCRATCH/work
mkdir -p "$SIGN" "$W"

cp "$TOLVANE_BUILD/tolvane-probe.exe" "$PAYLOAD_SRC/Tolvane.exe"
printf '说明文字\r\n' >"$PAYLOAD_SRC/说明.txt"
head -c 100000 /dev/urandom >"$PAYLOAD_SRC/data.bin"

sign() { osslsigncode sign -certs "$SIGN/c.pem" -key "$SIGN/k.pem" -h sha256 -time 1700000000 -in "$1" -out "$2" >/dev/null; }
verify() { osslsigncode verify -CAfile "$SIGN/c.pem" -in "$1" >"$TOLVANE_OUTPUT/verify.out" 2>&1; }
# flip FILE AT: one byte changed in place.
flip() { python3 -c 'import sys; f = open(sys.argv[1], "r+b"); f.seek(int(sys.argv[2])); b = f.read(1)[0]; f.seek(int(sys.argv[2])); f.write(bytes([b ^ 0x20]))' "$1" "$2"; }

tolvane_check "a throw-away key and certificate" \
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=tolvane-test -keyout "$SIGN/k.pem" -out "$SIGN/c.pem" 2>/dev/null
tolvane_check "tolvane-pack makes the uninstaller of the plain installer" \
  "$PACK" uninstaller "$W/uninstall.exe" --installer "$SETUP"
tolvane_check "the publisher signs it" sign "$W/uninstall.exe" "$W/uninstall-signed.exe"
tolvane_check "its signature verifies" verify "$W/uninstall-signed.exe"
tolvane_check "the one-file installer carries it" \
  "$PACK" build "$PAYLOAD_SRC" "$W/one.exe" --installer "$SETUP" --uninstaller "$W/uninstall-signed.exe"
tolvane_check "the installer is signed" sign "$W/one.exe" "$W/signed.exe"
tolvane_check "its signature verifies" verify "$W/signed.exe"
tolvane_check "tolvane-pack check finds it clean" "$PACK" check "$W/signed.exe"

echo "--- uninstallers that are not the installer's are refused"
cp "$SETUP" "$W/other-setup.exe" && flip "$W/other-setup.exe" 5000
tolvane_check "an uninstaller of another build is made" \
  "$PACK" uninstaller "$W/other-uninstall.exe" --installer "$W/other-setup.exe"
cp "$W/uninstall-signed.exe" "$W/changed.exe" && flip "$W/changed.exe" 6000
# Cases: name | the file given as --uninstaller
while IFS='|' read -r name file; do
  rm -f "$W/refused.exe"
  tolvane_check "$name: refused with exit code 2" eval '
    "$PACK" build "$PAYLOAD_SRC" "$W/refused.exe" --installer "$SETUP" --uninstaller "$file" 2>"$TOLVANE_OUTPUT/refused.err"
    tolvane_equal 2 $?'
  tolvane_check "$name: saying why" grep -q "is not the uninstaller of" "$TOLVANE_OUTPUT/refused.err"
  tolvane_check "$name: nothing written" eval '! ls "$W" | grep -q "^refused"'
done <<CASES
a program that is no uninstaller|$TOLVANE_BUILD/tolvane-probe.exe
the installer itself|$SETUP
the uninstaller of another build|$W/other-uninstall.exe
the signed uninstaller with a byte changed|$W/changed.exe
CASES
tolvane_check "an installer that is not plain makes no uninstaller" eval '
  "$PACK" uninstaller "$W/refused.exe" --installer "$W/one.exe" 2>/dev/null; tolvane_equal 2 $? && test ! -e "$W/refused.exe"'

echo "--- the install writes it, signature and all"
tolvane_check "drive D: is mapped" map_drives
rm -rf "$SETUP_DIR" && mkdir -p "$SETUP_DIR" && cp "$W/signed.exe" "$SETUP_DIR/TolvaneSetup.exe"
tolvane_check "installs" install_with /S
tolvane_check "with exit code 0" tolvane_equal 0 "$TOLVANE_EXIT"
tolvane_check "the tree is the payload's" payload_tree_is "$PAYLOAD_SRC" "$INSTALL_DIR"
tolvane_check "uninstall.exe is the signed uninstaller, byte for byte" cmp "$W/uninstall-signed.exe" "$INSTALL_DIR/uninstall.exe"
tolvane_check "and its signature verifies" verify "$INSTALL_DIR/uninstall.exe"
tolvane_check "it uninstalls" eval 'run_watched "$INSTALL_DIR/uninstall.exe" /S && tolvane_equal 0 "$TOLVANE_EXIT"'
tolvane_check "the program is gone" test ! -e "$INSTALL_DIR/Tolvane.exe"
tolvane_check "so is the entry" no_entry

echo "--- a carried uninstaller changed after the build"
cp "$W/one.exe" "$SETUP_DIR/TolvaneSetup.exe" && flip "$SETUP_DIR/TolvaneSetup.exe" $(($(stat -c %s "$W/one.exe") - 100))
tolvane_check "tolvane-pack check refuses it" eval '
  "$PACK" check "$SETUP_DIR/TolvaneSetup.exe" >"$TOLVANE_OUTPUT/check.out" 2>&1; tolvane_equal 1 $? &&
  grep -q "^(uninstaller) does not match the SHA-256" "$TOLVANE_OUTPUT/check.out"'
tolvane_check "the installer runs" install_with /S '/LOG=D:\setup\failed.log'
tolvane_check "exit code 1" tolvane_equal 1 "$TOLVANE_EXIT"
tolvane_check "the log says the download is damaged" \
  tolvane_equal "$(printf '安装失败。\n%s' "$DAMAGED")" "$(log_lines "$SETUP_DIR/failed.log" | tail -n 2)"
tolvane_check "nothing was written" test ! -e "$INSTALL_DIR/Tolvane.exe"
