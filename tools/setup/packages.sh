#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, and a deb-src
# entry so that the dependencies can be built from Debian's own sources.
# Quiet and idempotent: does nothing when everything is there already.
set -euo pipefail

packages=(
  cmake make g++ dpkg-dev
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
  wine wine64 xvfb xdotool x11-utils imagemagick fonts-wqy-microhei liblnk-utils
  locales zip unzip time python3 zlib1g-dev nsis strace osslsigncode openssl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

have_src() { grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; }
if ! have_src; then
  # Same archive as the binary packages, only with source entries.
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      > /etc/apt/sources.list.d/tolvane-src.sources
  else
    grep -hE '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' \
      > /etc/apt/sources.list.d/tolvane-src.list
  fi
  need_update=1
fi

if [ ${#missing[@]} -gt 0 ] || [ -n "${need_update:-}" ]; then
  echo "setup: installing ${missing[*]:-source lists}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  [ ${#missing[@]} -eq 0 ] || apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The system locales the tests run Wine under (tests/harness/env.sh): code
# pages 936, 1252 and 932.
generate=0
for name in zh_CN en_US ja_JP; do
  locale -a 2>/dev/null | grep -qi "^$name\.utf8\$" && continue
  sed -i -E "s/^# *($name\.UTF-8 UTF-8)/\1/" /etc/locale.gen
  grep -q "^$name.UTF-8 UTF-8" /etc/locale.gen || echo "$name.UTF-8 UTF-8" >> /etc/locale.gen
  generate=1
done
[ "$generate" = 0 ] || locale-gen >/dev/null
