// A song streamed from its file: how long Play takes to have sound queued, how much memory a
// playing song holds, and what decoding costs per second of music, the last two for each form a
// song is kept in (Ogg Vorbis, FLAC, MP3; the latter two written from the Ogg song at start).
// OpenAL Soft's null device keeps real time without sound hardware.
//   build/release/bench/platform/platform_bench
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/audio_clip.h"
#include "engine/audio_stream.h"
#include "platform/sdl/openal_audio_backend.h"

namespace {

const std::filesystem::path kSong = std::filesystem::path(STARHOP_SOURCE_DIR) / "assets/songs/long_road_home.ogg";

// The song in each stored form, made once; removed when the program ends.
struct SongForms {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("starhop-stream-bench-" + std::to_string(::getpid()));
    std::filesystem::path flac = folder / "song.flac";
    std::filesystem::path mp3 = folder / "song.mp3";

    SongForms() {
        std::filesystem::create_directories(folder);
        SF_INFO info{};
        SNDFILE* in = sf_open(kSong.c_str(), SFM_READ, &info);
        if (in == nullptr) return;
        std::vector<float> frames(static_cast<std::size_t>(info.frames * info.channels));
        const sf_count_t got = sf_readf_float(in, frames.data(), info.frames);
        sf_close(in);
        for (const auto& [path, format] : {std::pair{flac, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                                           std::pair{mp3, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III}}) {
            SF_INFO out = info;
            out.format = format;
            SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &out);
            if (file == nullptr) continue;
            (void)sf_writef_float(file, frames.data(), got);
            sf_close(file);
        }
    }
    ~SongForms() {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
};

std::filesystem::path SongFile(const std::string& form) {
    static const SongForms forms;
    if (form == "flac") return forms.flac;
    if (form == "mp3") return forms.mp3;
    return kSong;
}

std::unique_ptr<platform::sdl::OpenAlAudioBackend> OpenNullDevice(benchmark::State& state) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    std::string error;
    auto audio = platform::sdl::OpenAlAudioBackend::Open(&error);
    if (!audio) state.SkipWithError(("no OpenAL device: " + error).c_str());
    return audio;
}

// Play on a voice that holds the song: the decoder seeks, the queue is filled and the source
// started. What the listener waits for on top is the device latency (reported).
void BM_StreamStartLatency(benchmark::State& state) {
    auto audio = OpenNullDevice(state);
    if (!audio) return;
    const auto clip = engine::AudioClip::OpenStream(kSong, "song");
    const engine::AudioVoiceId voice = audio->CreateVoice();
    audio->SetClip(voice, clip);
    double latency = 0;
    for (auto _ : state) {
        audio->Play(voice);
        state.PauseTiming();
        latency = audio->PlaybackPosition(voice).latency;
        audio->Stop(voice);
        state.ResumeTiming();
    }
    state.counters["device_latency_ms"] = latency * 1000;
}
BENCHMARK(BM_StreamStartLatency)->Unit(benchmark::kMillisecond);

// The same from a voice without the song: the file is opened and its headers read first.
void BM_StreamStartLatencyWithOpen(benchmark::State& state) {
    auto audio = OpenNullDevice(state);
    if (!audio) return;
    const auto clip = engine::AudioClip::OpenStream(kSong, "song");
    const engine::AudioVoiceId voice = audio->CreateVoice();
    for (auto _ : state) {
        audio->SetClip(voice, clip);
        audio->Play(voice);
        state.PauseTiming();
        audio->SetClip(voice, nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StreamStartLatencyWithOpen)->Unit(benchmark::kMillisecond);

// Heap held by one playing song (decoder state, queue buffers in the library, our PCM block),
// from the allocator's own count, after the queue has been refilled for a while.
void BM_MemoryPerPlayingSong(benchmark::State& state, const std::string& form) {
    auto audio = OpenNullDevice(state);
    if (!audio) return;
    const auto clip = engine::AudioClip::OpenStream(SongFile(form), "song");
    if (!clip) {
        state.SkipWithError("song missing");
        return;
    }
    double held = 0;
    for (auto _ : state) {
        const engine::AudioVoiceId voice = audio->CreateVoice();
        const std::size_t before = mallinfo2().uordblks;
        audio->SetClip(voice, clip);
        audio->Play(voice);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        held = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(before);
        audio->DestroyVoice(voice);
    }
    state.counters["bytes_held"] = held;
    state.counters["MiB_held"] = held / (1024.0 * 1024.0);
}
BENCHMARK_CAPTURE(BM_MemoryPerPlayingSong, ogg, std::string("ogg"))->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MemoryPerPlayingSong, flac, std::string("flac"))->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MemoryPerPlayingSong, mp3, std::string("mp3"))->Iterations(3)->Unit(benchmark::kMillisecond);

// Decoding the whole song in queue-buffer pieces, as the feeder does.
void BM_DecodeCostPerSecondOfMusic(benchmark::State& state, const std::string& form) {
    auto stream = engine::AudioStream::Open(SongFile(form));
    if (!stream) {
        state.SkipWithError("song missing");
        return;
    }
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(platform::sdl::OpenAlAudioBackend::kStreamBufferFrames * 2));
    std::int64_t frames = 0;
    for (auto _ : state) {
        stream->Seek(0);
        while (const std::int64_t got = stream->Read(pcm)) frames += got;
    }
    const double musicSeconds = static_cast<double>(frames) / stream->frequency();
    // Wall time per iteration over music per iteration: the share of one core decoding takes.
    state.counters["time_per_music_second"] =
        benchmark::Counter(musicSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(frames);
}
BENCHMARK_CAPTURE(BM_DecodeCostPerSecondOfMusic, ogg, std::string("ogg"))->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_DecodeCostPerSecondOfMusic, flac, std::string("flac"))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_DecodeCostPerSecondOfMusic, mp3, std::string("mp3"))->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
