/*
 * Turns JSON song lists into checked song records and derives from them what can be played and
 * shown. LoadDataSong fetches the text and hands it to ReadDataSong, whose parse works down
 * through the ReadJsonFields overloads from list to song to chart. A song carries its own beats
 * plus optional charts keyed by difficulty; SongDifficulties names the choices and
 * SongAtDifficulty yields a copy with the chosen beats in place.
 */
#include "level/song.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/json_reader.h"
#include "engine/text_assets.h"

namespace starhop {

void ReadJsonFields(const engine::JsonReader& reader, Song& record) {
    reader.Field("id", record.id);
    reader.Field("s_Name", record.s_Name);
    reader.Field("name_bin", record.name_bin);
    // Seeded with the record's current type, so the name parsed below is valid even if the field
    // leaves the string untouched.
    std::string kind(TypeSongName(record.typeSong));
    reader.Field("typeSong", kind);
    const std::optional<TypeSong> type = ParseTypeSong(kind);
    // The dereference below relies on Fail not returning.
    if (!type) reader.Fail("typeSong \"" + kind + "\" is not Default, Ad or Currency_Soft");
    record.typeSong = *type;
    reader.Field("s_TimeBeat", record.s_TimeBeat);
    reader.Field("distanceBeat", record.distanceBeat);
    reader.Field("audio", record.audio);
    reader.Field("bpm", record.bpm);
    reader.Field("seconds", record.seconds);
    reader.Field("difficulty", record.difficulty);
    reader.Field("gainDb", record.gainDb);
    // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
    if (!(record.gainDb >= kMinGainDb && record.gainDb <= kMaxGainDb)) {
        char message[80];
        std::snprintf(message, sizeof message, "gainDb %g is outside [%g, %g] dB", static_cast<double>(record.gainDb),
                      static_cast<double>(kMinGainDb), static_cast<double>(kMaxGainDb));
        reader.Fail(message);
    }
    reader.Field("safeOpeningStars", record.safeOpeningStars);
    if (record.safeOpeningStars < 0) reader.Fail("safeOpeningStars must not be negative");
    reader.Field("price", record.price);
    if (record.price < 0) reader.Fail("price must not be negative");
    reader.Field("mood", record.mood);
    reader.Field("charts", record.charts);
    for (const auto& [band, chart] : record.charts) {
        if (std::find(std::begin(kDifficultyNames), std::end(kDifficultyNames), band) == std::end(kDifficultyNames))
            reader.Fail("charts: \"" + band + "\" is not a difficulty (SuperEasy, Easy, Normal, Advanced, SuperHard)");
        if (chart.s_TimeBeat.empty()) reader.Fail("charts." + band + " has no beats");
    }
}

void ReadJsonFields(const engine::JsonReader& reader, SongChart& record) {
    reader.Field("s_TimeBeat", record.s_TimeBeat);
    reader.Field("distanceBeat", record.distanceBeat);
}

// Names come out in kDifficultyNames order, whatever the order of the charts; the song's own
// difficulty counts even without a chart entry.
std::vector<std::string> SongDifficulties(const Song& song) {
    std::vector<std::string> names;
    for (const std::string_view band : kDifficultyNames) {
        if (band == song.difficulty || song.charts.count(std::string(band)) > 0) names.emplace_back(band);
    }
    // An imported song may name a band of its own; it is still playable at it.
    if (names.empty()) names.push_back(song.difficulty);
    return names;
}

Song SongAtDifficulty(const Song& song, std::string_view difficulty) {
    Song played = song;
    const auto found = song.charts.find(std::string(difficulty));
    // Without a chart for the difficulty the copy keeps the song's own beats, difficulty and
    // charts.
    if (found == song.charts.end()) return played;
    played.s_TimeBeat = found->second.s_TimeBeat;
    played.distanceBeat = found->second.distanceBeat;
    played.difficulty = found->first;
    // `found` points into `song`, not the copy, so clearing here leaves it valid.
    played.charts.clear();
    return played;
}

void ReadJsonFields(const engine::JsonReader& reader, DataSong& record) { reader.Field("songs", record.songs); }

std::string SongFactsText(const Song& song) {
    std::string text;
    const auto add = [&](const std::string& part) { text += (text.empty() ? "" : " \u00b7 ") + part; };
    if (song.seconds > 0) {
        // Rounding comes before the split into minutes, so 119.7 becomes 120 and shows as 2:00,
        // not 1:60; 187.6 shows as 3:08.
        const long total = std::lround(song.seconds);
        const long rest = total % 60;
        add(std::to_string(total / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest));
    }
    if (song.bpm > 0) add(std::to_string(std::lround(song.bpm)) + " BPM");
    if (!song.difficulty.empty()) add(song.difficulty);
    return text;
}

DataSong ReadDataSong(std::string_view text, std::string_view source) {
    return engine::ReadJsonRecord<DataSong>(text, source);
}

// Both a failed load and malformed JSON end as nullopt, with the reason in `error`, which may be
// null. Only JsonError is caught here.
std::optional<DataSong> LoadDataSong(std::string_view relativePath, std::string* error) {
    std::optional<engine::TextAsset> asset = engine::LoadTextAsset(relativePath, error);
    if (!asset) return std::nullopt;
    try {
        return ReadDataSong(asset->text, relativePath);
    } catch (const engine::JsonError& e) {
        if (error != nullptr) *error = e.what();
        return std::nullopt;
    }
}

}  // namespace starhop
