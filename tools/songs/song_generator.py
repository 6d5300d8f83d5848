#!/usr/bin/env python3
"""Starhop's song generator: composes a song from a seed and writes it as Standard MIDI Files.

A song is a tempo, a key and mode, four instruments and a list of sections (intro, verse,
chorus, break, outro) of whole 4/4 bars. From them come:

- the arrangement (`<stem>.mid`, format 1): a conductor track, then drums on channel 10, bass,
  chords and the lead. This is what is rendered to audio.
- the chart (`<stem>_chart.mid`, format 1): the conductor track and five chart tracks, one per
  difficulty band, whose notes sit on the lead's note onsets. Easier bands keep the lead notes
  that fall on stronger beats. This is what becomes the encrypted content file.

Everything is drawn from `random.Random(seed)`, so the same table gives the same bytes.
"""
import random
import struct

TICKS = 480  # per quarter note
BAR = 4 * TICKS

# The chart bands of the content library: lowest note of each difficulty, five lanes each.
BANDS = {"SuperEasy": 60, "Easy": 72, "Normal": 84, "Advanced": 96, "SuperHard": 120}

MODES = {
    "major": [0, 2, 4, 5, 7, 9, 11],
    "minor": [0, 2, 3, 5, 7, 8, 10],
    "dorian": [0, 2, 3, 5, 7, 9, 10],
}

# Chord progressions as scale degrees (0 = tonic), four bars each.
PROGRESSIONS = {
    "major": [[0, 4, 5, 3], [0, 5, 3, 4], [3, 4, 0, 0], [0, 3, 4, 4]],
    "minor": [[0, 5, 2, 6], [0, 3, 4, 0], [0, 6, 5, 4], [5, 6, 0, 0]],
    "dorian": [[0, 3, 0, 3], [0, 6, 3, 0], [0, 4, 3, 6]],
}

# Section plan by length: bars of each section, in order.
SECTION_BARS = {"intro": 4, "verse": 8, "chorus": 8, "break": 4, "outro": 4}


def var_len(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def track_bytes(events):
    """events: (tick, order, bytes) with absolute ticks; offs sort before ons at a tick."""
    data = bytearray()
    last = 0
    for tick, _, body in sorted(events, key=lambda e: (e[0], e[1])):
        data += var_len(tick - last) + body
        last = tick
    data += var_len(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + bytes(data)


def smf(tracks):
    head = b"MThd" + struct.pack(">IhhH", 6, 1, len(tracks), TICKS)
    return head + b"".join(track_bytes(t) for t in tracks)


def meta(tick, kind, payload):
    return (tick, 0, bytes([0xFF, kind, len(payload)]) + payload)


def note(events, tick, length, channel, pitch, velocity):
    events.append((tick, 2, bytes([0x90 | channel, pitch, velocity])))
    events.append((tick + length, 1, bytes([0x80 | channel, pitch, 0])))


def program(events, channel, number):
    events.append((0, 0, bytes([0xC0 | channel, number])))


def controller(events, channel, number, value):
    events.append((0, 0, bytes([0xB0 | channel, number, value])))


class Song:
    def __init__(self, recipe):
        self.recipe = recipe
        self.rng = random.Random(recipe["seed"])
        self.scale = MODES[recipe["mode"]]
        self.root = recipe["root"]  # MIDI note of the key's tonic near middle C
        self.sections = self.plan()
        self.bars = sum(bars for _, bars in self.sections)

    def plan(self):
        """Sections until the song reaches its length; the outro always closes it."""
        bars_wanted = round(self.recipe["seconds"] * self.recipe["bpm"] / 240.0)
        plan = [("intro", SECTION_BARS["intro"])]
        body = ["verse", "chorus", "verse", "chorus", "break", "chorus", "verse", "chorus", "break", "chorus"]
        i = 0
        while sum(b for _, b in plan) + SECTION_BARS["outro"] < bars_wanted:
            name = body[i % len(body)]
            left = bars_wanted - SECTION_BARS["outro"] - sum(b for _, b in plan)
            plan.append((name, max(2, min(SECTION_BARS[name], left))))
            i += 1
        plan.append(("outro", SECTION_BARS["outro"]))
        return plan

    def degree_pitch(self, degree, octave=0):
        octave += degree // 7
        return self.root + 12 * octave + self.scale[degree % 7]

    def chords(self):
        """The chord degree of every bar."""
        progressions = PROGRESSIONS[self.recipe["mode"]]
        verse = self.rng.choice(progressions)
        chorus = self.rng.choice(progressions)
        out = []
        for name, bars in self.sections:
            prog = chorus if name in ("chorus", "outro") else verse
            out += [prog[k % 4] for k in range(bars)]
        return out

    def lead_rhythm(self, name):
        """Onsets (in eighths of a bar, 0..7) and lengths for one bar of a section."""
        if name == "intro":  # the first hops come early: the level's first jump lasts twice its beat time
            return [0, 4]
        dense = {"intro": 0.0, "verse": 0.55, "chorus": 0.75, "break": 0.3, "outro": 0.35}[name]
        onsets = [0]
        for eighth in range(1, 8):
            strong = eighth % 2 == 0
            if self.rng.random() < (dense + 0.2 if strong else dense * 0.6):
                onsets.append(eighth)
        return onsets

    def compose(self):
        recipe = self.recipe
        bpm = recipe["bpm"]
        conductor = [
            meta(0, 0x03, recipe["name"].encode()),
            meta(0, 0x51, struct.pack(">I", round(60_000_000 / bpm))[1:]),
            meta(0, 0x58, bytes([4, 2, 24, 8])),
        ]
        drums, bass, chords, lead = [], [], [], []
        drums.append(meta(0, 0x03, b"Drums"))
        bass.append(meta(0, 0x03, b"Bass"))
        chords.append(meta(0, 0x03, b"Chords"))
        lead.append(meta(0, 0x03, b"Lead"))
        program(bass, 1, recipe["bass"])
        program(chords, 2, recipe["chords"])
        program(lead, 0, recipe["lead"])
        controller(chords, 2, 7, 70)  # chords sit under the lead
        controller(lead, 0, 7, 110)
        chart_onsets = []  # (tick, strength, degree)
        chord_of_bar = self.chords()
        bar = 0
        last_degree = 4
        # Two motifs per song keep the lead recognisable: a verse phrase and a chorus phrase.
        motifs = {}
        for name, bars in self.sections:
            for k in range(bars):
                tick0 = bar * BAR
                chord = chord_of_bar[bar]
                self.drum_bar(drums, tick0, name, k == bars - 1)
                self.bass_bar(bass, tick0, chord, name)
                self.chord_bar(chords, tick0, chord, name)
                # The last two bars of the outro leave room for the final hop and the fireworks.
                if not (name == "outro" and k >= bars - 2):
                    key = (name, k % 4)
                    if key not in motifs:
                        motifs[key] = self.lead_rhythm(name)
                    onsets = motifs[key]
                    for i, eighth in enumerate(onsets):
                        nxt = onsets[i + 1] if i + 1 < len(onsets) else 8
                        length = max(1, nxt - eighth) * TICKS // 2 - 40
                        chord_tones = [chord, chord + 2, chord + 4]
                        if eighth % 2 == 0:
                            degree = min(chord_tones, key=lambda d: abs(d + 7 - last_degree) + self.rng.random())
                            degree += 7
                        else:
                            degree = last_degree + self.rng.choice([-1, 1])
                        degree = max(3, min(13, degree))
                        last_degree = degree
                        tick = tick0 + eighth * TICKS // 2
                        velocity = (112 if eighth % 2 == 0 else 96) - (24 if name == "intro" else 0)
                        note(lead, tick, length, 0, self.degree_pitch(degree), velocity)
                        strength = 3 if eighth == 0 else 2 if eighth == 4 else 1 if eighth % 2 == 0 else 0
                        chart_onsets.append((tick, strength, degree))
                bar += 1
        # A closing chord a bar long after the last section rings the song out.
        end = bar * BAR
        note(chords, end, BAR, 2, self.degree_pitch(0), 70)
        note(bass, end, BAR, 1, self.degree_pitch(0, -2), 90)
        drums.append((end, 2, bytes([0x99, 49, 100])))
        drums.append((end + TICKS, 1, bytes([0x89, 49, 0])))
        self.chart_onsets = chart_onsets
        self.end_tick = end + BAR
        return smf([conductor, drums, bass, chords, lead]), smf([conductor] + self.chart_tracks())

    def chart_tracks(self):
        """SuperHard keeps every lead onset; each easier band keeps only stronger beats."""
        keep = {"SuperHard": 0, "Advanced": 1, "Normal": 1, "Easy": 2, "SuperEasy": 3}
        tracks = []
        for band, low in BANDS.items():
            events = [meta(0, 0x03, ("Chart " + band).encode())]
            onsets = [(t, d) for t, s, d in self.chart_onsets if s >= keep[band]]
            if band == "Normal":  # quarter notes of the lead, but at most one a beat
                seen, thinned = set(), []
                for t, d in onsets:
                    if t // TICKS not in seen:
                        seen.add(t // TICKS)
                        thinned.append((t, d))
                onsets = thinned
            for tick, degree in onsets:
                note(events, tick, 60, 15, low + degree % 5, 100)
            tracks.append(events)
        return tracks

    def drum_bar(self, events, tick0, name, last_bar):
        kick, snare, hat, open_hat, crash = 36, 38, 42, 46, 49
        ch = 9
        if name == "break":
            hits = [(0, kick, 100), (4, hat, 70)]
        else:
            hits = [(0, kick, 110), (2, snare, 100), (4, kick, 105), (6, snare, 100)]
            if name in ("chorus",):
                hits += [(3, kick, 90)]
            for eighth in range(8):
                hits.append((eighth, open_hat if (name == "chorus" and eighth == 7) else hat, 80 if eighth % 2 else 90))
        if last_bar and name not in ("outro",):
            hits += [(5, snare, 90), (7, snare, 110)]
        if name == "chorus" and self.rng.random() < 0.25:
            hits.append((0, crash, 100))
        for eighth, pitch, velocity in hits:
            t = tick0 + eighth * TICKS // 2
            events.append((t, 2, bytes([0x90 | ch, pitch, velocity])))
            events.append((t + TICKS // 4, 1, bytes([0x80 | ch, pitch, 0])))

    def bass_bar(self, events, tick0, chord, name):
        pitch = self.degree_pitch(chord, -2)
        if name == "intro":
            note(events, tick0, BAR - 60, 1, pitch, 90)
            return
        pattern = [0, 3, 4, 6] if name == "chorus" else [0, 4]
        for i, eighth in enumerate(pattern):
            nxt = pattern[i + 1] if i + 1 < len(pattern) else 8
            p = pitch + (12 if name == "chorus" and eighth == 6 else 0)
            note(events, tick0 + eighth * TICKS // 2, (nxt - eighth) * TICKS // 2 - 30, 1, p, 100)

    def chord_bar(self, events, tick0, chord, name):
        tones = [self.degree_pitch(chord + k, -1) for k in (0, 2, 4)]
        if name in ("break", "intro"):
            for p in tones:
                note(events, tick0, BAR - 30, 2, p, 64)
            return
        for half in (0, 2 * TICKS):
            for p in tones:
                note(events, tick0 + half, 2 * TICKS - 30, 2, p, 72)


def generate(recipe):
    """Returns (arrangement MIDI bytes, chart MIDI bytes, facts) for one song of the table."""
    song = Song(recipe)
    arrangement, chart = song.compose()
    seconds = song.end_tick / TICKS * 60.0 / recipe["bpm"]
    facts = {"bars": song.bars, "sections": [n for n, _ in song.sections], "seconds": seconds}
    return arrangement, chart, facts
