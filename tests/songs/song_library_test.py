#!/usr/bin/env python3
"""The committed songs are what the generator and the content tool make of the song table."""
import json
import pathlib
import subprocess
import sys
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools" / "songs"))
import song_generator  # noqa: E402
from songs import SONGS  # noqa: E402

CONTENT_TOOL = sys.argv.pop(1) if len(sys.argv) > 1 else str(ROOT / "build/release/tools/starhop-content")
SONG_DIR = ROOT / "assets" / "songs"


def events_of_track(data):
    """(absolute tick, status, data1) of every channel event of one MTrk payload."""
    pos, tick, status, out = 0, 0, 0, []
    while pos < len(data):
        delta = 0
        while True:
            byte = data[pos]
            pos += 1
            delta = delta * 128 + (byte & 0x7F)
            if byte < 0x80:
                break
        tick += delta
        if data[pos] >= 0x80:
            status = data[pos]
            pos += 1
        if status == 0xFF:
            length = data[pos + 1]
            pos += 2 + length
        elif status & 0xF0 in (0xC0, 0xD0):
            out.append((tick, status, data[pos]))
            pos += 1
        else:
            out.append((tick, status, data[pos]))
            pos += 2
    return out


def tracks_of(smf):
    pos, tracks = 14, []
    while pos < len(smf):
        length = int.from_bytes(smf[pos + 4:pos + 8], "big")
        tracks.append(events_of_track(smf[pos + 8:pos + 8 + length]))
        pos += 8 + length
    return tracks


class SongLibrary(unittest.TestCase):
    def setUp(self):
        self.catalogue = json.loads((SONG_DIR / "catalogue.json").read_text())["songs"]

    def test_the_generator_is_deterministic_and_the_committed_midi_is_its_output(self):
        for recipe in SONGS:
            with self.subTest(song=recipe["name"]):
                arrangement, chart, _ = song_generator.generate(recipe)
                self.assertEqual(song_generator.generate(recipe)[0], arrangement)
                self.assertEqual((SONG_DIR / (recipe["stem"] + ".mid")).read_bytes(), arrangement,
                                 "run scripts/make_songs.py after changing the generator or the table")

    def test_songs_have_drums_on_channel_ten_bass_chords_lead_and_shape(self):
        self.assertGreaterEqual(len(SONGS), 8)
        tempos = set()
        for recipe in SONGS:
            with self.subTest(song=recipe["name"]):
                arrangement, chart, facts = song_generator.generate(recipe)
                conductor, drums, bass, chords, lead = tracks_of(arrangement)
                for track, channel in ((drums, 9), (bass, 1), (chords, 2), (lead, 0)):
                    notes = [e for e in track if e[1] & 0xF0 == 0x90]
                    self.assertGreater(len(notes), 20)
                    self.assertEqual({e[1] & 0x0F for e in notes}, {channel})
                self.assertTrue({"intro", "verse", "chorus", "break", "outro"} >= set(facts["sections"]))
                self.assertEqual(facts["sections"][0], "intro")
                self.assertEqual(facts["sections"][-1], "outro")
                self.assertIn("chorus", facts["sections"])
                self.assertTrue(60 <= facts["seconds"] <= 210, facts["seconds"])
                self.assertTrue(80 <= recipe["bpm"] <= 180)
                tempos.add(recipe["bpm"])
                # Every chart note sits on a lead onset, in its own band.
                lead_ticks = {e[0] for e in lead if e[1] & 0xF0 == 0x90}
                for track, low in zip(tracks_of(chart)[1:], song_generator.BANDS.values()):
                    ons = [e for e in track if e[1] & 0xF0 == 0x90]
                    self.assertTrue(ons)
                    self.assertTrue({e[0] for e in ons} <= lead_ticks)
                    self.assertTrue(all(low <= e[2] <= low + 4 for e in ons))
        self.assertGreaterEqual(len(tempos), 6)
        self.assertTrue(any(s["kind"] == "Ad" for s in SONGS))

    def test_catalogue_beats_are_the_content_files_chart(self):
        self.assertEqual([s["s_Name"] for s in self.catalogue], [s["name"] for s in SONGS])
        for song, recipe in zip(self.catalogue, SONGS):
            with self.subTest(song=song["s_Name"]):
                self.assertEqual(song["difficulty"], recipe["band"])
                beats = subprocess.run([CONTENT_TOOL, "beats", "--difficulty", song["difficulty"],
                                        str(SONG_DIR / song["name_bin"])], capture_output=True, text=True, check=True)
                self.assertEqual(beats.stdout.strip(), song["s_TimeBeat"])
                self.assertTrue((ROOT / "assets" / song["audio"]).is_file())


if __name__ == "__main__":
    unittest.main()
