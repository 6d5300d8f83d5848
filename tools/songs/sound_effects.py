"""Starhop's sound effects, synthesised from sine partials and seeded noise (no samples).

Each effect is a list of events (start seconds, kind, parameters) mixed into mono 16-bit
samples at 44.1 kHz; `render(name)` returns the samples as bytes.
"""
import array
import math
import random

RATE = 44100


def note_hz(midi):
    return 440.0 * 2 ** ((midi - 69) / 12)


def bell(out, start, midi, seconds, level, decay=8.0, partials=((1, 1.0), (2, 0.35), (3.01, 0.15))):
    f0 = note_hz(midi)
    first = int(start * RATE)
    for i in range(int(seconds * RATE)):
        t = i / RATE
        attack = min(1.0, t / 0.003)  # 3 ms: no click at the onset
        env = attack * math.exp(-decay * t)
        value = sum(a * math.sin(2 * math.pi * f0 * m * t) for m, a in partials)
        if first + i < len(out):
            out[first + i] += level * env * value


def noise(out, start, seconds, level, decay, smooth, seed):
    """Filtered noise: `smooth` near 1 is dark (a thump or crash), near 0 bright (a crackle)."""
    rng = random.Random(seed)
    first = int(start * RATE)
    low = 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        low = smooth * low + (1 - smooth) * rng.uniform(-1, 1)
        env = min(1.0, t / 0.002) * math.exp(-decay * t)
        if first + i < len(out):
            out[first + i] += level * env * low


def sweep(out, start, seconds, f_from, f_to, level):
    first = int(start * RATE)
    phase = 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        f = f_from * (f_to / f_from) ** (t / seconds)
        phase += 2 * math.pi * f / RATE
        env = min(1.0, t / 0.01) * (1 - t / seconds)
        if first + i < len(out):
            out[first + i] += level * env * math.sin(phase)


def click(out):
    bell(out, 0, 91, 0.06, 0.5, decay=70, partials=((1, 1.0), (1.5, 0.3)))
    noise(out, 0, 0.01, 0.25, 400, 0.3, 1)


def perfect(out):
    for k, midi in enumerate((84, 88, 91, 96)):
        bell(out, 0.045 * k, midi, 0.35, 0.32, decay=9)


def good(out):
    bell(out, 0, 81, 0.25, 0.4, decay=12)
    bell(out, 0.05, 84, 0.25, 0.3, decay=12)


def star(out):
    for k, midi in enumerate((88, 93, 100)):
        bell(out, 0.03 * k, midi, 0.2, 0.3, decay=16, partials=((1, 1.0), (2.76, 0.2)))


def diamond(out):
    for k, midi in enumerate((84, 91, 96, 100, 103)):
        bell(out, 0.04 * k, midi, 0.5, 0.26, decay=6, partials=((1, 1.0), (2.0, 0.3), (4.07, 0.12)))


def crash(out):
    noise(out, 0, 0.7, 0.9, 7, 0.93, 2)  # the body hitting
    noise(out, 0, 0.5, 0.35, 10, 0.2, 3)  # debris
    bell(out, 0, 36, 0.4, 0.6, decay=9, partials=((1, 1.0), (1.47, 0.4)))


def continue_(out):
    sweep(out, 0, 0.35, 300, 900, 0.35)
    for k, midi in enumerate((72, 76, 79, 84)):
        bell(out, 0.18 + 0.06 * k, midi, 0.45, 0.25, decay=7)


def firework(out):
    noise(out, 0, 0.12, 0.6, 30, 0.9, 4)  # the burst
    rng = random.Random(5)
    for _ in range(14):  # crackles
        noise(out, 0.08 + rng.uniform(0, 0.3), 0.03, 0.3, 90, 0.1, rng.randrange(1 << 30))


EFFECTS = {
    "click": (click, 0.08),
    "perfect": (perfect, 0.55),
    "good": (good, 0.35),
    "star": (star, 0.3),
    "diamond": (diamond, 0.7),
    "crash": (crash, 0.75),
    "continue": (continue_, 0.7),
    "firework": (firework, 0.45),
}


def render(name):
    make, seconds = EFFECTS[name]
    out = [0.0] * int(seconds * RATE)
    make(out)
    fade = int(0.01 * RATE)  # no cut at the end
    for i in range(fade):
        out[-1 - i] *= i / fade
    peak = max(1e-9, max(abs(v) for v in out))
    gain = min(1.0, 0.5 / peak)  # under the music, which peaks near 0.8
    return array.array("h", (int(max(-1.0, min(1.0, v * gain)) * 32767) for v in out)).tobytes()
