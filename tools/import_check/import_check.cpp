// starhop-import-check: how well the importer charts songs whose beats are known. Runs the
// charter on the built-in songs' audio (beats: their charts) or on synthetic songs, each clean,
// mixed with noise, with a drifting tempo and with a silent intro, and prints a table of
// F-measure at +-50 ms, tempo error and charting time. With --file it charts any audio files
// instead and prints one JSON line per file and difficulty, for an evaluation script to score.
#include <sndfile.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/command_line.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "import/audio_decoder.h"
#include "import/beat_accuracy.h"
#include "import/beat_chart.h"
#include "import/import_error.h"
#include "import/song_synth.h"

namespace {

using starhop::KnownSong;

// One line of the table to come: the audio with its known beats and tempo, and the labels to
// print. A set `difficulty` takes precedence over the one from the command line.
struct Row {
    std::string song;
    std::string variant;
    KnownSong known;
    std::optional<starhop::Difficulty> difficulty;  // the song's own chart band, when it says
};

// Charts the row's audio, matches the result against the known notes and prints one table line.
// Audio the charter refuses gets a short error line instead, and the remaining rows still run.
void PrintRow(const Row& row, starhop::Difficulty chosen, bool verbose) {
    const starhop::Difficulty difficulty = row.difficulty.value_or(chosen);
    // The clock covers ChartBeats alone: it is read again before the scoring starts. A steady
    // clock isn't moved by changes to the system time.
    const auto start = std::chrono::steady_clock::now();
    starhop::BeatChart chart;
    try {
        chart = starhop::ChartBeats(row.known.mono, row.known.frequency, difficulty, row.song);
    } catch (const starhop::ImportError& error) {
        std::printf("| %s | %s | error: %s |\n", row.song.c_str(), row.variant.c_str(), error.what());
        return;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const starhop::BeatMatch match = starhop::MatchBeats(chart.beats, row.known.notes);
    // The error is a percentage of the known tempo: 121.2 charted for 120 gives 1.00 %, and half
    // the tempo gives 50 %. A known tempo of 0 prints 0.00 and avoids the division.
    const double tempoError = row.known.bpm > 0 ? 100.0 * std::abs(chart.bpm - row.known.bpm) / row.known.bpm : 0.0;
    std::printf("| %s | %s | %s | %.1f | %.1f | %.2f %% | %d / %d | %.3f | %.3f | %.3f | %.3f | %.0f ms |\n",
                row.song.c_str(), row.variant.c_str(), std::string(starhop::DifficultyName(difficulty)).c_str(),
                static_cast<double>(row.known.bpm), static_cast<double>(chart.bpm), tempoError, match.detected,
                match.reference, match.precision(), match.recall(), match.fMeasure(),
                static_cast<double>(chart.distanceBeat), seconds * 1000);
    if (verbose) {
        std::vector<float> offsets;
        for (const float beat : chart.beats) {
            // Finds the known note nearest to the beat and keeps the signed distance, positive
            // when the charted beat is late: a beat at 2.03 with notes at 2.0 and 2.5 gives 0.03.
            // The huge start value means that without any notes the beat drops out at the 100 ms
            // limit below.
            float best = 1e9F;
            for (const float note : row.known.notes) {
                if (std::abs(note - beat) < std::abs(best)) best = beat - note;
            }
            if (std::abs(best) < 0.1F) offsets.push_back(best);
        }
        // Sorting lets the percentiles be read by index: with 40 offsets the median is at 20, the
        // 5th at 2 and the 95th at 38. The integer division keeps each index below the size, but
        // an empty list has no element to read, hence the test.
        std::sort(offsets.begin(), offsets.end());
        if (!offsets.empty()) {
            std::printf("offsets (charted - known) within 100 ms: %zu, median %.1f ms, 5th %.1f ms, 95th %.1f ms\n",
                        offsets.size(), 1000.0 * offsets[offsets.size() / 2], 1000.0 * offsets[offsets.size() / 20],
                        1000.0 * offsets[offsets.size() * 19 / 20]);
        }
        std::printf("charted: %s\n", chart.BeatText().substr(0, 300).c_str());
        // What a listener would check by ear: the notes missed and the hops on no note.
        const auto unmatched = [](const std::vector<float>& these, const std::vector<float>& against) {
            // Collects the times in `these` that have nothing in `against` within 50 ms. There is
            // no one-to-one pairing: two beats beside the same note both count as near.
            std::string text;
            for (const float t : these) {
                const bool near =
                    std::any_of(against.begin(), against.end(), [t](float u) { return std::abs(u - t) <= 0.05F; });
                // to_string writes six decimals, and seven characters keep enough of them:
                // 12.345678 becomes 12.3456.
                if (!near) text += (text.empty() ? "" : " ") + std::to_string(t).substr(0, 7);
            }
            return text;
        };
        // The same function serves both lists with its arguments swapped: known notes without a
        // beat, then beats without a known note.
        std::printf("missed: %s\n", unmatched(row.known.notes, chart.beats).c_str());
        std::printf("extra: %s\n", unmatched(chart.beats, row.known.notes).c_str());
    }
}

// Starts from four copies of the clean row and changes three of them in place, so each variant
// differs from the clean song in one way only and the effects don't add up. The helpers get the
// whole KnownSong, since PrintRow scores the audio against the notes in the same struct.
std::vector<Row> Variants(const Row& clean) {
    std::vector<Row> rows(4, clean);
    rows[1].variant = "noise 20 dB";
    starhop::AddNoise(rows[1].known, 20);
    rows[2].variant = "drift 0.96-1.04";
    starhop::DriftTempo(rows[2].known, 0.96F, 1.04F);
    rows[3].variant = "silent intro 10 s";
    starhop::AddSilentIntro(rows[3].known, 10);
    return rows;
}

// Reads times separated by # and returns them in rising order. Pieces that don't start with a
// number are skipped, so "1.5##2" gives 1.5 and 2, and an empty text gives an empty list.
std::vector<float> Times(const std::string& text) {
    std::vector<float> times;
    std::size_t begin = 0;
    // The comparison includes the size so that the last piece is read too. Without a further #,
    // `end` becomes the size, and `begin` then moves one past it, which ends the loop.
    while (begin <= text.size()) {
        const std::size_t end = std::min(text.find('#', begin), text.size());
        const std::string piece = text.substr(begin, end - begin);
        char* rest = nullptr;
        const float time = std::strtof(piece.c_str(), &rest);
        // strtof leaves `rest` at the start when it reads no number, which tells a real 0 from no
        // value.
        if (rest != piece.c_str()) times.push_back(time);
        begin = end + 1;
    }
    std::sort(times.begin(), times.end());
    return times;
}

// The built-in songs whose audio is under the assets; their tempo from the catalogue's "bpm"
// when it has one.
std::vector<Row> BuiltInSongs(bool variants, int only) {
    std::vector<Row> rows;
    const std::filesystem::path root = engine::AssetsRoot();
    std::string text;
    std::string error;
    // An unreadable catalogue gives an empty list, which main reports as no songs to check, with
    // exit status 1.
    if (!engine::ReadFile(root / "songs/catalogue.json", text, &error)) {
        std::cerr << "starhop-import-check: " << error << '\n';
        return rows;
    }
    // With exceptions off, malformed JSON gives a discarded value that isn't an object, so the
    // next test covers it as well.
    const nlohmann::json catalogue = nlohmann::json::parse(text, nullptr, false);
    if (!catalogue.is_object() || !catalogue.contains("songs")) return rows;
    int index = -1;
    for (const nlohmann::json& song : catalogue["songs"]) {
        // Counts every catalogue entry, also those skipped below, so --song is the position in the
        // catalogue, starting at 0. A negative `only` takes all songs.
        ++index;
        if (only >= 0 && index != only) continue;
        const std::string audio = song.value("audio", "");
        const std::filesystem::path file = root / audio;
        if (audio.empty() || !engine::FileExists(file)) continue;
        KnownSong known;
        // A file that can't be decoded is reported and left out, and the other songs are still
        // checked.
        try {
            const starhop::DecodedAudio decoded = starhop::DecodeAudioFile(file);
            known.mono = decoded.mono;
            known.frequency = decoded.frequency;
        } catch (const starhop::ImportError& e) {
            std::cerr << "starhop-import-check: " << e.what() << '\n';
            continue;
        }
        known.notes = Times(song.value("s_TimeBeat", ""));
        // The loop doesn't stop at the first hit: if a song has several of these keys with
        // numbers, the last in this order wins.
        for (const char* key : {"bpm", "tempo", "BPM"}) {
            if (song.contains(key) && song[key].is_number()) known.bpm = song[key].get<float>();
        }
        // Without a recognised difficulty in the catalogue the field stays empty, and PrintRow
        // uses the one from the command line.
        Row row{song.value("s_Name", file.filename().string()), "clean", known,
                starhop::DifficultyFromName(song.value("difficulty", ""))};
        if (variants) {
            for (Row& variant : Variants(row)) rows.push_back(std::move(variant));
        } else {
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

// One JSON line per difficulty: what the importer makes of the file, or why it refuses it.
void ChartFile(const std::string& path, const std::vector<starhop::Difficulty>& difficulties) {
    // Holds the fields common to all difficulties. The file is decoded once, and each difficulty
    // works on a copy of this object, so decodeMs is the same on each line and must not be summed
    // up.
    nlohmann::json line{{"file", path}};
    starhop::DecodedAudio audio;
    const auto decodeStart = std::chrono::steady_clock::now();
    try {
        audio = starhop::DecodeAudioFile(path);
    } catch (const starhop::ImportError& error) {
        line["error"] = error.what();
        // A path needn't be valid UTF-8, and dump would throw on one that isn't; the replace
        // handler puts a substitute character there. The indent of -1 keeps the record on one
        // line.
        std::printf("%s\n", line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
        return;
    }
    line["decodeMs"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - decodeStart).count();
    line["seconds"] = audio.seconds();
    line["gainDb"] = starhop::LoudnessGainDb(audio);
    if (!audio.damage.empty()) line["damage"] = audio.damage;
    for (const starhop::Difficulty difficulty : difficulties) {
        // A fresh copy per difficulty keeps the fields of one result, an "error" above all, from
        // carrying over to the next line.
        nlohmann::json out = line;
        out["difficulty"] = std::string(starhop::DifficultyName(difficulty));
        const auto start = std::chrono::steady_clock::now();
        try {
            const starhop::BeatChart chart = starhop::ChartBeats(audio.mono, audio.frequency, difficulty, path);
            out["bpm"] = chart.bpm;
            out["bpmConfident"] = chart.bpmConfident;
            out["beatClarity"] = chart.beatClarity;
            out["flatness"] = chart.flatness;
            out["pauses"] = chart.pauses;
            out["steadiness"] = chart.steadiness;
            out["hops"] = chart.beats;
            out["levelJumps"] = chart.levelJumps;
            out["playedSeconds"] = chart.playedSeconds;
            const starhop::ChartProfile profile = starhop::ProfileFor(difficulty);
            out["band"] = {profile.leastJumpsPerSecond, profile.mostJumpsPerSecond};
            out["distanceBeat"] = chart.distanceBeat;
        } catch (const starhop::ImportError& error) {
            // A refused chart still gets its line, with the reason and the time spent but without
            // the chart's fields, so a reader has to look for "error" first.
            out["error"] = error.what();
        }
        out["chartMs"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("%s\n", out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
        // Output to a pipe is held back in a buffer, so flushing lets the reading script see each
        // result as soon as it is ready.
        std::fflush(stdout);
    }
}

}  // namespace

// Runs in one of three modes, tested in this order: writing the test sounds, charting the given
// files, or printing the accuracy table. The first that applies ends the program, so
// --write-synthetic wins over --file.
int main(int argc, char** argv) {
    engine::SetLogToStderr(false);
    const std::vector<std::string> args(argv, argv + argc);
    CLI::App app{"Charts songs whose beats are known and prints how well the charts match.",
                 engine::ProgramName(args, "starhop-import-check")};
    bool synthetic = false;
    bool clean = false;
    bool verbose = false;
    int only = -1;
    std::string difficultyName = "Normal";
    std::vector<std::string> files;
    bool everyDifficulty = false;
    app.add_flag("--synthetic", synthetic, "synthetic songs (kicks and tones) instead of the built-in songs");
    app.add_flag("--clean-only", clean, "no noise, drift or silent intro variants");
    app.add_flag("--verbose", verbose, "print the charted beats too");
    app.add_option("--song", only, "only this built-in song (catalogue index)");
    app.add_option("--difficulty", difficultyName, "difficulty to chart for");
    app.add_option("--file", files, "chart these audio files and print one JSON line per file and difficulty");
    app.add_flag("--every-difficulty", everyDifficulty, "with --file: chart each file at all five difficulties");
    std::string writeTo;
    app.add_option(
        "--write-synthetic", writeTo,
        "write the synthetic test sounds (click track, drum loop, noise, a song) as WAV files into this folder");
    if (const std::optional<int> exit = engine::ParseCommandLine(app, args, std::cout, std::cerr)) return *exit;
    // Checked before the mode is chosen, so an unknown name ends with status 2 even in a mode that
    // doesn't use the difficulty.
    const auto difficulty = starhop::DifficultyFromName(difficultyName);
    if (!difficulty) {
        std::cerr << "starhop-import-check: unknown difficulty \"" << difficultyName << "\"\n";
        return 2;
    }
    if (!writeTo.empty()) {
        const std::vector<std::pair<std::string, KnownSong>> sounds = {
            {"click120.wav", starhop::SynthesizeClickTrack(120, 30)},
            {"drumloop100.wav", starhop::SynthesizeDrumLoop(100, 30)},
            {"noise.wav", starhop::SynthesizeNoise(30)},
            {"song120.wav", starhop::SynthesizeSong({})}};
        for (const auto& [name, sound] : sounds) {
            SF_INFO info{};
            // With one channel a frame is a single sample, which is why the sample count can serve
            // as the frame count in the write below.
            info.channels = 1;
            info.samplerate = sound.frequency;
            info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
            // sf_open creates the file but not the folder, so the folder has to exist; otherwise
            // the program ends with status 1.
            SNDFILE* out = sf_open((std::filesystem::path(writeTo) / name).c_str(), SFM_WRITE, &info);
            if (out == nullptr) return 1;
            (void)sf_writef_float(out, sound.mono.data(), static_cast<sf_count_t>(sound.mono.size()));
            sf_close(out);
        }
        return 0;
    }
    if (!files.empty()) {
        // With --every-difficulty this list is replaced, and the one from --difficulty has no
        // effect.
        std::vector<starhop::Difficulty> difficulties{*difficulty};
        if (everyDifficulty) {
            difficulties = {starhop::Difficulty::SuperEasy, starhop::Difficulty::Easy, starhop::Difficulty::Normal,
                            starhop::Difficulty::Advanced, starhop::Difficulty::SuperHard};
        }
        for (const std::string& file : files) ChartFile(file, difficulties);
        return 0;
    }
    std::vector<Row> rows;
    if (synthetic) {
        for (const float bpm : {90.0F, 120.0F, 150.0F, 175.0F}) {
            starhop::SynthOptions options;
            options.bpm = bpm;
            const std::string name = "synthetic " + std::to_string(static_cast<int>(bpm));
            const KnownSong known = starhop::SynthesizeSong(options);
            // The difficulty set here overrides --difficulty for the synthetic songs, as PrintRow
            // prefers the row's own.
            const Row row{name, "clean", known, starhop::Difficulty::SuperHard};  // kicks and tones on half beats
            if (clean) {
                rows.push_back(row);
            } else {
                for (Row& variant : Variants(row)) rows.push_back(std::move(variant));
            }
        }
    } else {
        // The flag is turned round: --clean-only asks for no variants. --song takes effect only on
        // this path.
        rows = BuiltInSongs(!clean, only);
    }
    if (rows.empty()) {
        std::cerr << "starhop-import-check: no songs to check\n";
        return 1;
    }
    // The twelve columns have to stay in step with the printf in PrintRow and with the separator
    // line below.
    std::printf(
        "| song | variant | difficulty | BPM known | BPM charted | tempo error | beats charted / known | precision | "
        "recall | F (50 ms) | distanceBeat | charting time |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Row& row : rows) PrintRow(row, *difficulty, verbose);
    return 0;
}
