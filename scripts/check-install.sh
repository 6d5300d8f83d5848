#!/bin/sh
# Installs a build into a fresh prefix and runs the installed programs there with no assets
# variable set: they must find their assets from their own folder, say their versions and run
# the game; the desktop entry, the AppStream metadata and the manual pages must be valid.
#   scripts/check-install.sh BUILD_DIR
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail() { echo "$*" >&2; exit 1; }

for file in games/starhop games/starhop-content share/applications/starhop.desktop \
            share/icons/hicolor/256x256/apps/starhop.png share/metainfo/org.starhop.starhop.metainfo.xml \
            share/man/man6/starhop.6.gz share/man/man6/starhop-content.6.gz \
            share/doc/starhop/copyright share/doc/starhop/changelog.gz \
            share/starhop/assets/starhop-assets.marker; do
  [ -e "$prefix/$file" ] || fail "not installed: $file"
done
if [ -e "$build/server/starhop-server" ]; then
  for file in bin/starhop-server share/man/man1/starhop-server.1.gz share/doc/starhop-server/copyright; do
    [ -e "$prefix/$file" ] || fail "not installed: $file"
  done
  "$prefix/bin/starhop-server" --version | grep -q '^starhop-server [0-9]' || fail "starhop-server --version says no version"
fi
# The songs' MIDI arrangements are sources of their audio; nothing reads them at run time.
[ -z "$(find "$prefix/share/starhop/assets" -name '*.mid')" ] || fail "MIDI sources installed with the assets"

"$prefix/games/starhop" --version | grep -q '^starhop [0-9]' || fail "starhop --version says no version"
"$prefix/games/starhop-content" --version | grep -q '^starhop-content [0-9]' || fail "starhop-content --version says no version"

# Every page reads without a warning from man.
for page in "$prefix"/share/man/man*/*.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man cannot read $page"
  [ -z "$warnings" ] || fail "$page: $warnings"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/starhop.desktop" || fail "the desktop entry is not valid"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.starhop.starhop.metainfo.xml" >/dev/null ||
    fail "the AppStream metadata is not valid"
fi

home="$prefix/home"
line=$(env -u STARHOP_ASSETS -u STARHOP_DATA_DIR -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME \
       -u XDG_CACHE_HOME HOME="$home" "$prefix/games/starhop" --headless --frames 2 2>/dev/null)
case "$line" in
  "starhop headless: frames=2 "*) echo "$line" ;;
  *) fail "the installed program did not run the game: $line" ;;
esac
# The folders of the XDG rules: settings under config, the log under state.
[ -f "$home/.config/starhop/settings.db" ] || fail "the settings store is not in ~/.config/starhop"
[ -f "$home/.local/state/starhop/starhop.log" ] || fail "the log file is not in ~/.local/state/starhop"
[ -d "$home/.local/share/starhop" ] || fail "the data folder is not ~/.local/share/starhop"
