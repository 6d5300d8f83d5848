// Import speed on one core: a song of about three minutes, from a file to a stored, charted
// entry of the user library, one row per input format (Ogg Vorbis, MP3 and FLAC kept as they
// are, WAV stored as FLAC); and the pieces alone: the content id, decoding and charting. The song
// is the longest built-in one when the assets are there (real music), else a synthetic one of
// three minutes.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <filesystem>
#include <vector>

#include "engine/log.h"
#include "engine/paths.h"
#include "import/audio_decoder.h"
#include "import/beat_chart.h"
#include "import/song_synth.h"
#include "import/user_library.h"

namespace {

namespace fs = std::filesystem;

// Holds one song in four formats inside a scratch folder, together with its length. The benchmarks
// share a single instance through Files(), and its destructor deletes the folder with everything
// imported into it.
struct Fixture {
    fs::path folder;
    fs::path ogg, wav, mp3, flac;
    double seconds = 0;

    Fixture() {
        engine::SetLogToStderr(false);
        // The process id keeps two runs at the same time out of each other's folder.
        folder = fs::temp_directory_path() / ("starhop-import-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        const fs::path song = engine::AssetsRoot() / "songs/long_road_home.ogg";
        std::vector<float> frames;
        int rate = 44100;
        if (fs::exists(song)) {
            ogg = folder / "song.ogg";
            fs::copy_file(song, ogg, fs::copy_options::overwrite_existing);
            SF_INFO info{};
            SNDFILE* in = sf_open(ogg.c_str(), SFM_READ, &info);
            frames.resize(static_cast<std::size_t>(info.frames * info.channels));
            // The buffer is first sized from the header, then cut to the frames really read, so no
            // silent tail is encoded or counted.
            frames.resize(static_cast<std::size_t>(sf_readf_float(in, frames.data(), info.frames) * info.channels));
            sf_close(in);
            rate = info.samplerate;
        } else {
            starhop::SynthOptions options;
            options.seconds = 180;
            options.frequency = 44100;
            const starhop::KnownSong synthetic = starhop::SynthesizeSong(options);
            // Each mono sample is written twice to make interleaved stereo, the layout that
            // Write() and the length below expect.
            for (const float sample : synthetic.mono) frames.insert(frames.end(), {sample, sample});
        }
        // Two floats make one frame: 15,876,000 floats at 44,100 Hz are 7,938,000 frames, or 180
        // seconds.
        seconds = static_cast<double>(frames.size()) / 2 / rate;
        wav = folder / "song.wav";
        mp3 = folder / "song.mp3";
        flac = folder / "song.flac";
        Write(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, frames, rate);
        Write(mp3, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, frames, rate);
        Write(flac, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, frames, rate);
        // Empty only on the synthetic path. The built-in song was copied as it is, so it is not
        // encoded a second time.
        if (ogg.empty()) {
            ogg = folder / "song.ogg";
            Write(ogg, SF_FORMAT_OGG | SF_FORMAT_VORBIS, frames, rate);
        }
    }
    ~Fixture() {
        // The overload with an error code reports a failed removal without throwing, which a
        // destructor must not do.
        std::error_code error;
        fs::remove_all(folder, error);
    }
    // Expects interleaved stereo and passes libsndfile a frame count, half the number of floats.
    static void Write(const fs::path& path, int format, const std::vector<float>& frames, int rate) {
        SF_INFO info{};
        info.channels = 2;
        info.samplerate = rate;
        info.format = format;
        SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
        // If the format cannot be opened for writing, no file appears, and Import() later skips
        // that row with an error.
        if (out == nullptr) return;
        (void)sf_writef_float(out, frames.data(), static_cast<sf_count_t>(frames.size() / 2));
        sf_close(out);
    }
};

// The fixture is built on first use. Registration passes only format names, so nothing is decoded
// or encoded before a benchmark asks for a file.
Fixture& Files() {
    static Fixture fixture;
    return fixture;
}

void Import(benchmark::State& state, const fs::path& file) {
    Fixture& fixture = Files();
    if (!fs::exists(file)) {
        state.SkipWithError("the song file could not be written");
        return;
    }
    for (auto _ : state) {
        // The library folder is emptied and reopened for each iteration, outside the timing, so
        // every import starts without the entry stored by the one before.
        state.PauseTiming();
        fs::remove_all(fixture.folder / "library");
        starhop::UserLibrary library(fixture.folder / "library");
        state.ResumeTiming();
        benchmark::DoNotOptimize(library.Import({file, "Bench", starhop::Difficulty::Normal}));
    }
    state.counters["song_seconds"] = fixture.seconds;
}

// Any name other than mp3, flac or wav yields the Ogg file.
const fs::path& Input(const std::string& format) {
    Fixture& fixture = Files();
    if (format == "mp3") return fixture.mp3;
    if (format == "flac") return fixture.flac;
    if (format == "wav") return fixture.wav;
    return fixture.ogg;
}

void BM_Decode(benchmark::State& state, const std::string& format) {
    for (auto _ : state) benchmark::DoNotOptimize(starhop::DecodeAudioFile(Input(format)));
}

void BM_ContentId(benchmark::State& state, const std::string& format) {
    for (auto _ : state) benchmark::DoNotOptimize(starhop::ContentId(Input(format)));
}

void BM_Chart(benchmark::State& state) {
    // Decoded once ahead of the loop, so the timing covers charting alone.
    const starhop::DecodedAudio audio = starhop::DecodeAudioFile(Files().ogg);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            starhop::ChartBeats(audio.mono, audio.frequency, starhop::Difficulty::Normal, "bench"));
    }
    state.counters["song_seconds"] = Files().seconds;
}

// The initializer runs during static initialization, before main, which is how these rows get
// registered under names put together at run time. The returned 0 only gives the variable a value.
const int kRegistered = [] {
    for (const std::string format : {"ogg", "mp3", "flac", "wav"}) {
        // The format is captured by value because the benchmark runs long after this loop variable
        // is gone. Input() is called inside the lambda for the same late start: calling it here
        // would build the fixture during registration.
        benchmark::RegisterBenchmark(("BM_Import/" + format).c_str(),
                                     [format](benchmark::State& state) { Import(state, Input(format)); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    for (const std::string format : {"ogg", "mp3", "flac", "wav"}) {
        // The extra argument is stored with the benchmark and handed to BM_Decode after the state.
        benchmark::RegisterBenchmark(("BM_Decode/" + format).c_str(), BM_Decode, format)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    // Measured on the uncompressed input: 180 seconds of 16-bit stereo at 44,100 Hz are about 31.8
    // MB.
    benchmark::RegisterBenchmark("BM_ContentId/wav", BM_ContentId, std::string("wav"))
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    return 0;
}();

BENCHMARK(BM_Chart)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
