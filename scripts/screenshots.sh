#!/usr/bin/env bash
# Takes a picture of every screen of the game in a private X server (Xvfb, Mesa's software GL)
# with `starhop --screenshot FILE --at SECONDS`, into docs/screenshots/ (or the folder given).
#   scripts/screenshots.sh [OUT_DIR]        STARHOP=path/to/starhop to use another build
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
game=${STARHOP:-$root/build/release/app/starhop}
out=${1:-$root/docs/screenshots}
for tool in xvfb-run "$game"; do
    command -v "$tool" >/dev/null || { echo "screenshots: $tool not found (build first; Xvfb comes from scripts/install-deps.sh)" >&2; exit 1; }
done
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shot NAME DATA_DIR SECONDS [starhop arguments...]
shot() {
    local name=$1 data=$2 at=$3
    shift 3
    echo "screenshots: $name"
    xvfb-run -a -s "-screen 0 1280x1280x24" env ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1 \
        "$game" --data-dir "$work/$data" --screenshot "$out/$name.png" --at "$at" "$@" >"$work/$name.log" 2>&1 ||
        { echo "screenshots: $name failed; its log:" >&2; tail -20 "$work/$name.log" >&2; exit 1; }
}

# A tap that starts the run and then no steering: the runner meets the first hazard in its lane.
printf '{"frame":40,"action":"press","x":270,"y":480}\n{"frame":41,"action":"release"}\n' >"$work/tap.jsonl"
# A tap on the privacy panel's "Accept all" (window 540x960, origin bottom-left).
printf '{"frame":12,"action":"press","x":270,"y":370}\n{"frame":14,"action":"release"}\n' >"$work/accept.jsonl"
# A tap on the song list's Settings button (window 540x960, origin bottom-left): the settings panel.
printf '{"frame":220,"action":"press","x":472,"y":926}\n{"frame":222,"action":"release"}\n' >"$work/settings.jsonl"
# The settings panel, then its AUDIO TIMING button: the calibration screen.
printf '{"frame":220,"action":"press","x":472,"y":926}\n{"frame":222,"action":"release"}\n{"frame":300,"action":"press","x":270,"y":345}\n{"frame":302,"action":"release"}\n' \
    >"$work/calibration.jsonl"
# The same, and the back key a second later: the pause panel.
printf '{"frame":40,"action":"press","x":270,"y":480}\n{"frame":41,"action":"release"}\n{"frame":70,"action":"key","key":"Escape"}\n' \
    >"$work/pause.jsonl"
# The song list's diamond balance opens the wardrobe; its runner arrow shows a skin for sale.
printf '{"frame":220,"action":"press","x":67,"y":926}\n{"frame":222,"action":"release"}\n{"frame":260,"action":"press","x":445,"y":590}\n{"frame":262,"action":"release"}\n' \
    >"$work/wardrobe.jsonl"
# The settings panel, then its COMFORT button: reduced motion and haptics.
printf '{"frame":220,"action":"press","x":472,"y":926}\n{"frame":222,"action":"release"}\n{"frame":300,"action":"press","x":193,"y":190}\n{"frame":302,"action":"release"}\n' \
    >"$work/comfort.jsonl"
# The start panel's Down key: the next difficulty, the level built again on its chart.
printf '{"frame":60,"action":"key","key":"DownArrow"}\n' >"$work/difficulty.jsonl"

shot consent first 1.5                        # the first launch asks for the privacy choices
shot first_level first 8 --replay "$work/accept.jsonl"  # accepted, it opens song 0 with the steering hint
shot loading first 1.5
shot song_list first 4                        # later launches open the song list
shot song_list_landscape first 4 --window 960x540
shot settings first 9 --replay "$work/settings.jsonl"
shot calibration first 11 --replay "$work/calibration.jsonl"
shot level first 7 --song 2 --autoplay
shot level_landscape first 7 --song 2 --autoplay --window 960x540
shot pause first 6 --song 3 --replay "$work/pause.jsonl"
shot continue_offer first 8 --song 3 --replay "$work/tap.jsonl"
shot result first 14 --song 3 --replay "$work/tap.jsonl"
shot result_complete first 80 --song 6 --autoplay   # a completed song: its figures and a new best
shot comfort first 9 --replay "$work/comfort.jsonl"
shot wardrobe first 9 --replay "$work/wardrobe.jsonl"
shot difficulty first 3 --song 1 --replay "$work/difficulty.jsonl"  # TAP TO START at the next difficulty
echo "screenshots: written to $out"
