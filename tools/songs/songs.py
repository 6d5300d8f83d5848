"""The game's own song table: everything the generator needs to remake every song.

Tempo in beats per minute, length in seconds (the generator rounds to whole bars), General MIDI
programs of the lead, bass and chords, the chart band the level jumps to by default, the seed, the
song's mood (with its tempo it suggests the level's world) and, for a "Currency_Soft" song, its
price in diamonds. The first
song, which a new player is put into, opens safely: no hazard until the first three stars are met
(the catalogue's "safeOpeningStars").
"""
SONGS = [
    {"name": "Morning Run", "stem": "morning_run", "kind": "Default", "bpm": 96, "seconds": 100,
     "root": 60, "mode": "major", "lead": 0, "bass": 33, "chords": 4, "band": "Normal", "seed": 1,
     "safeOpeningStars": 3, "mood": "bright"},
    {"name": "Neon Steps", "stem": "neon_steps", "kind": "Default", "bpm": 124, "seconds": 120,
     "root": 57, "mode": "minor", "lead": 80, "bass": 38, "chords": 89, "band": "Normal", "seed": 2, "mood": "dark"},
    {"name": "Skyline Drift", "stem": "skyline_drift", "kind": "Ad", "bpm": 82, "seconds": 110,
     "root": 62, "mode": "major", "lead": 11, "bass": 32, "chords": 48, "band": "Advanced", "seed": 3, "mood": "calm"},
    {"name": "Pulse Hopper", "stem": "pulse_hopper", "kind": "Default", "bpm": 150, "seconds": 130,
     "root": 64, "mode": "minor", "lead": 81, "bass": 39, "chords": 90, "band": "Normal", "seed": 4, "mood": "dark"},
    {"name": "Midnight Sprint", "stem": "midnight_sprint", "kind": "Ad", "bpm": 172, "seconds": 90,
     "root": 54, "mode": "dorian", "lead": 29, "bass": 34, "chords": 50, "band": "Easy", "seed": 5, "mood": "dark"},
    {"name": "Long Road Home", "stem": "long_road_home", "kind": "Currency_Soft", "bpm": 110, "seconds": 200,
     "root": 55, "mode": "major", "lead": 25, "bass": 33, "chords": 19, "band": "Normal", "seed": 6, "mood": "warm", "price": 150},
    {"name": "Coral Bounce", "stem": "coral_bounce", "kind": "Default", "bpm": 138, "seconds": 70,
     "root": 65, "mode": "major", "lead": 12, "bass": 35, "chords": 5, "band": "Normal", "seed": 7, "mood": "bright"},
    {"name": "Ember Lights", "stem": "ember_lights", "kind": "Ad", "bpm": 104, "seconds": 150,
     "root": 60, "mode": "minor", "lead": 10, "bass": 33, "chords": 95, "band": "Advanced", "seed": 8, "mood": "warm"},
]
