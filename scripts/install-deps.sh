#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the fuzzers and the demo need.
# Does nothing when all of them are already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libasio-dev libcurl4-openssl-dev nlohmann-json3-dev libssl-dev zlib1g-dev
  libavcodec-dev libavutil-dev libavformat-dev libswresample-dev libswscale-dev ffmpeg
  libminizip-dev libxml2-dev libsqlite3-dev sqlite3 libcpp-httplib-dev
  libsdl2-dev libcairo2-dev libpango1.0-dev libstb-dev fonts-wqy-microhei
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libgtk-3-dev libwebkit2gtk-4.1-dev xvfb xauth dbus xdg-utils
  clang-14 libclang-rt-14-dev clang-format-14 clang-tidy-14 lld ccache
  python3 python3-cryptography openssl iproute2 locales
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The tests of numbers written and read as text run under a comma locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "Generating the locale de_DE.UTF-8" >&2
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
