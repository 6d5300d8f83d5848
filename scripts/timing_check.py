#!/usr/bin/env python3
"""Measures the window's timing as the player perceives it, on real output.

Runs the desktop game under Xvfb with OpenAL Soft's wave back end (which writes the mixed sound
to a WAV file at the real playback pace) on a metronome song played by the bot, with a per-frame
timing log (STARHOP_TIMING_LOG). The song is a click (a 2 kHz burst) every --period seconds; the
Perfect, Good and diamond sounds are swapped for a low 300 Hz burst and the other effects for
silence, so that the judgement sounds and the clicks can be told apart by band in the captured
sound. Then, per run:

- judgement sound: each low burst in the capture against the click nearest it, less the output
  latency the device reports (the game plays a sound when the player hears the beat, and the
  wave device writes it that latency before the player would hear it);
- landing frame: each frame that landed a hop, from its start on the steady clock, against the
  click of that landing as the player hears it (its place in the capture plus the latency); it
  lands on the frame that reaches the landing, so 0 to one frame late;
- pauses and the continue: the judgement sound's median in each stretch between them, against
  the first stretch's.

Runs: plain, hitch (a 100 ms stall every 20 s), cap30 (30 frames a second), pauses (two pauses
with the Escape key, each resumed with Escape and its count-in) and continue (the runner dies
and takes the continue). Each run's line gives the median and the maximum of the judgement
sound's and the landing frame's errors. It exits non-zero when a run's judgement median is more
than 5 ms from the beat plus the latency, a pause or the continue moves it by more than 2 ms, or
a hop lands a frame early by the game's own clock.

    scripts/timing_check.py [--build build/release] [--runs plain,hitch,cap30,pauses,continue]
                            [--seconds 75] [--keep DIR] [--analyse DIR]

It plays minutes of real-time audio, so it is not part of the test suite. Needs Xvfb, xdotool,
aubio-tools, sox and vorbis-tools (scripts/install-deps.sh --timing installs them).
"""
import argparse
import bisect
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
JUDGEMENT_MEDIAN_LIMIT_MS = 5.0
PAUSE_SHIFT_LIMIT_MS = 2.0
LEAD_IN = 1.0
WINDOW = "360x640"
# Each run: environment, arguments, and keys sent to the window at seconds after the start.
RUNS = {
    "plain": {"env": {}, "args": [], "keys": []},
    "hitch": {"env": {"STARHOP_HITCH": "20:100"}, "args": [], "keys": []},
    "cap30": {"env": {}, "args": ["--frame-cap", "30"], "keys": []},
    "pauses": {"env": {}, "args": [], "keys": [(22.0, "Escape"), (24.5, "Escape"), (44.0, "Escape"), (47.0, "Escape")]},
    "continue": {"env": {"STARHOP_TIMING_DEATH": "30"}, "args": [], "keys": []},
}
# Seconds a run lasts beyond the song: the start, pauses with their count-ins, a continue.
RUN_SLACK = {"plain": 8, "hitch": 8, "cap30": 8, "pauses": 22, "continue": 22}


def fail(message):
    print("timing-check: " + message, file=sys.stderr)
    sys.exit(2)


def need(tool):
    if shutil.which(tool) is None:
        fail(f"{tool} is missing (scripts/install-deps.sh --timing installs it)")


def click_times(seconds, period):
    count = int((seconds - LEAD_IN - 1.0) / period)
    return [round(LEAD_IN + i * period, 6) for i in range(count)]


def burst(frequency, seconds, decay, rise_seconds):
    """A tone burst with a short raised-cosine rise: a sharp onset that stays in its own band."""
    rise = max(1, int(rise_seconds * RATE))
    return [math.sin(2 * math.pi * frequency * n / RATE) * (0.5 - 0.5 * math.cos(math.pi * min(1.0, n / rise)))
            * math.exp(-n / (decay * RATE)) for n in range(int(seconds * RATE))]


def write_wav(path, seconds, events):
    """16-bit mono WAV holding each (start, samples, gain) event."""
    total = int(seconds * RATE)
    samples = [0.0] * total
    for start_seconds, shape, gain in events:
        start = round(start_seconds * RATE)
        for n, value in enumerate(shape):
            if 0 <= start + n < total:
                samples[start + n] += gain * value
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, v)) * 32767)) for v in samples))


def to_ogg(wav, ogg):
    subprocess.run(["oggenc", "-Q", "-q", "8", "-o", ogg, wav], check=True)


def onsets(path, work, band):
    """Onset times in seconds of one band of the sound ("high": the clicks, "low": the judgements)."""
    filtered = os.path.join(work, f"{os.path.basename(path)}.{band}.wav")
    # Steep filters: the click's 2 kHz must not reach the low band, nor the 250 Hz the high one.
    shape = ["sinc", "1200"] if band == "high" else ["sinc", "-500"]
    subprocess.run(["sox", path, "-r", str(RATE), "-c", "1", filtered, *shape], check=True)
    result = subprocess.run(["aubioonset", "-i", filtered, "-O", "energy", "-H", "32", "-B", "256", "-t", "0.3",
                             "-M", "0.15"], check=True, capture_output=True, text=True)
    return sorted(float(line) for line in result.stdout.split() if line.strip())


def nearest(sorted_values, x):
    i = bisect.bisect_left(sorted_values, x)
    best = None
    for j in (i - 1, i):
        if 0 <= j < len(sorted_values) and (best is None or abs(sorted_values[j] - x) < abs(best - x)):
            best = sorted_values[j]
    return best


def detector_delay(work, name, band, shape, times, seconds):
    """The onset detector's own delay on `shape`, measured where its times are known."""
    wav = os.path.join(work, f"{name}.wav")
    write_wav(wav, seconds, [(t, shape, 0.8) for t in times])
    ogg = os.path.join(work, f"{name}.ogg")
    to_ogg(wav, ogg)
    decoded = os.path.join(work, f"{name}_decoded.wav")
    subprocess.run(["oggdec", "-Q", "-o", decoded, ogg], check=True)
    found = onsets(decoded, work, band)
    delays = [o - nearest(times, o) for o in found if abs(o - nearest(times, o)) < 0.1]
    if len(delays) < len(times) * 0.9:
        fail(f"aubioonset finds {len(delays)} of {len(times)} {name} onsets")
    return statistics.median(delays)


def prepare_assets(repo, work, song_seconds, period):
    assets = os.path.join(work, "assets")
    shutil.copytree(os.path.join(repo, "assets"), assets)
    clicks = click_times(song_seconds, period)
    click = burst(2000, 0.03, 0.004, 0.002)
    judgement = burst(250, 0.06, 0.02, 0.002)
    wav = os.path.join(work, "metronome.wav")
    write_wav(wav, song_seconds, [(t, click, 0.8) for t in clicks])
    to_ogg(wav, os.path.join(assets, "songs", "timing_check.ogg"))
    # The judgement sounds become one low burst; every other effect is silent.
    sounds = os.path.join(assets, "sounds")
    burst_wav = os.path.join(work, "judgement.wav")
    write_wav(burst_wav, 0.2, [(0.0, judgement, 0.9)])
    silent_wav = os.path.join(work, "silent.wav")
    write_wav(silent_wav, 0.2, [])
    for name in os.listdir(sounds):
        if name.endswith(".ogg"):
            source = burst_wav if name in ("perfect.ogg", "good.ogg", "diamond.ogg") else silent_wav
            to_ogg(source, os.path.join(sounds, name))
    catalogue_path = os.path.join(assets, "songs", "catalogue.json")
    with open(catalogue_path) as f:
        catalogue = json.load(f)
    song = catalogue["songs"][0]
    song.update({"s_Name": "Timing Check", "audio": "songs/timing_check.ogg", "distanceBeat": period * 0.8,
                 "s_TimeBeat": "#".join(f"{t:g}" for t in clicks[1:])})
    song.pop("gainDb", None)
    with open(catalogue_path, "w") as f:
        json.dump(catalogue, f)
    high = detector_delay(work, "clicks", "high", click, clicks[:60], min(song_seconds, LEAD_IN + 31))
    low = detector_delay(work, "bursts", "low", judgement, [0.5 + 0.7 * i for i in range(40)], 29)
    return assets, high, low


def free_display():
    # Away from the numbers other tools start at, so that two runs at once do not race for one.
    first = 400 + os.getpid() % 200
    for n in list(range(first, 600)) + list(range(400, first)):
        if not os.path.exists(f"/tmp/.X{n}-lock") and not os.path.exists(f"/tmp/.X11-unix/X{n}"):
            return n
    fail("no free X display number")


def send_keys(display, pid, keys, started):
    """Presses each (seconds, key) on the game's window at its time."""
    env = dict(os.environ, DISPLAY=f":{display}")
    window = None
    for at, key in keys:
        while time.time() - started < at:
            time.sleep(0.005)
        if window is None:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], capture_output=True,
                                   text=True, env=env).stdout.split()
            window = found[-1] if found else None
        if window is not None:
            subprocess.run(["xdotool", "key", "--window", window, key], env=env, check=False)


def play(starhop, assets, work, name, run, seconds):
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
        # A small window at the fastest quality: software GL under Xvfb is slow, and what is
        # measured is the timing, not the picture.
        command = [starhop, "--song", "0", "--autoplay", "--quit-after", str(seconds), "--assets", assets,
                   "--data-dir", os.path.join(folder, "data"), "--audio-offset-ms", "0", "--visual-offset-ms", "0",
                   "--window", WINDOW, "--quality", "0", *run["args"]]
        with open(os.path.join(folder, "game.log"), "w") as log:
            started = time.time()
            game = subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT)
            send_keys(display, game.pid, run["keys"], started)
            try:
                code = game.wait(timeout=seconds + 60)
            except subprocess.TimeoutExpired:
                game.kill()
                game.wait()
                fail(f"{name}: the game did not quit after {seconds:g} s (see {folder}/game.log)")
            if code != 0:
                fail(f"{name}: the game exited with {code} (see {folder}/game.log)")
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
            frames.append({"steady": float(p[1]), "leading": p[3] == "1", "song": float(p[4]),
                           "latency": float(p[6]), "device": float(p[7]), "run": float(p[8]),
                           "landing_at": float(p[9]), "landings": int(p[10]), "start": float(p[11]),
                           "judged": int(p[12])})
    return frames


def summary(values):
    if not values:
        return {"n": 0, "median": float("nan"), "max": float("nan")}
    return {"n": len(values), "median": statistics.median(values), "max": max(values, key=abs)}


def analyse(folder, delays, period, clicks):
    frames = read_log(os.path.join(folder, "timing.log"))
    clocked = [f for f in frames if f["device"] >= 0]
    if not clocked:
        fail("the audio device does not report its clock (ALC_SOFT_device_clock)")
    # The wave back end mixes on the steady clock from its start: its clock never runs ahead of
    # the steady time since then, and catches up with it at each mix.
    wave_start = min(f["steady"] - f["device"] for f in clocked)
    led = [f for f in frames if f["leading"]]
    if not led:
        fail(f"{folder}: the song never led the game")
    latency = statistics.median(f["latency"] for f in led)
    capture = os.path.join(folder, "audio.wav")
    heard_clicks = [o - delays["high"] for o in onsets(capture, folder, "high")]
    judgements = [o - delays["low"] for o in onsets(capture, folder, "low")]

    # Where the song stopped leading (a pause, a death): the stretches the judgements fall in.
    breaks = [b["steady"] - wave_start for a, b in zip(led, led[1:]) if b["steady"] - a["steady"] > 0.5]
    judgement_errors = []
    stretches = [[] for _ in range(len(breaks) + 1)]
    for j in judgements:
        c = nearest(heard_clicks, j - latency)
        if c is None or abs(j - latency - c) > period / 2:
            continue
        error = (j - c - latency) * 1000
        judgement_errors.append(error)
        stretches[bisect.bisect_left(breaks, j)].append(error)
    medians = [statistics.median(s) for s in stretches if len(s) >= 5]
    shift = max((abs(m - medians[0]) for m in medians[1:]), default=0.0)

    landing_errors = []
    early_by_clock = 0
    last_click = clicks[-1] + period / 4
    for before, after in zip(frames, frames[1:]):
        if after["landings"] <= before["landings"] or not 0 <= before["landing_at"] <= last_click:
            continue
        if after["run"] + 1e-4 < before["landing_at"]:
            early_by_clock += 1
        # The click of this landing as the player hears it, on the steady clock.
        c = nearest(heard_clicks, after["start"] - wave_start - latency)
        if c is not None and abs(after["start"] - wave_start - latency - c) < period / 2:
            landing_errors.append((after["start"] - wave_start - c - latency) * 1000)
    steps = [b["start"] - a["start"] for a, b in zip(frames, frames[1:]) if b["start"] > a["start"]]
    return {"judgement": summary(judgement_errors), "landing": summary(landing_errors), "pause_shift_ms": shift,
            "stretches": len(medians), "early_by_clock": early_by_clock, "latency_ms": latency * 1000,
            "fps": len(steps) / sum(steps) if steps else 0, "judgements_in_capture": len(judgements),
            "judged_by_game": frames[-1]["judged"], "last_run_clock": frames[-1]["run"]}


def verdict(name, r, seconds):
    problems = []
    if r["last_run_clock"] < seconds - LEAD_IN - 3:
        problems.append(f"the run stopped at {r['last_run_clock']:.1f} s (the bot died: too few frames a second?)")
    if r["judgement"]["n"] < 20:
        problems.append(f"only {r['judgement']['n']} judgement sounds found")
    elif abs(r["judgement"]["median"]) > JUDGEMENT_MEDIAN_LIMIT_MS:
        problems.append(f"judgement median {r['judgement']['median']:+.2f} ms")
    if name in ("pauses", "continue") and r["stretches"] < 2:
        problems.append("no stretch after the pause or continue to compare")
    if r["pause_shift_ms"] > PAUSE_SHIFT_LIMIT_MS:
        problems.append(f"moved {r['pause_shift_ms']:.2f} ms after a pause or continue")
    if r["early_by_clock"]:
        problems.append(f"{r['early_by_clock']} hops landed a frame early")
    return problems


def print_table(results):
    print(f"{'run':9s} {'fps':>4s} {'latency':>8s} | {'judgement sound - (beat + latency), ms':^34s} | "
          f"{'landing frame - heard landing, ms':^30s} | {'pause shift':>11s}  verdict")
    print(f"{'':9s} {'':>4s} {'':>8s} | {'n':>5s} {'median':>9s} {'max':>9s} {'':8s} | {'n':>5s} {'median':>9s} "
          f"{'max':>9s} {'':5s} | {'':>11s}")
    for name, r, problems in results:
        j, l = r["judgement"], r["landing"]
        print(f"{name:9s} {r['fps']:4.0f} {r['latency_ms']:6.1f}ms | {j['n']:5d} {j['median']:+9.2f} {j['max']:+9.2f} "
              f"{'':8s} | {l['n']:5d} {l['median']:+9.2f} {l['max']:+9.2f} {'':5s} | {r['pause_shift_ms']:8.2f} ms  "
              f"{'ok' if not problems else 'MISSED: ' + '; '.join(problems)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build/release", help="build folder holding app/starhop")
    parser.add_argument("--starhop", help="the game's executable (default: BUILD/app/starhop)")
    parser.add_argument("--runs", default=",".join(RUNS), help="comma-separated: " + ",".join(RUNS))
    parser.add_argument("--seconds", type=float, default=75, help="song length")
    parser.add_argument("--period", type=float, default=0.5, help="seconds between clicks")
    parser.add_argument("--analyse", metavar="DIR", help="only analyse the runs kept in DIR by an earlier --keep")
    parser.add_argument("--keep", help="keep the captured sound and logs in this folder")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "aubioonset", "sox", "oggenc", "oggdec"):
        need(tool)
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    starhop = args.starhop or os.path.join(repo, args.build, "app", "starhop")
    names = args.runs.split(",")
    for name in names:
        if name not in RUNS:
            fail(f"unknown run {name!r}; runs are {', '.join(RUNS)}")
    clicks = click_times(args.seconds, args.period)
    if args.analyse:
        with open(os.path.join(args.analyse, "detector_delays.json")) as f:
            delays = json.load(f)
        results = []
        for name in names:
            r = analyse(os.path.join(args.analyse, name), delays, args.period, clicks)
            results.append((name, r, verdict(name, r, args.seconds)))
        print_table(results)
        sys.exit(0 if all(not p for _, _, p in results) else 1)
    if not os.access(starhop, os.X_OK):
        fail(f"{starhop} is not built")
    work = args.keep or tempfile.mkdtemp(prefix="timing-check-")
    os.makedirs(work, exist_ok=True)
    assets, high, low = prepare_assets(repo, work, args.seconds, args.period)
    delays = {"high": high, "low": low}
    with open(os.path.join(work, "detector_delays.json"), "w") as f:
        json.dump(delays, f)
    print(f"song: {args.seconds:g} s metronome, a click every {args.period:g} s; detector delays: clicks "
          f"{high * 1000:.2f} ms, judgement bursts {low * 1000:.2f} ms; offsets 0 ms")
    results = []
    for name in names:
        folder = play(starhop, assets, work, name, RUNS[name], args.seconds + RUN_SLACK[name])
        r = analyse(folder, delays, args.period, clicks)
        results.append((name, r, verdict(name, r, args.seconds)))
    print_table(results)
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(0 if all(not p for _, _, p in results) else 1)


if __name__ == "__main__":
    main()
