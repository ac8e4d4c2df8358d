#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when some
# are missing. Safe to run again. With --fuzz, also what the libFuzzer
# programs need (clang and its runtime libraries, libFuzzer among them).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config lld
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libssl-dev uuid-dev zlib1g-dev libzip-dev zip unzip time liblua5.1-0-dev
  libgraphicsmagick++1-dev graphicsmagick
  libfontconfig-dev libfreetype-dev fonts-dejavu-core
  libhunspell-dev hunspell-en-us
  gcc-mingw-w64-x86-64 g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  icoutils osslsigncode openssl
  xvfb xauth xclip xdotool openbox
  libwxgtk3.2-dev
)
if [ "${1:-}" = "--fuzz" ]; then
  PACKAGES+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
