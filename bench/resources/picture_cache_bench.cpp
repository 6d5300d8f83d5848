// The picture cache's memory hit: a whole picture asked for again by its address, among a table
// of 1,000 pictures. It should answer from the table alone (no file-system call; check with
// `strace -c -f bench/resources/resources_bench` when in doubt) and allocate nothing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/allocation_counter.h"
#include "engine/paths.h"
#include "resources/resource_loader_manager.h"
#include "tests/support/temp_folder.h"

namespace {

void BM_WholePictureMemoryHit(benchmark::State& state) {
    const engine::testing::TempFolder folder;
    engine::SetDataDirOverride(folder.path());
    auto& loader = starhop::ResourceLoaderManager::Instance();
    auto texture = std::make_shared<engine::Texture2D>();
    texture->width = texture->height = 4;
    std::vector<std::string> urls;
    for (int i = 0; i < 1000; ++i) {
        urls.push_back("https://pictures.starhop.example/covers/" + std::to_string(i) + "/cover.png");
        loader.dicSpriteLoader[urls.back()] = starhop::Sprite::Create(texture, {0, 0, 4, 4}, {0.5F, 0.5F});
    }
    std::size_t answers = 0;
    const starhop::SpriteCallback count = [&answers](const std::shared_ptr<starhop::Sprite>&) { ++answers; };
    std::size_t next = 0;
    const std::uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        loader.DownloadSpriteDefault(urls[next], count, true);
        next = next + 1 == urls.size() ? 0 : next + 1;
    }
    state.counters["allocs_per_hit"] = static_cast<double>(bench::AllocationCount() - before) /
                                       static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    if (answers != static_cast<std::size_t>(state.iterations())) state.SkipWithError("a hit went unanswered");
    loader.FreeMemory();
}
BENCHMARK(BM_WholePictureMemoryHit)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
