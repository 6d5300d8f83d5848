#!/bin/sh
# Fresh machine to a running game: install what is missing, build the release preset, play.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target starhop
exec ./build/release/app/starhop "$@"
