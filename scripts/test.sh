#!/bin/sh
# Fresh machine to a passing test suite: install what is missing, build the release preset, run every test.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
ctest --preset release
