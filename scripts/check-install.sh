#!/bin/sh
# Installs a build into a fresh prefix and runs the installed program there with no assets
# variable set: it must find its assets from its own folder and say its version.
#   scripts/check-install.sh BUILD_DIR
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/starhop share/applications/starhop.desktop share/icons/hicolor/256x256/apps/starhop.png \
            share/starhop/assets/starhop-assets.marker; do
  [ -e "$prefix/$file" ] || { echo "not installed: $file" >&2; exit 1; }
done
"$prefix/bin/starhop" --version | grep -q '^starhop [0-9]' || { echo "starhop --version says no version" >&2; exit 1; }
line=$(env -u STARHOP_ASSETS "$prefix/bin/starhop" --headless --frames 2 --data-dir "$prefix/data" 2>/dev/null)
case "$line" in
  "starhop headless: frames=2 "*) echo "$line" ;;
  *) echo "the installed program did not run the game: $line" >&2; exit 1 ;;
esac
