// A song streamed from its Ogg file: how long Play takes to have sound queued, how much memory a
// playing song holds, and what decoding costs per second of music. OpenAL Soft's null device
// keeps real time without sound hardware.
//   build/release/bench/platform/platform_bench
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/audio_clip.h"
#include "engine/ogg_stream.h"
#include "platform/sdl/openal_audio_backend.h"

namespace {

const std::filesystem::path kSong = std::filesystem::path(STARHOP_SOURCE_DIR) / "assets/songs/long_road_home.ogg";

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
void BM_MemoryPerPlayingSong(benchmark::State& state) {
    auto audio = OpenNullDevice(state);
    if (!audio) return;
    const auto clip = engine::AudioClip::OpenStream(kSong, "song");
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
BENCHMARK(BM_MemoryPerPlayingSong)->Iterations(3)->Unit(benchmark::kMillisecond);

// Decoding the whole song in queue-buffer pieces, as the feeder does.
void BM_DecodeCostPerSecondOfMusic(benchmark::State& state) {
    auto stream = engine::OggStream::Open(kSong);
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
BENCHMARK(BM_DecodeCostPerSecondOfMusic)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
