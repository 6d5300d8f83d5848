#!/bin/sh
# Builds the Debian packages of a build, holds them to lintian (no error, no warning), checks
# what they declare and runs the game from the unpacked packages, as a user who installed them.
#   scripts/check-package.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
set -- "$work"/out/*.deb
[ $# -eq 3 ] || fail "expected three packages (starhop, starhop-data, starhop-server), got: $*"

lintian --fail-on error,warning "$@" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian finds errors or warnings in the packages"; }

game=$(ls "$work"/out/starhop_*.deb)
depends=$(dpkg-deb -f "$game" Depends)
for needed in starhop-data fonts-dejavu-core libgl1 libsdl2 libopenal1; do
  case "$depends" in *"$needed"*) ;; *) fail "starhop does not depend on $needed: $depends" ;; esac
done
[ "$(dpkg-deb -f "$game" Section)" = games ] || fail "starhop is not in the section games"
for package in "$@"; do
  dpkg-deb --contents "$package" | grep -q '\.mid$' && fail "$package ships MIDI sources"
  dpkg-deb -x "$package" "$work/root"
done

# The unpacked tree as it would be installed: the game finds its assets beside itself.
line=$(env -u STARHOP_ASSETS -u STARHOP_DATA_DIR -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME \
       -u XDG_CACHE_HOME HOME="$work/home" "$work/root/usr/games/starhop" --headless \
       --frames 2 2>/dev/null) || fail "the packaged game failed"
case "$line" in
  "starhop headless: frames=2 "*) echo "$line" ;;
  *) fail "the packaged game did not run: $line" ;;
esac
"$work/root/usr/bin/starhop-server" --version | grep -q '^starhop-server ' || fail "the packaged server does not run"
