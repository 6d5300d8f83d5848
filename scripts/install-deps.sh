#!/bin/sh
# Installs the Debian packages the game, its tools and its tests need (only what is missing), on
# Debian 12 and 13 and the current Ubuntu LTS. A word "a|b" takes the first name the release
# offers: versioned names (libclang-rt-14-dev, postgresql-15) exist on one release only, so the
# unversioned ones come first.
#   scripts/install-deps.sh           the desktop build and its tests
#   scripts/install-deps.sh --web     the browser build and its tests (scripts/web.sh calls it)
#   scripts/install-deps.sh --timing  also what scripts/timing_check.py needs (not part of the suite)
set -eu
if [ "${1:-}" = "--web" ]; then
  # emscripten, Chromium for the tests, dpkg-dev for apt-get source, and the headers Debian ships
  # for any target (JSON, stb, CLI11) with the font the page preloads.
  PACKAGES="emscripten chromium dpkg-dev cmake ninja-build python3 nlohmann-json3-dev libstb-dev libcli11-dev
    fonts-dejavu-core"
  # Node.js and npm may come from elsewhere than Debian; only their commands count.
  command -v node >/dev/null 2>&1 || PACKAGES="$PACKAGES nodejs"
  command -v npm >/dev/null 2>&1 || PACKAGES="$PACKAGES npm"
else
TIMING=""
[ "${1:-}" = "--timing" ] && TIMING="sox xdotool"
PACKAGES="$TIMING build-essential cmake ninja-build pkg-config clang libclang-rt-dev|libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libsqlite3-dev libssl-dev
  libcurl4-openssl-dev libstb-dev libvorbis-dev libsdl2-dev libepoxy-dev libopenal-dev libimgui-dev
  libcli11-dev libcpp-httplib-dev fonts-dejavu-core openssl python3 xvfb xauth libgl1-mesa-dri
  aubio-tools vorbis-tools libebur128-1
  libsndfile1-dev libaubio-dev libebur128-dev fonts-droid-fallback
  libpq-dev postgresql|postgresql-15
  clang-format clang-tidy
  help2man lintian desktop-file-utils appstream"
fi
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=""
for word in $PACKAGES; do
  found=""
  for name in $(echo "$word" | tr '|' ' '); do
    installed "$name" && found=yes && break
  done
  [ -n "$found" ] || missing="$missing $word"
done
[ -n "$missing" ] || exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -qq
wanted=""
for word in $missing; do
  choice=""
  for name in $(echo "$word" | tr '|' ' '); do
    if [ -n "$(apt-cache policy "$name" 2>/dev/null | awk '/Candidate:/ && $2 != "(none)" {print $2}')" ]; then
      choice=$name
      break
    fi
  done
  [ -n "$choice" ] || { echo "install-deps: this release offers none of: $word" >&2; exit 1; }
  wanted="$wanted $choice"
done
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $wanted
