#!/bin/sh
# Scores the importer on real recordings of many styles: Debian's free game-music packages,
# fetched by name with `apt-get download` and unpacked into a work folder outside the tree
# (default ~/.cache/starhop-eval; nothing of them enters the repository). Truth comes from
# aubio: its tempo where it and the importer agree within 4 %, its onsets at the default
# threshold. Prints one line per track and the aims' summary (scripts/eval_import.py).
#
#   scripts/eval-import.sh [WORK_FOLDER]        # needs a release build and aubio-tools
#
# Environment: STARHOP_IMPORT_CHECK (the checker, default build/release/tools/starhop-import-check),
# LABEL (results are kept per label, so two builds can be compared; default "current"),
# JOBS (tracks charted at once, default 4), MAX_TRACKS (default all).
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-${XDG_CACHE_HOME:-$HOME/.cache}/starhop-eval}
check=${STARHOP_IMPORT_CHECK:-$here/build/release/tools/starhop-import-check}
jobs=${JOBS:-4}
packages="hedgewars-data supertux-data neverball-data warzone2100-music extremetuxracer-data frozen-bubble-data"
command -v aubio >/dev/null || { echo "eval-import: aubio is missing (apt-get install aubio-tools)" >&2; exit 1; }
[ -x "$check" ] || { echo "eval-import: $check is missing; build the release preset first" >&2; exit 1; }
label=${LABEL:-current}
mkdir -p "$work/debs" "$work/unpacked" "$work/results-$label"
cd "$work/debs"
for p in $packages; do
  ls "$p"_*.deb >/dev/null 2>&1 || apt-get download "$p" || echo "eval-import: could not fetch $p; going on without it" >&2
done
for deb in *.deb; do
  stamp="$work/unpacked/.$deb.done"
  [ -e "$stamp" ] || { dpkg-deb -x "$deb" "$work/unpacked" && touch "$stamp"; }
done
# Music, not sound effects: the packages' music folders, files above 300 kB.
find "$work/unpacked" -type f \( -path '*music*' -o -path '*Music*' -o -path '*bgm*' \) \
  \( -iname '*.ogg' -o -iname '*.mp3' -o -iname '*.flac' -o -iname '*.wav' \) -size +300k | sort > "$work/tracks.txt"
if [ -n "${MAX_TRACKS:-}" ]; then head -n "$MAX_TRACKS" "$work/tracks.txt" > "$work/tracks.cut" && mv "$work/tracks.cut" "$work/tracks.txt"; fi
echo "eval-import: $(wc -l < "$work/tracks.txt") tracks in $work" >&2
# A copy, so a rebuild while the evaluation runs changes nothing under it.
cp "$check" "$work/results-$label/starhop-import-check"
python3 "$here/scripts/eval_import.py" "$work" "$work/results-$label" "$jobs"
