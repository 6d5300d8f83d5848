#!/usr/bin/env python3
"""Remakes the game's songs from the generator's seeds: MIDI, content files, audio, catalogue.

    scripts/make_songs.py                 # everything, into assets/songs/
    scripts/make_songs.py --check-only    # only the onset check of the committed audio
    scripts/make_songs.py --check-loudness  # only the loudness check of the committed audio
    scripts/make_songs.py --charts-only   # only the charts, moods and prices, from the committed files

For every song of tools/songs/songs.py it
1. composes the song (tools/songs/song_generator.py) and writes the arrangement
   assets/songs/<stem>.mid and the chart MIDI;
2. encrypts the chart into the content file assets/songs/<stem>.bin (starhop-content encrypt);
3. takes the beat-time text of the song's chart band from the content file (starhop-content beats);
4. renders the arrangement with FluidSynth and the General MIDI sound font to 44.1 kHz stereo,
   trims the tail, normalises it to one loudness (EBU R128 integrated -14 LUFS, true peak at
   most -1 dBTP: a gain and a look-ahead limiter, tools/songs/normalise.py, measured by
   libebur128) and encodes assets/songs/<stem>.ogg (oggenc, fixed stream serial, so the same
   seeds give the same files). What the encoded file still misses of the target is the
   catalogue's "gainDb", which playback applies;
5. checks the audio independently: the Ogg is decoded by oggdec and run through aubioonset, and
   every beat of the text must have an onset within 10 ms. A systematic offset (the median) is
   taken out of the audio and the song rendered again, so the beat text stays the chart's own;
6. picks distanceBeat so the level's beat filter (starhop beatmap) keeps a playable density,
   does the same for the chart's other difficulty bands (the catalogue's "charts", which the
   player chooses between) and writes assets/songs/catalogue.json;
7. synthesises the sound effects (tools/songs/sound_effects.py) into assets/sounds/<name>.ogg.

Needs (Debian): fluidsynth fluid-soundfont-gm vorbis-tools aubio-tools libebur128-1 and, for
rendering, python3-numpy (run it with Debian's /usr/bin/python3), and the built tools
starhop-content and starhop (cmake --preset release && cmake --build --preset release).
The checks need only vorbis-tools with aubio-tools (onsets) or libebur128-1 (loudness).
"""
import argparse
import bisect
import concurrent.futures
import json
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import wave

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tools" / "songs"))
import loudness  # noqa: E402
import song_generator  # noqa: E402
import sound_effects  # noqa: E402
from songs import SONGS  # noqa: E402

SOUND_FONT = pathlib.Path("/usr/share/sounds/sf2/FluidR3_GM.sf2")
RATE = 44100
OGG_QUALITY = "3"
TAIL_SECONDS = 2.5  # kept after the closing chord, faded out
FADE_SECONDS = 1.5
TOLERANCE = 0.010
REQUIRED_SHARE = 0.95
# Jumps the level keeps: at least this many seconds apart on average, and at most.
MIN_MEAN_GAP, MAX_MEAN_GAP = 0.8, 2.2
EASY_MAX_MEAN_GAP = 6.0  # the easiest charts hop less often
# Music left after the final landing for the last hop, the fireworks and the result panel.
MIN_MUSIC_AFTER_LANDING = 3.0
# FluidSynth's output gain: low enough that no song clips in the 16-bit render; the loudness
# comes from the normalisation afterwards.
RENDER_GAIN = "0.2"
# The limiter's ceiling before encoding: Vorbis puts up to about 0.4 dB on the true peak.
LIMITER_CEILING_DBTP = -1.6


class PipelineError(Exception):
    pass


def need(program, package):
    if shutil.which(program) is None:
        raise PipelineError(f"{program} not found: install the Debian package {package}")


def run(args, **kwargs):
    result = subprocess.run(args, capture_output=True, text=True, **kwargs)
    if result.returncode != 0:
        raise PipelineError(f"{' '.join(map(str, args))} failed: {result.stderr.strip() or result.stdout.strip()}")
    return result.stdout


def tool(build, name):
    path = build / ("tools" if name == "starhop-content" else "app") / name
    if not path.is_file():
        raise PipelineError(f"{path} not built: cmake --preset release && cmake --build --preset release")
    return path


def read_wav(path):
    with wave.open(str(path), "rb") as w:
        if w.getnchannels() != 2 or w.getsampwidth() != 2 or w.getframerate() != RATE:
            raise PipelineError(f"{path}: expected 16-bit stereo at {RATE} Hz")
        return w.readframes(w.getnframes())


def write_wav(path, frames):
    with wave.open(str(path), "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def shape_audio(frames, seconds, shift):
    """Cuts `shift` seconds off the front (a late sound font attack), keeps `seconds` of music
    plus the tail, fades the tail out."""
    import array

    samples = array.array("h", frames)
    start = max(0, round(shift * RATE)) * 2
    end = min(len(samples), start + round((seconds + TAIL_SECONDS) * RATE) * 2)
    samples = samples[start:end]
    fade = round(FADE_SECONDS * RATE)
    total = len(samples) // 2
    for i in range(max(0, total - fade), total):
        gain = (total - i) / fade
        samples[2 * i] = int(samples[2 * i] * gain)
        samples[2 * i + 1] = int(samples[2 * i + 1] * gain)
    return samples.tobytes()


def onset_offsets(ogg, beats, work):
    """For every beat, the signed distance to the nearest onset aubio finds in the decoded Ogg."""
    decoded = work / (ogg.stem + ".check.wav")
    run(["oggdec", "-Q", "-o", str(decoded), str(ogg)])
    onsets = [float(x) for x in run(["aubioonset", "-i", str(decoded)]).split()]
    decoded.unlink()
    if not onsets:
        raise PipelineError(f"{ogg}: aubioonset found no onsets")
    out = []
    for beat in beats:
        i = bisect.bisect_left(onsets, beat)
        out.append(min((onsets[j] - beat for j in (i - 1, i) if 0 <= j < len(onsets)), key=abs))
    return out


def onset_report(name, offsets):
    near = sum(1 for o in offsets if abs(o) <= TOLERANCE)
    absolute = sorted(abs(o) for o in offsets)
    return {
        "song": name,
        "beats": len(offsets),
        "within_10ms": near / len(offsets),
        "median_ms": statistics.median(offsets) * 1000,
        "p95_abs_ms": absolute[max(0, int(round(0.95 * len(absolute))) - 1)] * 1000,
    }


def decoded_loudness(ogg, work):
    """Loudness of an Ogg file as a player hears it: decoded by oggdec, measured by libebur128."""
    decoded = work / (ogg.stem + ".loudness.wav")
    run(["oggdec", "-Q", "-o", str(decoded), str(ogg)])
    try:
        return loudness.measure_wav(decoded)
    finally:
        decoded.unlink()


def render(recipe, midi, seconds, shift, ogg, work):
    """Renders, shapes, normalises and encodes the song; returns the loudness of the Ogg file."""
    try:
        import normalise  # numpy: only rendering needs it
    except ImportError as error:
        raise PipelineError(f"{error}: install the Debian package python3-numpy and run with /usr/bin/python3")
    raw = work / (recipe["stem"] + ".raw.wav")
    run(["fluidsynth", "-ni", "-q", "-F", str(raw), "-r", str(RATE), "-g", RENDER_GAIN, str(SOUND_FONT), str(midi)])
    shaped_frames = shape_audio(read_wav(raw), seconds, shift)
    raw.unlink()
    shaped = work / (recipe["stem"] + ".wav")
    ceiling = LIMITER_CEILING_DBTP
    for _ in range(3):
        frames, _ = normalise.normalise(shaped_frames, RATE, ceiling)
        write_wav(shaped, frames)
        run(["oggenc", "-Q", "-q", OGG_QUALITY, "-s", str(1000 + recipe["seed"]), "-o", str(ogg), str(shaped)])
        measured = decoded_loudness(ogg, work)
        if measured.true_peak <= loudness.PEAK_CEILING_DBTP:
            break
        ceiling -= measured.true_peak - loudness.PEAK_CEILING_DBTP + 0.1  # the encoder overshot
    else:
        raise PipelineError(f"true peak {measured.true_peak:.2f} dBTP stays above {loudness.PEAK_CEILING_DBTP} dBTP")
    shaped.unlink()
    return measured


def gain_db_for(measured):
    """The playback gain that takes the encoded song the rest of the way to the target, never
    past the true-peak ceiling."""
    gain = loudness.TARGET_LUFS - measured.integrated
    gain = min(gain, loudness.PEAK_CEILING_DBTP - measured.true_peak)
    return round(gain, 2) + 0.0  # no "-0.0" in the catalogue


def choose_distance(starhop, beats_text, music_seconds, max_mean_gap=MAX_MEAN_GAP):
    """The smallest distanceBeat whose kept jumps are spaced playably, with music after the
    final landing."""
    for tenth in range(3, 16):
        distance = tenth / 10
        report = json.loads(run([str(starhop), "beatmap", "--distance", str(distance), beats_text]))
        gaps = report["gaps"][1:]
        if not gaps:
            continue
        mean = sum(gaps) / len(gaps)
        if MIN_MEAN_GAP <= mean <= max_mean_gap:
            if report["landings"][-1] + MIN_MUSIC_AFTER_LANDING > music_seconds:
                raise PipelineError(f"final landing {report['landings'][-1]:.2f} s is too close to the end")
            return distance, len(report["accepted"]), mean
    raise PipelineError("no distanceBeat gives a playable jump density")


def other_charts(content_tool, starhop, content, own_band, music_seconds):
    """The beat-time text and jump distance of every other band of the chart that makes a level of
    its own: easier bands may be sparser than the song's own, a band with the same beats as one
    already offered is left out."""
    texts = {run([str(content_tool), "beats", "--difficulty", own_band, str(content)]).strip()}
    charts = {}
    for band in song_generator.BANDS:
        if band == own_band:
            continue
        text = run([str(content_tool), "beats", "--difficulty", band, str(content)]).strip()
        if text.count("#") < 8 or text in texts:
            continue
        try:
            distance, _, _ = choose_distance(starhop, text, music_seconds, EASY_MAX_MEAN_GAP)
        except PipelineError:
            continue
        texts.add(text)
        charts[band] = {"s_TimeBeat": text, "distanceBeat": distance}
    return charts


def recipe_extras(recipe):
    extras = {"mood": recipe["mood"]}
    if recipe.get("price"):
        extras["price"] = recipe["price"]
    return extras


def refresh_charts(build, out):
    """Rewrites the charts, moods and prices of the committed catalogue from its content files."""
    content_tool, starhop = tool(build, "starhop-content"), tool(build, "starhop")
    path = out / "catalogue.json"
    catalogue = json.loads(path.read_text())
    for entry, recipe in zip(catalogue["songs"], SONGS):
        entry.update(recipe_extras(recipe))
        entry["charts"] = other_charts(content_tool, starhop, out / entry["name_bin"], entry["difficulty"],
                                       entry["seconds"])
        print(f"{entry['s_Name']}: charts {', '.join(entry['charts'])}", flush=True)
    path.write_text(json.dumps(catalogue, indent=2) + "\n")


def make_song(recipe, build, out, work):
    content_tool, starhop = tool(build, "starhop-content"), tool(build, "starhop")
    arrangement, chart, facts = song_generator.generate(recipe)
    midi = out / (recipe["stem"] + ".mid")
    midi.write_bytes(arrangement)
    chart_midi = work / (recipe["stem"] + "_chart.mid")
    chart_midi.write_bytes(chart)
    content = out / (recipe["stem"] + ".bin")
    run([str(content_tool), "encrypt", str(chart_midi), str(content)])
    beats_text = run([str(content_tool), "beats", "--difficulty", recipe["band"], str(content)]).strip()
    beats = [float(x) for x in beats_text.split("#")]
    # Rendered and checked in the work folder; only a song that passed replaces the shipped file.
    ogg = work / (recipe["stem"] + ".ogg")
    measured = render(recipe, midi, facts["seconds"], 0.0, ogg, work)
    shift = statistics.median(onset_offsets(ogg, beats, work))
    if abs(shift) > 0.0005:  # take the systematic part out of the audio and render again
        measured = render(recipe, midi, facts["seconds"], shift, ogg, work)
    report = onset_report(recipe["name"], onset_offsets(ogg, beats, work))
    report["shift_ms"] = shift * 1000
    if report["within_10ms"] < REQUIRED_SHARE:
        raise PipelineError(f"only {report['within_10ms'] * 100:.1f} % of beats have an onset within 10 ms")
    music_seconds = facts["seconds"] + TAIL_SECONDS
    distance, jumps, mean_gap = choose_distance(starhop, beats_text, music_seconds)
    entry = {
        "s_Name": recipe["name"],
        "name_bin": content.name,
        "typeSong": recipe["kind"],
        "s_TimeBeat": beats_text,
        "distanceBeat": distance,
        "audio": "songs/" + ogg.name,
        "bpm": recipe["bpm"],
        "seconds": round(music_seconds, 2),
        "difficulty": recipe["band"],
        "gainDb": gain_db_for(measured),
    }
    if recipe.get("safeOpeningStars"):
        entry["safeOpeningStars"] = recipe["safeOpeningStars"]
    entry.update(recipe_extras(recipe))
    entry["charts"] = other_charts(content_tool, starhop, content, recipe["band"], music_seconds)
    report.update({"lufs": measured.integrated, "dbtp": measured.true_peak})
    report.update({"jumps": jumps, "mean_gap_s": mean_gap, "distanceBeat": distance,
                   "bytes": ogg.stat().st_size, "sections": "/".join(facts["sections"])})
    shutil.move(str(ogg), str(out / ogg.name))
    return entry, report


def make_sounds(out, work):
    out.mkdir(parents=True, exist_ok=True)
    for serial, name in enumerate(sound_effects.EFFECTS):
        wav = work / (name + ".wav")
        with wave.open(str(wav), "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(sound_effects.RATE)
            w.writeframes(sound_effects.render(name))
        run(["oggenc", "-Q", "-q", "4", "-s", str(2000 + serial), "-o", str(out / (name + ".ogg")), str(wav)])
        wav.unlink()


def check_only(out, jobs):
    catalogue = json.loads((out / "catalogue.json").read_text())

    def check(song):
        beats = [float(x) for x in song["s_TimeBeat"].split("#")]
        return onset_report(song["s_Name"], onset_offsets(out.parent / song["audio"], beats, work))

    with tempfile.TemporaryDirectory() as temp, concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        work = pathlib.Path(temp)
        return list(pool.map(check, catalogue["songs"]))


def check_loudness(out, jobs):
    """Every shipped song as it plays (decoded, plus its catalogue gain) within TOLERANCE_LU of the
    target, its true peak at most the ceiling."""
    catalogue = json.loads((out / "catalogue.json").read_text())

    def check(song):
        measured = decoded_loudness(out.parent / song["audio"], work)
        gain = float(song.get("gainDb", 0.0))
        return {"song": song["s_Name"], "file_lufs": measured.integrated, "gain_db": gain,
                "lufs": measured.integrated + gain, "dbtp": measured.true_peak + gain}

    with tempfile.TemporaryDirectory() as temp, concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        work = pathlib.Path(temp)
        return list(pool.map(check, catalogue["songs"]))


def loudness_failures(reports):
    return [f"{r['song']} ({r['lufs']:.2f} LUFS, {r['dbtp']:.2f} dBTP)" for r in reports
            if abs(r["lufs"] - loudness.TARGET_LUFS) > loudness.TOLERANCE_LU or r["dbtp"] > loudness.PEAK_CEILING_DBTP]


def print_loudness_table(reports):
    print(f"{'song':18} {'file LUFS':>9} {'gainDb':>6} {'LUFS':>7} {'dBTP':>6}")
    for r in reports:
        print(f"{r['song']:18} {r['file_lufs']:9.2f} {r['gain_db']:6.2f} {r['lufs']:7.2f} {r['dbtp']:6.2f}")


def print_table(reports):
    print(f"{'song':18} {'beats':>5} {'within 10 ms':>12} {'median ms':>9} {'p95 |ms|':>8}")
    for r in reports:
        print(f"{r['song']:18} {r['beats']:5d} {r['within_10ms'] * 100:11.1f}% {r['median_ms']:9.2f} {r['p95_abs_ms']:8.2f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", type=pathlib.Path, default=ROOT / "build" / "release", help="build folder of the tools")
    parser.add_argument("--out", type=pathlib.Path, default=ROOT / "assets" / "songs", help="where the songs go")
    parser.add_argument("--check-only", action="store_true", help="only check the committed audio against its beats")
    parser.add_argument("--check-loudness", action="store_true",
                        help=f"only check that every committed song plays within {loudness.TOLERANCE_LU} LU of "
                             f"{loudness.TARGET_LUFS} LUFS, true peak at most {loudness.PEAK_CEILING_DBTP} dBTP")
    parser.add_argument("--charts-only", action="store_true",
                        help="only rewrite the catalogue's charts, moods and prices from the committed content files")
    parser.add_argument("--skip-missing-tools", action="store_true",
                        help="exit with 77 (skipped) when a tool of the check is not installed")
    parser.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 1))
    args = parser.parse_args()
    try:
        if args.charts_only:
            refresh_charts(args.build, args.out)
            return 0
        if args.check_loudness:
            if args.skip_missing_tools and (shutil.which("oggdec") is None or not loudness.available()):
                print("make_songs: oggdec or libebur128 missing; check skipped")
                return 77
            need("oggdec", "vorbis-tools")
            reports = check_loudness(args.out, args.jobs)
            print_loudness_table(reports)
            failed = loudness_failures(reports)
            if failed:
                raise PipelineError(f"not within {loudness.TOLERANCE_LU} LU of {loudness.TARGET_LUFS} LUFS or "
                                    f"above {loudness.PEAK_CEILING_DBTP} dBTP: " + ", ".join(failed))
            return 0
        if args.skip_missing_tools and (shutil.which("oggdec") is None or shutil.which("aubioonset") is None):
            print("make_songs: oggdec or aubioonset missing; check skipped")
            return 77
        need("oggdec", "vorbis-tools")
        need("aubioonset", "aubio-tools")
        if args.check_only:
            reports = check_only(args.out, args.jobs)
        else:
            need("fluidsynth", "fluidsynth")
            need("oggenc", "vorbis-tools")
            if not SOUND_FONT.is_file():
                raise PipelineError(f"{SOUND_FONT} not found: install the Debian package fluid-soundfont-gm")
            args.out.mkdir(parents=True, exist_ok=True)
            with tempfile.TemporaryDirectory() as temp, concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
                work = pathlib.Path(temp)
                jobs = [pool.submit(make_song, recipe, args.build, args.out, work) for recipe in SONGS]
                make_sounds(args.out.parent / "sounds", work)
                results = []
                for recipe, job in zip(SONGS, jobs):
                    try:
                        results.append(job.result())
                    except PipelineError as error:
                        raise PipelineError(f"song \"{recipe['name']}\": {error}") from error
                    print(f"made {recipe['name']}", flush=True)
            songs = []
            for index, (entry, _) in enumerate(results):
                songs.append({"id": index, **entry})
            (args.out / "catalogue.json").write_text(json.dumps({"songs": songs}, indent=2) + "\n")
            reports = [report for _, report in results]
            for r in reports:
                print(f"{r['song']}: shift {r['shift_ms']:.2f} ms, {r['jumps']} jumps, mean gap {r['mean_gap_s']:.2f} s, "
                      f"distanceBeat {r['distanceBeat']}, {r['bytes'] / 1e6:.2f} MB, {r['lufs']:.2f} LUFS, "
                      f"{r['dbtp']:.2f} dBTP, {r['sections']}")
        print_table(reports)
        failed = [r["song"] for r in reports if r["within_10ms"] < REQUIRED_SHARE]
        if failed:
            raise PipelineError("fewer than 95 % of beats have an onset within 10 ms: " + ", ".join(failed))
    except PipelineError as error:
        print(f"make_songs: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
