#!/usr/bin/env python3
"""Measures the window's timing on real output.

Runs the desktop game under Xvfb with OpenAL Soft's wave back end (which writes the mixed sound
to a WAV file at the real playback pace) on a three-minute metronome song played by the bot,
with a per-frame timing log (STARHOP_TIMING_LOG). Then it finds the clicks in the captured sound
with aubioonset and compares each hop's landing, placed on the real clock through the game's
song clock, with the click the player heard at that moment.

The song is a metronome (a click every --period seconds) so that every landing falls on a
click: hops chain beat to beat and land on every second beat. The onset detector's own delay is
measured on the song file itself and taken off.

    scripts/timing_check.py [--build build/release] [--runs plain,hitch,cap30] [--keep DIR]

Prints one line of figures per run and exits non-zero when a run misses the limits
(median |landing - onset| <= 3 ms, maximum <= 10 ms). It plays minutes of real-time audio, so
it is not part of the test suite.
"""
import argparse
import json
import math
import os
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import wave

RATE = 48000
MEDIAN_LIMIT_MS = 3.0
MAX_LIMIT_MS = 10.0
RUNS = {
    "plain": {"env": {}, "args": []},
    "hitch": {"env": {"STARHOP_HITCH": "20:100"}, "args": []},
    "cap30": {"env": {}, "args": ["--frame-cap", "30"]},
}


def fail(message):
    print("timing-check: " + message, file=sys.stderr)
    sys.exit(2)


def need(tool):
    if shutil.which(tool) is None:
        fail(f"{tool} is missing (scripts/install-deps.sh installs it)")


def click_times(seconds, period, lead_in):
    count = int((seconds - lead_in - 1.0) / period)
    return [round(lead_in + i * period, 6) for i in range(count)]


def write_metronome(path, seconds, clicks):
    """16-bit mono WAV: a short decaying 2 kHz burst starting exactly on each click."""
    total = int(seconds * RATE)
    samples = [0.0] * total
    burst = [math.sin(2 * math.pi * 2000 * n / RATE) * math.exp(-n / (0.004 * RATE)) for n in range(int(0.03 * RATE))]
    for t in clicks:
        start = round(t * RATE)
        for n, value in enumerate(burst):
            if start + n < total:
                samples[start + n] += 0.8 * value
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, v)) * 32767)) for v in samples))


def onsets(path, work):
    """Onset times in seconds, from aubio's energy detector on a fine hop."""
    mono = os.path.join(work, os.path.basename(path) + ".mono.wav")
    subprocess.run(["sox", path, "-r", str(RATE), "-c", "1", mono], check=True)
    result = subprocess.run(["aubioonset", "-i", mono, "-O", "energy", "-H", "32", "-B", "256", "-t", "0.3", "-M", "0.2"],
                            check=True, capture_output=True, text=True)
    return [float(line) for line in result.stdout.split() if line.strip()]


def nearest(sorted_values, x):
    import bisect
    i = bisect.bisect_left(sorted_values, x)
    best = None
    for j in (i - 1, i):
        if 0 <= j < len(sorted_values) and (best is None or abs(sorted_values[j] - x) < abs(best - x)):
            best = sorted_values[j]
    return best


def prepare_assets(repo, work, song_seconds, period, lead_in):
    assets = os.path.join(work, "assets")
    shutil.copytree(os.path.join(repo, "assets"), assets)
    clicks = click_times(song_seconds, period, lead_in)
    wav = os.path.join(work, "metronome.wav")
    write_metronome(wav, song_seconds, clicks)
    ogg = os.path.join(assets, "songs", "timing_check.ogg")
    subprocess.run(["oggenc", "-Q", "-q", "8", "-o", ogg, wav], check=True)
    catalogue_path = os.path.join(assets, "songs", "catalogue.json")
    with open(catalogue_path) as f:
        catalogue = json.load(f)
    song = catalogue["songs"][0]
    song.update({"s_Name": "Timing Check", "audio": "songs/timing_check.ogg", "distanceBeat": period * 0.8,
                 "s_TimeBeat": "#".join(f"{t:g}" for t in clicks[1:])})
    with open(catalogue_path, "w") as f:
        json.dump(catalogue, f)
    # The detector's own delay, measured where the click times are known.
    decoded = os.path.join(work, "metronome_decoded.wav")
    subprocess.run(["oggdec", "-Q", "-o", decoded, ogg], check=True)
    found = onsets(decoded, work)
    delays = [o - nearest(clicks, o) for o in found if abs(o - nearest(clicks, o)) < period / 2]
    if len(delays) < len(clicks) * 0.9:
        fail(f"aubioonset finds {len(delays)} of the song's {len(clicks)} clicks")
    return assets, statistics.median(delays)


def free_display():
    for n in range(90, 200):
        if not os.path.exists(f"/tmp/.X{n}-lock") and not os.path.exists(f"/tmp/.X11-unix/X{n}"):
            return n
    fail("no free X display number")


def play(starhop, assets, work, name, run, seconds, offset_ms):
    folder = os.path.join(work, name)
    os.makedirs(folder)
    audio = os.path.join(folder, "audio.wav")
    conf = os.path.join(folder, "alsoft.conf")
    with open(conf, "w") as f:
        # A short mix period: the device reports its position a period at a time.
        f.write(f"[general]\ndrivers = wave\nfrequency = {RATE}\nperiod_size = 240\nperiods = 2\n"
                f"channels = stereo\n[wave]\nfile = {audio}\n")
    display = free_display()
    xvfb = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1024x1200x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{display}"):
                break
            time.sleep(0.05)
        env = dict(os.environ, DISPLAY=f":{display}", ALSOFT_CONF=conf, ALSOFT_DRIVERS="wave",
                   LIBGL_ALWAYS_SOFTWARE="1", STARHOP_TIMING_LOG=os.path.join(folder, "timing.log"), **run["env"])
        env.pop("XDG_CONFIG_HOME", None)
        command = [starhop, "--song", "0", "--autoplay", "--quit-after", str(seconds), "--assets", assets,
                   "--data-dir", os.path.join(folder, "data"), "--audio-offset-ms", str(offset_ms), *run["args"]]
        with open(os.path.join(folder, "game.log"), "w") as log:
            subprocess.run(command, env=env, stdout=log, stderr=subprocess.STDOUT, check=True, timeout=seconds + 60)
    finally:
        xvfb.send_signal(signal.SIGTERM)
        xvfb.wait()
    return folder


def read_log(path):
    frames = []
    with open(path) as f:
        for line in f:
            if line.startswith("#"):
                continue
            p = line.split()
            frames.append({"steady": float(p[1]), "leading": p[3] == "1", "song": float(p[4]), "device": float(p[7]),
                           "landing_at": float(p[9]), "landings": int(p[10])})
    return frames


def analyse(folder, detector_delay, period, last_click):
    frames = read_log(os.path.join(folder, "timing.log"))
    clocked = [f for f in frames if f["device"] >= 0]
    if not clocked:
        fail("the audio device does not report its clock (ALC_SOFT_device_clock)")
    # The wave back end mixes on the steady clock from its start: its clock never runs ahead of
    # the steady time since then, and catches up with it at each mix.
    wave_start = min(f["steady"] - f["device"] for f in clocked)
    landings = []
    for before, after in zip(frames, frames[1:]):
        # Landings after the last click (the final hop) have no click to meet; the game's own
        # sound effects there must not stand in for one.
        if after["landings"] > before["landings"] and 0 <= before["landing_at"] <= last_click + period / 4:
            landings.append(before["landing_at"])
    led = [f for f in frames if f["leading"]]
    if len(landings) < 20:
        fail(f"{folder}: only {len(landings)} landings (did the bot play?)")
    heard = sorted(o - detector_delay for o in onsets(os.path.join(folder, "audio.wav"), folder))
    errors = []
    for landing in landings:
        # The frame whose song clock is nearest the landing, and the real moment the clock says
        # the landing is heard (the clock runs at the rate of real time between frames).
        frame = min(led, key=lambda f: abs(f["song"] - landing))
        real = frame["steady"] + (landing - frame["song"])
        at = real - wave_start
        onset = nearest(heard, at)
        if onset is not None and abs(onset - at) < period / 2:
            errors.append((at - onset) * 1000)
    if len(errors) < len(landings) * 0.9:
        fail(f"{folder}: only {len(errors)} of {len(landings)} landings have a click within half a beat")
    absolute = [abs(e) for e in errors]
    steps = [b["steady"] - a["steady"] for a, b in zip(frames, frames[1:])]
    return {"landings": len(errors), "median_abs_ms": statistics.median(absolute), "max_abs_ms": max(absolute),
            "mean_ms": statistics.mean(errors), "frames": len(frames),
            "fps": len(steps) / sum(steps) if steps else 0, "longest_frame_ms": max(steps) * 1000 if steps else 0}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build/release", help="build folder holding app/starhop")
    parser.add_argument("--starhop", help="the game's executable (default: BUILD/app/starhop)")
    parser.add_argument("--runs", default="plain,hitch,cap30", help="comma-separated: " + ",".join(RUNS))
    parser.add_argument("--seconds", type=float, default=180, help="song length")
    parser.add_argument("--period", type=float, default=0.5, help="seconds between clicks")
    parser.add_argument("--offset-ms", type=int, default=-6,
                        help="the game's audio offset: the wave back end writes straight to its file, yet OpenAL "
                             "Soft reports its usual output latency (6 ms with this configuration); a player's "
                             "calibration would store the same correction")
    parser.add_argument("--analyse", metavar="DIR", help="only analyse the runs kept in DIR by an earlier --keep")
    parser.add_argument("--keep", help="keep the captured sound and logs in this folder")
    args = parser.parse_args()
    for tool in ("Xvfb", "aubioonset", "sox", "oggenc", "oggdec"):
        need(tool)
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    starhop = args.starhop or os.path.join(repo, args.build, "app", "starhop")
    if not os.access(starhop, os.X_OK):
        fail(f"{starhop} is not built")
    if args.analyse:
        delay = float(open(os.path.join(args.analyse, "detector_delay")).read())
        for name in args.runs.split(","):
            r = analyse(os.path.join(args.analyse, name), delay, args.period, click_times(args.seconds, args.period, 1.0)[-1])
            print(name, {k: round(v, 2) if isinstance(v, float) else v for k, v in r.items()})
        return
    work = args.keep or tempfile.mkdtemp(prefix="timing-check-")
    os.makedirs(work, exist_ok=True)
    assets, delay = prepare_assets(repo, work, args.seconds, args.period, lead_in=1.0)
    with open(os.path.join(work, "detector_delay"), "w") as f:
        f.write(repr(delay))
    print(f"song: {args.seconds:g} s metronome, a click every {args.period:g} s; detector delay {delay * 1000:.2f} ms; "
          f"audio offset {args.offset_ms} ms")
    ok = True
    for name in args.runs.split(","):
        if name not in RUNS:
            fail(f"unknown run {name!r}; runs are {', '.join(RUNS)}")
        folder = play(starhop, assets, work, name, RUNS[name], args.seconds + 6, args.offset_ms)
        r = analyse(folder, delay, args.period, click_times(args.seconds, args.period, 1.0)[-1])
        passed = r["median_abs_ms"] <= MEDIAN_LIMIT_MS and r["max_abs_ms"] <= MAX_LIMIT_MS
        ok = ok and passed
        print(f"{name:6s} landings {r['landings']:4d}  median |landing-onset| {r['median_abs_ms']:.2f} ms  "
              f"max {r['max_abs_ms']:.2f} ms  mean {r['mean_ms']:+.2f} ms  {r['fps']:.0f} fps  "
              f"longest frame {r['longest_frame_ms']:.0f} ms  {'ok' if passed else 'MISSED'}")
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
