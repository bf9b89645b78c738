#!/usr/bin/env bash
# Builds, once, what running the shipped 32-bit programs here needs: qemu-i386
# (bookworm's own qemu is far too slow for Wine, so the one from backports),
# an i386 root with wine32, the test locales and a CJK font, and a Wine prefix
# in it. The root is not installed but unpacked: apt resolves the packages for
# i386 on the host, dpkg-deb unpacks them, and the little their maintainer
# scripts would do for these tests is done here natively; only the prefix is
# made under emulation. Each stage leaves a stamp; a finished root costs a few
# milliseconds. A root of another layout (an older script's) is made anew.
# The host's apt sources and binfmt_misc are never changed.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
suite=bookworm
# Raised whenever the root is made differently: a root of another layout is
# thrown away (the qemu binary is kept).
layout=unpacked-1

stage_done() { [ -f "$X86_STAMPS/$1" ]; }
stage_end() { touch "$X86_STAMPS/$1"; }
# quietly COMMAND...: output to the stage's log, shown only when it fails.
quietly() {
  "$@" >>"$log" 2>&1 || { tail -n 30 "$log" >&2; x86_die "$stage failed (log: $log)"; }
}
begin() { stage=$1 log=$X86_LOGS/$1.log; : >"$log"; echo "x86: $2" >&2; }

host_packages() {
  local p missing=()
  for p in file; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  echo "x86: installing ${missing[*]}" >&2
  apt-get update -qq >/dev/null 2>&1 || true
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null 2>&1 ||
    x86_die "cannot install ${missing[*]}"
}

# The Debian mirror this machine already uses, from its own apt configuration.
mirror() {
  apt-cache policy | awk '$2 ~ /^https?:/ && $3 ~ /\/main$/ && $2 !~ /security/ { print $2; exit }'
}

# private_apt DIR ARCH SUITE: sets apt_opts to an apt of its own in DIR (own
# sources, lists, cache and an empty status) that sees ARCH packages of SUITE.
private_apt() {
  local dir=$1 arch=$2 from=$3
  rm -rf "$dir"
  mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial" "$dir/state"
  : >"$dir/status"
  echo "deb $MIRROR $from main" >"$dir/sources.list"
  apt_opts=(-o "Dir::Etc::SourceList=$dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
            -o "Dir::State=$dir/state" -o "Dir::State::Lists=$dir/lists" -o "Dir::Cache=$dir/cache"
            -o "Dir::State::status=$dir/status" -o "APT::Architecture=$arch"
            -o "APT::Architectures::=$arch" -o APT::Install-Recommends=0 -o Debug::NoLocking=1)
}

fetch_qemu() {
  begin qemu "fetching qemu-i386 from $suite-backports"
  local apt=$X86_CACHE/apt
  private_apt "$apt" amd64 "$suite-backports"
  quietly apt-get "${apt_opts[@]}" update
  mkdir -p "$apt/deb"
  (cd "$apt/deb" && quietly apt-get "${apt_opts[@]}" download "qemu-user/$suite-backports")
  dpkg-deb --fsys-tarfile "$apt"/deb/qemu-user_*.deb | tar -xO ./usr/bin/qemu-i386 >"$X86_QEMU.new"
  # The F flag hands the kernel this file before the chroot: it must need no libraries.
  file -L "$X86_QEMU.new" | grep -qE 'static(-pie)? linked|statically linked' || x86_die "qemu-i386 from $suite-backports is not static"
  chmod 755 "$X86_QEMU.new"; mv "$X86_QEMU.new" "$X86_QEMU"
  rm -rf "$apt"
  stage_end qemu
}

# What the tests run in the root: Wine, a shell and env for in-root, the
# locales' sources and a CJK font. apt adds what these depend on.
root_packages=(wine32 wine locales fonts-wqy-microhei libc-bin dash bash coreutils)
# The locales the tests run Wine under: code pages 936, 1252 and 932.
root_locales=(zh_CN.UTF-8 en_US.UTF-8 ja_JP.UTF-8)

unpack() {
  begin unpack "unpacking wine32, the test locales and a CJK font into an i386 root"
  local apt=$X86_CACHE/apt new=$X86_ROOT.new deb app locale
  private_apt "$apt" i386 "$suite"
  quietly apt-get "${apt_opts[@]}" update
  quietly apt-get "${apt_opts[@]}" install --download-only -y "${root_packages[@]}"
  rm -rf "$new"
  # bookworm's layout: /bin, /sbin and /lib are links into /usr, which tar keeps.
  mkdir -p "$new/usr/bin" "$new/usr/sbin" "$new/usr/lib"
  ln -s usr/bin "$new/bin"; ln -s usr/sbin "$new/sbin"; ln -s usr/lib "$new/lib"
  for deb in "$apt"/cache/archives/*.deb; do
    dpkg-deb --fsys-tarfile "$deb" | tar -x --keep-directory-symlink -C "$new" ||
      x86_die "cannot unpack $(basename "$deb")"
  done
  rm -rf "$apt"

  # What the maintainer scripts would have done that these tests need.
  # Users: root only (Wine asks for the user's name).
  echo 'root:x:0:0:root:/root:/bin/bash' >"$new/etc/passwd"
  echo 'root:x:0:' >"$new/etc/group"
  # wine: its alternatives, the names without "-stable".
  for app in "$new"/usr/bin/*-stable; do
    app=$(basename "$app")
    ln -sf "$app" "$new/usr/bin/${app%-stable}"
  done
  # libwine: zlib1.dll from the mingw build, marked as Wine's own.
  local zlib=("$new"/usr/i686-w64-mingw32/lib/zlib*.dll)
  [ -f "${zlib[0]}" ] || x86_die "libz-mingw-w64 has no i686 zlib dll"
  { head -c 64 "${zlib[0]}"; printf 'Wine builtin DLL'; printf '\0%.0s' {1..16}; tail -c +97 "${zlib[0]}"; } \
    >"$new/usr/lib/i386-linux-gnu/wine/i386-windows/$(basename "${zlib[0]}")"
  # fontconfig-config: the defaults it asks about (slight hinting, no bitmaps).
  ln -sf /usr/share/fontconfig/conf.avail/10-hinting-slight.conf "$new/etc/fonts/conf.d/"
  ln -sf /usr/share/fontconfig/conf.avail/70-no-bitmaps.conf "$new/etc/fonts/conf.d/"
  # libc-bin: the libraries' cache. The host's ldconfig reads i386 libraries.
  quietly ldconfig -r "$new"
  # locales: compiled by the host's localedef from the root's sources (the
  # files depend on glibc's version and byte order, not on the word size);
  # the prefix stage checks them in the root.
  for locale in "${root_locales[@]}"; do
    quietly env I18NPATH="$new/usr/share/i18n" localedef --prefix="$new" -c \
      -i "${locale%%.*}" -f "${locale#*.}" \
      -A "$new/usr/share/locale/locale.alias" "$locale"
  done
  rm -rf "$X86_ROOT"
  mv "$new" "$X86_ROOT"
  stage_end unpack
}

# in_root COMMAND...: runs a shell command in the root itself, under qemu.
in_root() {
  x86_namespace "$X86_TOOLS/ns-init.sh" --write -- \
    chroot "$X86_ROOT" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"
}

prefix() {
  begin prefix "making the Wine prefix in the root (emulated)"
  # The locales first: the prefix is made in zh_CN.UTF-8. When the root's
  # glibc does not read the host's compiled locales, it compiles them itself.
  local check='for l in "$@"; do [ "$(LC_ALL=$l locale charmap 2>/dev/null)" = UTF-8 ] || exit 1; done'
  if ! in_root /bin/sh -c "$check" sh "${root_locales[@]}" >>"$log" 2>&1; then
    echo "x86: the host's locales do not suit the root; compiling them there (emulated)" >&2
    quietly in_root /bin/sh -ec 'rm -f /usr/lib/locale/locale-archive; printf "%s UTF-8\n" "$@" >/etc/locale.gen; locale-gen' \
      sh "${root_locales[@]}"
    quietly in_root /bin/sh -ec "$check" sh "${root_locales[@]}"
  fi
  # HOME first: a new prefix links its Desktop and Documents to it. Managed=N:
  # without a window manager Wine then sets the focus itself.
  quietly in_root "${x86_env[@]}" /bin/sh -ec '
    rm -rf "$WINEPREFIX" "$HOME"
    mkdir -p "$HOME/Desktop"
    wine wineboot -i
    wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /t REG_SZ /d N /f
    wineserver -w'
  stage_end prefix
  # Older checkouts look for this stamp too before they use the root.
  stage_end locales
}

[ "$(id -u)" = 0 ] || x86_die "setup-root.sh needs root (namespaces with all ids mapped)"
mkdir -p "$X86_CACHE" "$X86_STAMPS" "$X86_LOGS" "$X86_CACHE/run"
exec 9>"$X86_CACHE/lock"
flock 9
x86_namespace "$X86_TOOLS/ns-init.sh" --probe || exit 1
if [ "$(cat "$X86_STAMPS/layout" 2>/dev/null)" != "$layout" ]; then
  find "$X86_STAMPS" -mindepth 1 ! -name qemu -delete
  echo "$layout" >"$X86_STAMPS/layout"
fi
stage_done prefix && exit 0

host_packages
MIRROR=$(mirror)
[ -n "$MIRROR" ] || x86_die "no Debian mirror found in this machine's apt configuration"
start=$(date +%s)
stage_done qemu || fetch_qemu
stage_done unpack || unpack
stage_done prefix || prefix
echo "x86: root ready in $(( $(date +%s) - start )) s ($(du -sh "$X86_CACHE" | cut -f1))" >&2
