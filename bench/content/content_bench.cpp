// Chart loading speed: parse and generate from plain MIDI, and the whole path from a content
// file with the key derivation cached.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include "content/content_key.h"
#include "content/content_note_generator.h"
#include "content/crypto_helper.h"
#include "content/midi_writer.h"
#include "content/note_generation.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Tracks of dense notes cycling through every band, grown until the file holds targetSize bytes.
Bytes DenseChart(std::size_t targetSize, int trackCount = 2) {
    constexpr std::uint8_t kNotes[] = {60, 62, 64, 70, 72, 76, 84, 88, 96, 100, 102, 120, 124};
    // An on and an off of four bytes each.
    const std::size_t notesPerTrack = targetSize / static_cast<std::size_t>(trackCount) / 8;
    starhop::MidiWriter writer(1, 480);
    for (int t = 0; t < trackCount; ++t) {
        std::vector<starhop::ChartNote> notes;
        notes.reserve(notesPerTrack);
        for (std::size_t i = 0; i < notesPerTrack; ++i) {
            notes.push_back({i * 60 + static_cast<std::uint64_t>(t) * 7, i % 5 == 0 ? 200u : 40u,
                             kNotes[(i + static_cast<std::size_t>(t)) % std::size(kNotes)],
                             static_cast<std::uint8_t>(t % 16)});
        }
        starhop::MidiTrackWriter& track = writer.AddTrack();
        if (t == 0) track.Tempo(0, 500000);
        starhop::WriteChartNotes(track, std::move(notes));
    }
    return writer.Bytes();
}

// Fresh pages the process took so far: each costs a fault, which a first parse pays in full.
double MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_minflt);
}

// Resident bytes of the process now.
double ResidentBytes() {
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Arguments: file size, track count. Run alone, each parse is a first parse: malloc is told to
// map every large block afresh and to give freed memory back, so the parse pays for the fresh
// pages it takes, as a game loading its first chart does, and the memory at the height is
// exactly what the parse holds.
void ParseAndGenerate(benchmark::State& state) {
    const Bytes midi = DenseChart(static_cast<std::size_t>(state.range(0)), static_cast<int>(state.range(1)));
    std::size_t notes = 0;
    const double faultsBefore = MinorFaults();
    // The first parse's memory at its height: everything the file object holds is alive when the
    // notes are handed over.
    const double residentBefore = ResidentBytes();
    double residentAtHeight = 0;
    for (auto _ : state) {
        starhop::ContentNoteGenerator().GenerateNotes(
            midi, starhop::Difficulty::Easy, nullptr,
            [&](const auto& list) {
                notes = list.size();
                if (residentAtHeight == 0) residentAtHeight = ResidentBytes();
            },
            nullptr);
        benchmark::DoNotOptimize(notes);
    }
    state.counters["peak_over_file"] = (residentAtHeight - residentBefore) / static_cast<double>(midi.size());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(midi.size()));
    state.counters["faults_per_parse"] = (MinorFaults() - faultsBefore) / static_cast<double>(state.iterations());
    state.counters["notes"] = static_cast<double>(notes);
    state.counters["file_bytes"] = static_cast<double>(midi.size());
}
void BM_ParseAndGenerate(benchmark::State& state) {
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
    mallopt(M_TRIM_THRESHOLD, 128 << 10);
    ParseAndGenerate(state);
}
BENCHMARK(BM_ParseAndGenerate)
    ->Args({1 << 20, 2})
    ->Args({1 << 20, 8})
    ->Args({1 << 20, 16})
    ->Unit(benchmark::kMillisecond);

void BM_LoadFileContent(benchmark::State& state) {
    const Bytes content =
        starhop::CryptoHelper::EnCryptContentFile(DenseChart(static_cast<std::size_t>(state.range(0))));
    std::size_t notes = 0;
    for (auto _ : state) {
        starhop::NoteGeneration::LoadFileContent(
            content, starhop::Difficulty::Advanced, [&](const auto& list) { notes = list.size(); }, nullptr);
        benchmark::DoNotOptimize(notes);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(content.size()));
    state.counters["content_bytes"] = static_cast<double>(content.size());
}
BENCHMARK(BM_LoadFileContent)->Arg(50 << 10)->Unit(benchmark::kMicrosecond);

// What the cache saves per file: one PBKDF2 run of 1000 iterations.
void BM_KeyDerivationUncached(benchmark::State& state) {
    const auto password = starhop::CryptoHelper::PasswordBytes(starhop::GlobalKey::GetMidiKey());
    std::uint8_t salt = 0;
    for (auto _ : state) {
        const std::uint8_t fresh[] = {++salt, 1, 2, 3, 4, 5, 6, 7};  // a new salt misses the cache
        benchmark::DoNotOptimize(starhop::CryptoHelper::DeriveKey(password, fresh));
    }
}
BENCHMARK(BM_KeyDerivationUncached)->Unit(benchmark::kMicrosecond);

// The same work into memory the process already holds (a game that has loaded a chart before):
// malloc is told to keep freed memory, so what remains is the parser's own cost, not the
// kernel's for fresh pages. Runs last, as the setting stays for the rest of the process.
void BM_ParseAndGenerateRecycledMemory(benchmark::State& state) {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    ParseAndGenerate(state);
}
BENCHMARK(BM_ParseAndGenerateRecycledMemory)
    ->Args({1 << 20, 2})
    ->Args({1 << 20, 8})
    ->Args({1 << 20, 16})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
