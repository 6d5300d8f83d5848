#!/bin/sh
# Installs the Debian packages the game, its tools and its tests need (only what is missing).
set -eu
PACKAGES="build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libsqlite3-dev libssl-dev
  libcurl4-openssl-dev libstb-dev libvorbis-dev libsdl2-dev libepoxy-dev libopenal-dev libimgui-dev
  libcli11-dev libcpp-httplib-dev fonts-dejavu-core openssl python3 xvfb xauth libgl1-mesa-dri
  aubio-tools vorbis-tools
  libsndfile1-dev libaubio-dev
  libpq-dev postgresql-15
  clang-format clang-tidy
  help2man lintian desktop-file-utils appstream"
missing=""
for p in $PACKAGES; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
fi
