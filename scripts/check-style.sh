#!/bin/sh
# Holds C++ files to .clang-format and .clang-tidy. Needs clang-format, clang-tidy and
# run-clang-tidy, and a configured release build for clang-tidy (configured here if missing).
#   scripts/check-style.sh [BASE]  the files a change touches since BASE (default: where the
#                                  branch left main): changed lines to .clang-format, whole
#                                  product .cpp files to .clang-tidy
#   scripts/check-style.sh --all   the whole tree: every tracked C++ file outside third_party/ to
#                                  .clang-format, every .cpp of the build to .clang-tidy (in
#                                  parallel; JOBS sets how many at once, default 6)
#   scripts/check-style.sh --format  the whole tree to .clang-format only (a few seconds; ctest
#                                  runs it, and it exits 77, "skipped", without clang-format)
set -eu
cd "$(dirname "$0")/.."

tidy_config() {
  [ -f build/release/compile_commands.json ] || cmake --preset release >/dev/null
}

format_all() {
  unformatted=$(git ls-files -- '*.h' '*.cpp' ':!:third_party/*' ':!:build/*' |
    xargs -r clang-format --dry-run 2>&1 | sed -n 's/^\(.*\):[0-9]*:[0-9]*: .*\[-Wclang-format-violations\]$/\1/p' | sort -u)
  [ -z "$unformatted" ] && return 0
  printf '%s\n' "$unformatted"
  echo "clang-format: $(printf '%s\n' "$unformatted" | wc -l) files above are not in the tree's style (clang-format -i fixes them)" >&2
  return 1
}

if [ "${1:-}" = "--format" ]; then
  command -v clang-format >/dev/null && command -v git >/dev/null && git rev-parse --git-dir >/dev/null 2>&1 || {
    echo "clang-format or a git checkout is missing; not checked"
    exit 77
  }
  format_all && echo "the whole tree is in the .clang-format style"
  exit $?
fi

if [ "${1:-}" = "--all" ]; then
  status=0
  format_all || status=1
  tidy_config
  run-clang-tidy -p build/release -quiet -j "${JOBS:-6}" -extra-arg=-Wno-unknown-warning-option \
    '^(?!.*(third_party|/build/)).*\.cpp$' >build/release/clang-tidy.log 2>&1 || {
    grep -E 'error:|warning:' build/release/clang-tidy.log | sort -u >&2 || true
    echo "clang-tidy: findings above (whole output in build/release/clang-tidy.log)" >&2
    status=1
  }
  [ $status -ne 0 ] || echo "the whole tree passes clang-format and clang-tidy"
  exit $status
fi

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
  tidy_config
  clang-tidy -p build/release --quiet --extra-arg=-Wno-unknown-warning-option $sources || status=1
fi
exit $status
