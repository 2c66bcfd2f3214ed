#!/usr/bin/env bash
# Installs what building, running and testing Tarvane needs on Debian 12.
# Safe to run again: it only installs what is missing.
set -euo pipefail

PAQUETS=(
  build-essential cmake pkg-config ninja-build clang-format clang
  libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev
  libsoup-3.0-dev libbrotli-dev libsodium-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev libclang-rt-14-dev
  webkit2gtk-driver xvfb xauth xdotool x11-utils imagemagick
  dbus dbus-x11 dbus-daemon python3-gi python3-dbus gir1.2-glib-2.0
  minisign chromium openssl ca-certificates libnss3-tools
  dpkg-dev lintian desktop-file-utils appstream xz-utils
  g++-mingw-w64-x86-64-posix wine64 autoconf automake libtool
  nodejs npm
)

manquants=()
for p in "${PAQUETS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || manquants+=("$p")
done
# node and npm may come from elsewhere than Debian: accept them when they are on PATH.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtres=()
  for p in "${manquants[@]}"; do [[ $p == nodejs || $p == npm ]] || filtres+=("$p"); done
  manquants=("${filtres[@]}")
fi

if ((${#manquants[@]})); then
  echo "installation : ${manquants[*]}"
  SUDO=""
  [[ $(id -u) -eq 0 ]] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${manquants[@]}"
fi
