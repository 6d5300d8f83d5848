#!/usr/bin/env python3
"""Scores the importer on the tracks listed in WORK/tracks.txt (see eval-import.sh).

    eval_import.py WORK RESULTS JOBS     # RESULTS holds the checker to run and what it found


Per track: aubio's tempo and onsets, the importer's chart at every difficulty, and the CPU time
and peak memory of one Normal import. Truth for the tempo is where aubio and the importer agree
within 4 %; where they differ, the ratio tells whether the importer chose another metrical level
(x2, x1/2, x3/2, x2/3) or lost the beat. Precision is the share of hops within 50 ms of an
aubio onset; the chance level is what hops placed at random would score.
"""
import concurrent.futures
import hashlib
import json
import os
import subprocess
import sys

TOLERANCE = 0.05


def run_track(results, check, track):
    key = hashlib.md5(track.encode()).hexdigest()[:16]
    base = os.path.join(results, key)
    if not os.path.exists(base + ".chart") or os.path.getsize(base + ".chart") == 0:
        tempo = subprocess.run(["aubio", "tempo", "-i", track], capture_output=True, text=True).stdout
        onsets = subprocess.run(["aubio", "onset", "-i", track], capture_output=True, text=True).stdout
        timed = subprocess.run(["/usr/bin/time", "-f", "%U %S %M", check, "--file", track, "--difficulty", "Normal"],
                               capture_output=True, text=True)
        chart = subprocess.run([check, "--file", track, "--every-difficulty"], capture_output=True, text=True).stdout
        with open(base + ".tempo", "w") as f:
            f.write(tempo)
        with open(base + ".onsets", "w") as f:
            f.write(onsets)
        with open(base + ".time", "w") as f:
            f.write(timed.stderr.strip().splitlines()[-1] if timed.stderr.strip() else "")
        with open(base + ".chart", "w") as f:
            f.write(chart)
    return key


def near(times, onsets):
    hits, j = 0, 0
    for t in times:
        while j < len(onsets) and onsets[j] < t - TOLERANCE:
            j += 1
        if j < len(onsets) and abs(onsets[j] - t) <= TOLERANCE:
            hits += 1
    return hits


def level(ratio):
    for name, r in (("same", 1), ("double", 2), ("half", 0.5), ("3:2", 1.5), ("2:3", 2 / 3)):
        if abs(ratio / r - 1) <= 0.04:
            return name
    return "other"


def main():
    work, results, jobs = sys.argv[1], sys.argv[2], int(sys.argv[3])
    check = os.path.join(results, "starhop-import-check")
    tracks = [t for t in open(os.path.join(work, "tracks.txt")).read().splitlines() if t]
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        keys = list(pool.map(lambda t: run_track(results, check, t), tracks))
    rows, agree, related, with_beat, imported, in_band, band_total = [], 0, 0, 0, 0, 0, 0
    precisions = []
    cpu = []
    print("| track | s | aubio BPM | ours | level | confident | Normal jumps/s | precision (chance) | "
          "difficulties distinct | cpu s | peak MiB | error |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|")
    for track, key in zip(tracks, keys):
        base = os.path.join(results, key)
        try:
            aubio_bpm = float(open(base + ".tempo").read().split()[0])
        except (ValueError, IndexError):
            aubio_bpm = 0.0
        onsets = sorted(float(x) for x in open(base + ".onsets").read().split() if x.strip())
        lines = [json.loads(x) for x in open(base + ".chart").read().splitlines() if x.strip()]
        timing = open(base + ".time").read().split()
        cpu_s = float(timing[0]) + float(timing[1]) if len(timing) == 3 else float("nan")
        peak = int(timing[2]) / 1024 if len(timing) == 3 else float("nan")
        normal = next((x for x in lines if x.get("difficulty") == "Normal"), lines[0] if lines else {})
        seconds = normal.get("seconds", 0)
        name = os.path.relpath(track, os.path.join(work, "unpacked"))
        ours = normal.get("bpm", 0)
        lvl = level(ours / aubio_bpm) if ours and aubio_bpm else "-"
        agree += lvl == "same"
        related += lvl not in ("other", "-")
        beat = len(onsets) >= max(8, seconds * 0.3)
        with_beat += beat
        ok = "error" not in normal
        imported += ok and beat
        texts = set()
        for x in lines:
            if "hops" not in x:
                continue
            texts.add(tuple(x["hops"]))
            lo, hi = x["band"]  # the charter's own band: jumps the level keeps a second of played music
            rate = x["levelJumps"] / max(1.0, x["playedSeconds"])
            band_total += 1
            in_band += lo <= rate <= hi
        rate = normal.get("levelJumps", 0) / max(1.0, normal.get("playedSeconds", seconds))
        hops = normal.get("hops", [])
        precision = near(hops, onsets) / len(hops) if hops else 0
        density = len(onsets) / max(1.0, seconds)
        chance = min(1.0, density * 2 * TOLERANCE)
        if hops:
            precisions.append((precision, chance))
        if seconds >= 150 and seconds <= 210 and cpu_s == cpu_s:
            cpu.append((cpu_s, peak, name))
        print(f"| {name} | {seconds:.0f} | {aubio_bpm:.1f} | {ours:.1f} | {lvl} | {normal.get('bpmConfident', '-')} | "
              f"{rate:.2f} | {precision:.2f} ({chance:.2f}) | {len(texts)}/{sum('hops' in x for x in lines)} | "
              f"{cpu_s:.2f} | {peak:.0f} | {normal.get('error', '')[:80]} |")
    n = len(tracks)
    print()
    print(f"tempo agrees with aubio within 4 %: {agree}/{n} ({100 * agree / max(1, n):.0f} %)")
    print(f"of the tracks whose two tempi are the same pulse at some level (x1, x2, x1/2, 3:2, 2:3): "
          f"{agree}/{related} at the same level ({100 * agree / max(1, related):.0f} %)")
    print(f"tracks with a beat that import: {imported}/{with_beat}")
    print(f"difficulty charts within their hops/s band: {in_band}/{band_total}")
    if precisions:
        mean = sum(p for p, _ in precisions) / len(precisions)
        chance = sum(c for _, c in precisions) / len(precisions)
        print(f"precision against aubio onsets (50 ms): mean {mean:.2f}, chance {chance:.2f}")
    if cpu:
        worst = max(cpu)
        print(f"3-minute tracks: CPU max {worst[0]:.2f} s ({worst[2]}), peak memory max {max(p for _, p, _ in cpu):.0f} MiB")


if __name__ == "__main__":
    main()
