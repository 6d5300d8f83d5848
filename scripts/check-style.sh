#!/bin/sh
# Holds the C++ files a change touches to .clang-format (changed lines only, so the tree need not
# be reformatted at once) and to .clang-tidy (whole files). BASE defaults to where the branch
# left main. Needs clang-format and clang-tidy, and a configured release build for clang-tidy.
#   scripts/check-style.sh [BASE]
set -eu
cd "$(dirname "$0")/.."
base=${1:-$(git merge-base HEAD main 2>/dev/null || git rev-parse HEAD~1)}
files=$(git diff --name-only --diff-filter=AMR "$base" -- '*.h' '*.cpp' | grep -v '^build/' || true)
if [ -z "$files" ]; then
  echo "no C++ files changed since $base"
  exit 0
fi
status=0
format=$(git clang-format --quiet --diff "$base" -- $files || true)
if [ -n "$format" ] && [ "$format" != "no modified files to format" ]; then
  printf '%s\n' "$format"
  echo "clang-format: the changed lines above are not in the tree's style (git clang-format $base fixes them)" >&2
  status=1
fi
sources=$(printf '%s\n' $files | grep '\.cpp$' | grep -v '^\(tests\|bench\|fuzz\)/' || true)
if [ -n "$sources" ]; then
  [ -f build/release/compile_commands.json ] || cmake --preset release >/dev/null
  clang-tidy -p build/release --quiet --extra-arg=-Wno-unknown-warning-option $sources || status=1
fi
exit $status
