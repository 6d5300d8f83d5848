#!/usr/bin/env python3
"""Writes assets/songs/catalogue.json: the song catalogue with generated beat-time texts.

Each song gets the beats of its tempo (with a few off-beat notes a real chart would carry),
starting after a short intro; the level keeps only the beats that make playable jumps.
Run it again after changing the table below; the output is the same for the same table.
"""
import json
import pathlib
import random

# name, file, kind, beats per minute, seconds, distanceBeat, seed
SONGS = [
    ("Morning Run", "morning_run", "Default", 96, 60, 0.55, 1),
    ("Neon Steps", "neon_steps", "Default", 124, 70, 0.5, 2),
    ("Skyline Drift", "skyline_drift", "Ad", 78, 65, 0.7, 3),
    ("Pulse Hopper", "pulse_hopper", "Default", 150, 75, 0.8, 4),
    ("Midnight Sprint", "midnight_sprint", "Ad", 172, 60, 0.9, 5),
    ("Long Road Home", "long_road_home", "Currency_Soft", 110, 180, 0.6, 6),
]


def beat_times(bpm, seconds, seed):
    rng = random.Random(seed)
    step = 60.0 / bpm
    t = 1.0 + step
    out = []
    while t < seconds:
        out.append(round(t, 3))
        if rng.random() < 0.2:
            out.append(round(t + step / 2, 3))
        t += step
    return out


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    songs = []
    for index, (name, stem, kind, bpm, seconds, distance, seed) in enumerate(SONGS):
        songs.append({
            "id": index,
            "s_Name": name,
            "name_bin": stem + ".bin",
            "typeSong": kind,
            "s_TimeBeat": "#".join(f"{t:g}" for t in beat_times(bpm, seconds, seed)),
            "distanceBeat": distance,
            "audio": "songs/" + stem + ".ogg",
        })
    target = root / "assets" / "songs" / "catalogue.json"
    target.write_text(json.dumps({"songs": songs}, indent=2) + "\n")
    print(f"wrote {len(songs)} songs to {target}")


if __name__ == "__main__":
    main()
